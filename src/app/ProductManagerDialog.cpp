/*
 * Shows the rows of a ProductManager as a table of editing widgets and copies the edits back.
 * FillGrid and AddRow turn manager rows into table rows, and the row number is the only link
 * between them, so both sides must keep the same order. Typed changes live in the widgets and
 * merely mark the manager as edited; CollectRows has to bring them over before the manager adds,
 * duplicates, saves or hands out settings. filling_ keeps the table's own filling from counting as
 * an edit.
 */
#include "app/ProductManagerDialog.h"

#include "app/Prompter.h"
#include "app/Tr.h"
#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "model/CDispatchBase.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace app {

namespace {

constexpr int kMinimumWidth = 724;
constexpr int kMinimumHeight = 468;
constexpr int kColumnWidth = 100;
// Rows in layout units; never lower than their fields and lists.
constexpr int kRowHeight = 22;

QString Q(const std::string& text) { return QString::fromStdString(text); }

QComboBox* PageCombo(const std::vector<std::string>& entries, const std::string& current)
{
    auto* combo = new QComboBox;
    // Its size follows its entries from the start, so that its column is measured by them.
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // A page name read from the file may be in no list: the text stays editable.
    combo->setEditable(true);
    for (const std::string& entry : entries)
        combo->addItem(Q(entry));
    // On an editable combo box this sets the text even if no entry matches; on a fixed list an
    // unknown page would be ignored and the first entry shown.
    combo->setCurrentText(Q(current));
    return combo;
}

} // namespace

std::vector<shell::ProductGuiPage> ProductPageInfos(const guiobj::DeviceControlMap& pages)
{
    std::vector<shell::ProductGuiPage> infos;
    for (int i = 0; i < pages.GetCount(); ++i) {
        const model::listinfo& page = pages.GetPageHead(i);
        infos.push_back({page.guityp, page.name, page.usermode});
    }
    return infos;
}

