/*
 * Shows discovered devices in a table and hands the user's choices to callbacks, and asks for an
 * address in a second, small dialog. Fill builds the rows, and Rows reads them back from the cells
 * and cell widgets, so the table itself is the only store of row data. Marks, addresses and
 * progress therefore last until the next Fill. Progress reports address a row by its index, which
 * means an index taken before a refill may point to another device afterwards.
 */
#include "app/DeviceListC.h"

#include "app/LibraryWidgets.h"
#include "app/Tr.h"
#include "widgets/CProgressCtrl.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {
constexpr int kProgressTotal = 100;
// In layout units: the windows grow with the standard font.
constexpr QSize kListLayoutSize{744, 492};
constexpr QSize kIpChangeLayoutSize{324, 212};
constexpr int kRowLayoutHeight = 22;
} // namespace

DeviceListC::DeviceListC(QWidget* parent) : QDialog(parent)
{
    setObjectName("DeviceList");
    Kept(this, "DeviceList");
    auto* layout = new QVBoxLayout(this);
    grid_ = new QTableWidget(0, ColCount, this);
    grid_->setObjectName("table");
    widgets::KeepTranslatedHeaders(*grid_, {"#", "State", "Device Type", "Mac", "IP", "Port", "Select", "Progress"},
                                   TableWords());
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->horizontalHeader()->setSectionResizeMode(ColProgress, QHeaderView::Stretch);
    grid_->setColumnWidth(ColIndex, 30);
    // fitGrid is handed over as a callback because row heights and column widths depend on the
    // font; Fill also calls it, since new texts can need wider columns.
    widgets::FitWithFont(*grid_, [this] { fitGrid(); });
    // actions_ is read when the double click happens, so SetActions may be called after
    // construction, and an unset changeIp simply does nothing.
    connect(grid_, &QTableWidget::cellDoubleClicked, this, [this] {
        if (actions_.changeIp)
            actions_.changeIp();
    });
    layout->addWidget(grid_, 1);
    auto* buttons = new QHBoxLayout();
    const std::pair<const char*, const char*> names[] = {{"none", "None"},     {"all", "All"},
                                                         {"connect", "Try connect"}, {"update", "Update"},
                                                         {"refresh", "Refresh"}, {"autoip", "Auto IP"},
                                                         {"ok", "Close"}};
    for (const auto& [name, text] : names) {
        QPushButton* button = LibraryButton(this, name, text);
        buttons->addWidget(button);
        // Copied into a std::string so that the handler compares text with ==; comparing the const
        // char* values would compare pointers.
        const std::string which = name;
        connect(button, &QPushButton::clicked, this, [this, which] {
            // The marks and closing are handled here. Any other name picks one of the owner's
            // actions, with autoIp as the fallback for a name not tested, so a new button needs
            // its own branch. The action runs only if it has been set.
            if (which == "none")
                SelectAllCB(false);
            else if (which == "all")
                SelectAllCB(true);
            else if (which == "ok")
                accept();
            else if (const auto& action = which == "connect" ? actions_.tryConnect
                                          : which == "update" ? actions_.update
                                          : which == "refresh" ? actions_.refresh
                                                               : actions_.autoIp)
                action();
        });
    }
    layout->addLayout(buttons);
    widgets::SetLayoutSize(*this, kListLayoutSize);
}

// Types, MACs, addresses and titles whole, rows as high as their texts, at the grid's font.
void DeviceListC::fitGrid()
{
    widgets::FitRowsToFont(*grid_, kRowLayoutHeight);
    widgets::FitColumnsToContents(*grid_);
}

void DeviceListC::Fill(const std::vector<comm::PingListEntry>& entries,
                       const std::function<bool(const std::string&)>& inUse)
{
    // Old items go first, then the row count is set and each row gets new items and widgets. Marks
    // and progress from the previous list are lost on purpose of this rebuild.
    grid_->clearContents();
    grid_->setRowCount(int(entries.size()));
    for (int k = 0; k < int(entries.size()); ++k) {
        const comm::PingListEntry& entry = entries[size_t(k)];
        // The six texts follow the Column order from ColIndex to ColPort. The fifth is left empty
        // because the address is shown by a label widget in that cell. The number shown starts at
        // 1, while the row index used elsewhere starts at 0: the first device reads "1" and is row
        // 0.
        const QString cells[] = {QString::number(k + 1), inUse(entry.ip) ? "in use" : "----",
                                 QString::fromStdString(entry.name), QString::fromStdString(entry.mac), QString(),
                                 QString::number(entry.port)};
        for (int column = 0; column < int(std::size(cells)); ++column)
            grid_->setItem(k, column, new QTableWidgetItem(cells[column]));
        auto* select = new QTableWidgetItem();
        // Setting the flags explicitly leaves out ItemIsEditable, so the cell offers a check box
        // and no text entry.
        select->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        select->setCheckState(Qt::Unchecked);
        grid_->setItem(k, ColSelect, select);
        // Rows() reads the address from this label, not from the cell's item, so both places must
        // change together.
        grid_->setCellWidget(k, ColIp, new QLabel(QString::fromStdString(entry.ip), grid_));
        auto* bar = new CProgressCtrl(grid_);
        // A placeholder range; the first progress report replaces the total with the real one.
        bar->Set(0, kProgressTotal);
        grid_->setCellWidget(k, ColProgress, bar);
    }
    fitGrid();
}

