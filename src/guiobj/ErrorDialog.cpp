/*
 * Gathers the errors recorded for an object's subscriptions and lists them in a modal table.
 * ShowErrorDialog takes the rows from CollectErrorRows, which asks the hub for the records of each
 * subscription and formats them as text. The dialog class only displays finished rows and knows
 * nothing of the hub.
 */
#include "guiobj/ErrorDialog.h"

#include "guiobj/CBase.h"
#include "model/CDispatchBase.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace guiobj {

namespace {

// In layout units: the dialog grows with the standard font.
constexpr QSize kLayoutSize{400, 200};
constexpr int kRowLayoutHeight = 22;

// Id 5, sid 2 and a key of 1234 give "Obj [5/2]($1234)". The key is printed in decimal as a signed
// 32-bit number, so one with bit 31 set appears negative.
std::string SubscriptionText(const model::Subscription& subscription)
{
    return "Obj [" + std::to_string(subscription.id) + "/" + std::to_string(subscription.sid) + "]($"
           + std::to_string(static_cast<int32_t>(subscription.Address().Key())) + ")";
}

// The table and buttons are members and also Qt children of the dialog. Members are destroyed
// before the QDialog base, and each then leaves its parent, so none is deleted twice.
class ErrorDlg : public QDialog {
public:
    ErrorDlg()
    {
        setWindowTitle(tr("Show errors"));
        setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
        list.setColumnCount(2);
        list.setHorizontalHeaderLabels({tr("Errid"), tr("Message")});
        list.horizontalHeader()->setStretchLastSection(true);
        list.verticalHeader()->hide();
        // Fitting is handed over as a callback so that it can run again for the list's font;
        // AddRow calls the same function because new texts may need wider columns.
        widgets::FitWithFont(list, [this] { fitList(); });
        connect(&close, &QPushButton::clicked, this, &QDialog::accept);
        auto* buttons = new QHBoxLayout;
        buttons->addStretch();
        buttons->addWidget(&clear);
        buttons->addWidget(&close);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(&list, 1);
        // The outer layout takes ownership of the button row, which was created without a parent.
        layout->addLayout(buttons);
        widgets::SetLayoutSize(*this, kLayoutSize);
    }

    void AddRow(const ErrorRow& row)
    {
        const int position = list.rowCount();
        list.insertRow(position);
        // The table owns the items from here on. Only the error name goes through tr; the message
        // is shown as recorded.
        list.setItem(position, 0, new QTableWidgetItem(tr(row.errid.c_str())));
        list.setItem(position, 1, new QTableWidgetItem(QString::fromStdString(row.message)));
        fitList();
    }

private:
    // Error names and messages whole, rows as high as their texts, at the list's font.
    void fitList()
    {
        widgets::FitRowsToFont(list, kRowLayoutHeight);
        widgets::FitColumnsToContents(list);
    }

    QTableWidget list{this};
    QPushButton clear{QStringLiteral("Clear"), this};
    QPushButton close{QStringLiteral("Close"), this};
};

} // namespace

std::string ErrorIdText(int id)
{
    switch (id) {
    case 0: return "";
    case 2: return "Other error, see info";
    case 3: return "Value is smaller than minimum";
    case 4: return "Value is bigger than maximum";
    default: return "Unknown error ID";
    }
}

std::vector<ErrorRow> CollectErrorRows(const CBase& object)
{
    std::vector<ErrorRow> rows;
    const model::CDispatchBase* hub = object.GetDispatcher();
    // An object without a dispatcher has no errors to ask for, so the dialog opens empty.
    if (!hub)
        return rows;
    for (const model::Subscription& subscription : object.GetSubscriptions()) {
        for (const model::ErrorRecord& record : hub->FindErrorList(subscription.device, subscription.Address())) {
            // A complete message reads like "Dev: 1 Obj [5/2]($1234) - text".
            rows.push_back({ErrorIdText(record.id), "Dev: " + std::to_string(subscription.device) + " "
                                                        + SubscriptionText(subscription) + " - " + record.message});
        }
    }
    return rows;
}

// The rows are collected once before exec() blocks, so errors recorded while the dialog is open
// appear only when it is opened again.
void ShowErrorDialog(const CBase& object)
{
    ErrorDlg dialog;
    for (const ErrorRow& row : CollectErrorRows(object))
        dialog.AddRow(row);
    dialog.exec();
}

} // namespace guiobj