ProductManagerDialog::ProductManagerDialog(QWidget* parent, shell::ProductManager& manager,
                                           std::vector<shell::ProductGuiPage> pages, const Prompter& prompter)
    : QDialog(parent), manager_(manager), lists_(shell::MakeProductPageLists(pages)), prompter_(prompter),
      grid_(new QTableWidget(0, ColumnCount, this))
{
    setObjectName("CreateNewType3");
    setWindowTitle(T("Productmanager - creating new types"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    // Only the agreeing button gives true. The refusing one is the default, so pressing Enter at
    // once changes nothing.
    ask = [this](const QString& text, bool okCancel) {
        const auto yes = okCancel ? QMessageBox::Ok : QMessageBox::Yes;
        const auto no = okCancel ? QMessageBox::Cancel : QMessageBox::No;
        return QMessageBox::warning(this, T("Productmanager"), text, yes | no, no) == yes;
    };

    grid_->setObjectName("DeviceTypeGrid");
    // Indexed by column number, so the titles must follow the order of the column constants and
    // there must be one for each column.
    const char* headers[] = {"#",      "TypeIndex",  "ProductName", "DspModule", "UserGui",       "UserMonitor", "ManGui",
                             "ManMonitor", "DebGUI", "DebMon",      "Enable",    "SuperUser PWD", "Settings"};
    QStringList labels;
    for (int c = 0; c < ColumnCount; ++c)
        labels << T(headers[c]);
    grid_->setHorizontalHeaderLabels(labels);
    grid_->setColumnHidden(TypeIndex, true);
    // Widths in layout units, wider where a title, a name or a list needs it.
    widgets::SetLayoutColumnWidths(*grid_, {20, 0, kColumnWidth, kColumnWidth, kColumnWidth, kColumnWidth,
                                            kColumnWidth, kColumnWidth, kColumnWidth, kColumnWidth, 30});
    widgets::FitWithFont(*grid_, [this] { widgets::FitRowsToFont(*grid_, kRowHeight); });
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Sorting would move table rows away from the manager rows that CollectRows pairs with them by
    // number.
    grid_->setSortingEnabled(false);
    grid_->verticalHeader()->setSectionsMovable(false);
    // Covers the plain items only. The widgets set into cells do not raise itemChanged and get
    // their own connections in AddRow.
    connect(grid_, &QTableWidget::itemChanged, this, [this] {
        if (!filling_)
            manager_.MarkEdited();
    });

    auto* buttons = new QHBoxLayout;
    const auto button = [&](const char* name, const char* label, void (ProductManagerDialog::*action)()) {
        auto* b = new QPushButton(T(label), this);
        b->setObjectName(name);
        connect(b, &QPushButton::clicked, this, action);
        buttons->addWidget(b);
        return b;
    };
    button("add", "Add", &ProductManagerDialog::Add);
    button("duplicate", "Duplicate", &ProductManagerDialog::Duplicate);
    buttons->addStretch();
    button("close", "Save/Close", &ProductManagerDialog::Save);
    buttons->addStretch();
    button("exit", "Exit", &ProductManagerDialog::Exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_);
    layout->addLayout(buttons);
    widgets::SetLayoutSize(*this, QSize(kMinimumWidth, kMinimumHeight));
    resize(size().expandedTo(QSize(640, 480)));
}

// The manager must be opened first, as FillGrid reads the rows it then holds.
void ProductManagerDialog::Prepare(const shell::PRODUCTNAMES& loaded)
{
    manager_.Open(loaded);
    FillGrid();
}

int ProductManagerDialog::OpenProductManager(const shell::PRODUCTNAMES& loaded)
{
    Prepare(loaded);
    setSizeGripEnabled(true);
    // Maximized as it opens: shown before it runs, the dialog would not be modal.
    setWindowState(windowState() | Qt::WindowMaximized);
    return exec();
}

void ProductManagerDialog::FillGrid()
{
    filling_ = true;
    // Dropping the rows also deletes their cell widgets together with the connections made for
    // them.
    grid_->setRowCount(0);
    for (const shell::ProductRow& row : manager_.Rows())
        AddRow(row);
    widgets::FitRowsToFont(*grid_, kRowHeight);
    filling_ = false;
}

void ProductManagerDialog::AddRow(const shell::ProductRow& row)
{
    // The former value is put back at the end: within FillGrid the flag stays true for the rows
    // still to come, while after Add or Duplicate it returns to false.
    const bool filling = std::exchange(filling_, true);
    const int r = grid_->rowCount();
    grid_->insertRow(r);
    grid_->setItem(r, Number, new QTableWidgetItem);
    grid_->setItem(r, TypeIndex, new QTableWidgetItem(QString::number(row.type)));

    auto* name = new QLineEdit(Q(row.productName));
    name->setMaxLength(shell::kProductNameMaxLength);
    // Typed characters outside the filter are dropped.
    connect(name, &QLineEdit::textEdited, name, [name](const QString& text) {
        QString kept;
        // The range is checked before the cast to char, which would cut a wider character down:
        // U+0141 would become 0x41 and pass as "A".
        for (const QChar c : text)
            if (c.unicode() < 0x80 && shell::IsProductNameChar(char(c.unicode())))
                kept += c;
        if (kept != text) {
            // setText moves the cursor to the end, so its place is worked out first. With "ab?cd"
            // and the cursor at 3, one dropped character gives 2, just behind "ab". setText does
            // not emit textEdited, so the filter does not call itself.
            const int cursor = name->cursorPosition() - int(text.size() - kept.size());
            name->setText(kept);
            name->setCursorPosition(std::max(cursor, 0));
        }
    });
    // The editor refuses an empty name: leaving it empty brings back the last name it held.
    auto last = std::make_shared<QString>(Q(row.productName));
    // Both handlers share last and outlive this method, hence the shared pointer. Each non-empty
    // step is kept: deleting "Amp" letter by letter leaves "A" to come back, deleting it in one go
    // leaves "Amp".
    connect(name, &QLineEdit::textChanged, name, [last](const QString& text) {
        if (!text.isEmpty())
            *last = text;
    });
    connect(name, &QLineEdit::editingFinished, name, [name, last] {
        if (name->text().isEmpty())
            name->setText(*last);
    });
    grid_->setCellWidget(r, Name, name);

    auto* module = new QComboBox;
    module->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    for (const shell::DspModule& entry : manager_.Modules())
        module->addItem(Q(entry.name));
    // The entries were added in the order of Modules(), so the row's index is also the list's; -1
    // shows no module.
    module->setCurrentIndex(row.moduleIndex);
    grid_->setCellWidget(r, Module, module);

    // The order must match both the four columns from UserGui on and guiTexts[0] to guiTexts[3].
    // Entries 4 and 5 are the debug pages, which follow as plain items.
    const std::vector<std::string>* lists[] = {&lists_.userDevice, &lists_.userMonitor, &lists_.manufacturerDevice,
                                               &lists_.manufacturerMonitor};
    for (int c = 0; c < 4; ++c)
        grid_->setCellWidget(r, UserGui + c, PageCombo(*lists[c], row.guiTexts[std::size_t(c)]));
    grid_->setItem(r, DebGui, new QTableWidgetItem(Q(row.guiTexts[4])));
    grid_->setItem(r, DebMon, new QTableWidgetItem(Q(row.guiTexts[5])));
    // Enabled is the only flag set, so the debug pages can be read but not edited, and CollectRows
    // leaves them out.
    grid_->item(r, DebGui)->setFlags(Qt::ItemIsEnabled);
    grid_->item(r, DebMon)->setFlags(Qt::ItemIsEnabled);

    auto* enable = new QCheckBox;
    enable->setChecked(row.enable);
    grid_->setCellWidget(r, Enable, enable);
    auto* superUser = new QCheckBox;
    superUser->setChecked(row.superUser);
    grid_->setCellWidget(r, SuperUser, superUser);
    auto* settings = new QPushButton;
    grid_->setCellWidget(r, Settings, settings);
    // The button looks for its own row when clicked instead of remembering r, so it does not rely
    // on the number it had when made.
    connect(settings, &QPushButton::clicked, this, [this, settings] {
        for (int i = 0; i < grid_->rowCount(); ++i)
            if (grid_->cellWidget(i, Settings) == settings)
                EditSettings(i);
    });

    // Connected after the start values are set. The name uses textEdited, so text put in by the
    // program, such as a restored name, does not count as an edit.
    const auto edited = [this] {
        if (!filling_)
            manager_.MarkEdited();
    };
    connect(name, &QLineEdit::textEdited, this, edited);
    connect(module, &QComboBox::currentIndexChanged, this, edited);
    for (int c = UserGui; c <= ManMonitor; ++c)
        connect(static_cast<QComboBox*>(grid_->cellWidget(r, c)), &QComboBox::currentTextChanged, this, edited);
    connect(enable, &QCheckBox::toggled, this, edited);
    widgets::FitColumnsToRow(*grid_, r);
    filling_ = filling;
}

// The casts are unchecked: the widget types must be those AddRow put into the same columns. The
// loop stops at the shorter of the two row counts.
void ProductManagerDialog::CollectRows()
{
    auto& rows = manager_.Rows();
    for (int r = 0; r < grid_->rowCount() && std::size_t(r) < rows.size(); ++r) {
        shell::ProductRow& row = rows[std::size_t(r)];
        row.productName = static_cast<QLineEdit*>(grid_->cellWidget(r, Name))->text().toStdString();
        row.moduleIndex = static_cast<QComboBox*>(grid_->cellWidget(r, Module))->currentIndex();
        for (int c = 0; c < 4; ++c)
            row.guiTexts[std::size_t(c)] =
                static_cast<QComboBox*>(grid_->cellWidget(r, UserGui + c))->currentText().toStdString();
        row.enable = static_cast<QCheckBox*>(grid_->cellWidget(r, Enable))->isChecked();
        row.superUser = static_cast<QCheckBox*>(grid_->cellWidget(r, SuperUser))->isChecked();
    }
}

void ProductManagerDialog::Add()
{
    // Collected first so that the manager's rows are up to date before it changes them. Only the
    // new last row is then built, and the other rows keep their widgets.
    CollectRows();
    manager_.Add();
    AddRow(manager_.Rows().back());
}

void ProductManagerDialog::Duplicate()
{
    CollectRows();
    // currentRow() is -1 when no row is current. A row is added to the table only if the manager
    // reports a copy.
    if (manager_.Duplicate(grid_->currentRow()))
        AddRow(manager_.Rows().back());
}

void ProductManagerDialog::EditSettings(int row)
{
    CollectRows();
    shell::CustomDeviceData* data = manager_.SettingsOf(row);
    // The editor gets a reference to the manager's own data and changes it in place. An unset
    // callback is skipped, since calling an empty std::function throws.
    if (data && editDeviceSettings)
        editDeviceSettings(*data);
}

void ProductManagerDialog::Save()
{
    CollectRows();
    if (!ask(T("This will modify the XML Files and add your changes. Do you want to Continue?"), false)) {
        // After a no the table is rebuilt from the rows the manager still holds, and the dialog
        // stays open.
        manager_.DiscardNew();
        FillGrid();
        return;
    }
    const shell::ProductManager::SaveResult result = manager_.Save();
    if (!result.written) {
        // The dialog stays open with every edit, so that the user may try again.
        prompter_.Exclamation(this, T("The product table could not be written: ") + Q(result.error));
        return;
    }
    QString text = T("Please restart software for updating the changes");
    for (const std::string& note : result.notes)
        text += "\n" + Q(note);
    accept();
    // accept() has already hidden this dialog, so the message belongs to the parent window.
    prompter_.Information(parentWidget(), text);
}

void ProductManagerDialog::Exit()
{
    CollectRows();
    if (manager_.IsEdited()
        && !ask(T("This will exit without saving the changes to XML files. You will loose the changes on closing the "
                  "Sonvard."),
                true))
        return;
    // The base version is named on purpose: a plain reject() would reach the override below, which
    // calls Exit again without end.
    QDialog::reject();
}

// Qt sends Escape and the window's close button here, so both ask about unsaved changes as the
// Exit button does.
void ProductManagerDialog::reject() { Exit(); }

int OpenProductManager(QWidget* parent, shell::ProductManager& manager, const guiobj::DeviceControlMap& pages,
                       const shell::PRODUCTNAMES& loaded, const Prompter& prompter,
                       std::function<void(shell::CustomDeviceData&)> editDeviceSettings)
{
    ProductManagerDialog dialog(parent, manager, ProductPageInfos(pages), prompter);
    // Set before the dialog runs, because the settings buttons work only while exec() is active.
    dialog.editDeviceSettings = std::move(editDeviceSettings);
    return dialog.OpenProductManager(loaded);
}

} // namespace app