void DeviceListC::SelectAllCB(bool value)
{
    // The item is used unchecked because Fill puts one in the ColSelect cell of each row it
    // creates.
    for (int r = 0; r < grid_->rowCount(); ++r)
        grid_->item(r, ColSelect)->setCheckState(value ? Qt::Checked : Qt::Unchecked);
}

// Builds a fresh snapshot in table order, so element r describes grid row r and CurrentRow() can
// index it directly. Later changes to the grid do not reach a snapshot already taken.
std::vector<DeviceListC::Row> DeviceListC::Rows() const
{
    std::vector<Row> rows;
    for (int r = 0; r < grid_->rowCount(); ++r) {
        Row row;
        row.index = r;
        row.marked = grid_->item(r, ColSelect)->checkState() == Qt::Checked;
        row.mac = grid_->item(r, ColMac)->text().toStdString();
        if (auto* label = qobject_cast<QLabel*>(grid_->cellWidget(r, ColIp)))
            row.ip = label->text().toStdString();
        // toInt gives 0 for text that is not a number; Fill writes the port as a plain decimal.
        row.port = grid_->item(r, ColPort)->text().toInt();
        rows.push_back(std::move(row));
    }
    return rows;
}

int DeviceListC::CurrentRow() const
{
    // Single selection of whole rows means at most one row is returned here, so taking the first
    // is enough.
    const auto selected = grid_->selectionModel()->selectedRows();
    return selected.isEmpty() ? -1 : selected.front().row();
}

CProgressCtrl* DeviceListC::ProgressOf(int row) const
{
    // Gives null for an index outside the table as well as for a cell without a progress bar, so
    // callers need only one check.
    return row < 0 || row >= grid_->rowCount() ? nullptr
                                               : dynamic_cast<CProgressCtrl*>(grid_->cellWidget(row, ColProgress));
}

void DeviceListC::ResetProgress()
{
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (CProgressCtrl* bar = ProgressOf(r)) {
            bar->Set(0, kProgressTotal);
            // The text must be cleared too: GuiFwProgress writes "ERROR" only on a bar without
            // text, so a leftover "OK" would hide a failure in the next run.
            bar->SetText({});
        }
}

// Only the sign of state matters; the position is counted on the bar itself. With a total of 40,
// three reports with a positive state move a reset bar to 3 of 40, whatever their values. A final
// 0 then leaves it at 3 of 40 and writes "OK".
bool DeviceListC::GuiFwProgress(int state, int total, int row)
{
    CProgressCtrl* bar = ProgressOf(row);
    if (!bar)
        return false;
    if (state > 0) {
        bar->Set(bar->GetActual() + 1, total);
    } else if (state == 0) {
        bar->Set(bar->GetActual(), total);
        bar->SetText(T("OK"));
    } else if (bar->ShownText().isEmpty()) {
        // Reached only when the bar has no text yet, so a negative end report after "OK" changes
        // nothing, and a second one does not write "ERROR" again.
        bar->SetText(T("ERROR"));
        bar->SetTextColor(QColor(255, 0, 0));
    }
    return true;
}

IpChangeC::IpChangeC(QWidget* parent) : QDialog(parent)
{
    setObjectName("IpChange");
    Kept(this, "Changing Device IP");
    auto* layout = new QVBoxLayout(this);
    auto* text = Kept(new QLabel(this), "Changes the ip-address of the selected devices.\n\nPress refresh after 5 seconds.");
    text->setWordWrap(true);
    layout->addWidget(text);
    address_ = new QLineEdit(this);
    address_->setObjectName("address");
    layout->addWidget(address_);
    layout->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = Kept(buttons->addButton(QString(), QDialogButtonBox::AcceptRole), "OK");
    ok->setObjectName("OK");
    // Makes Enter in the address field act as OK.
    ok->setDefault(true);
    Kept(buttons->addButton(QString(), QDialogButtonBox::RejectRole), "CANCEL")->setObjectName("CANCEL");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    widgets::SetLayoutSize(*this, kIpChangeLayoutSize);
}

// text is both the preset and the answer, and it stays unchanged when the dialog is cancelled. The
// entry is returned as typed, without a check that it is an address; that is left to the caller.
bool IpChangeC::Ask(std::string& text)
{
    // A runner replaces the whole dialog, so the address field is neither filled nor read in that
    // case.
    if (runner_)
        return runner_(text);
    address_->setText(QString::fromStdString(text));
    if (exec() != QDialog::Accepted)
        return false;
    text = address_->text().toStdString();
    return true;
}

} // namespace app
