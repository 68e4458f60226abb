/*
 * Shows a device's parameter objects in a table and reports the user's choices through two
 * callbacks, one for the device and one for an edited value. SetRows turns each row into text
 * cells followed by one cell per role, and CellText reads a cell back as the bytes it was filled
 * from. Filling and editing raise the same table signal, so the shared flag filling_ tells them
 * apart: whatever writes cells has to hold a FillGuard.
 */
#include "app/ObjectListEditorDialog.h"

#include "app/DialogParts.h"
#include "app/ProportionalTable.h"
#include "app/Tr.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSignalBlocker>

namespace app {

namespace {

constexpr const char* kRoleMark = "X";

// Values are device bytes: the value column keeps them byte for byte.
QString cellText(int column, const std::string& text)
{
    return column == shell::kValueColumn ? QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))
                                         : QString::fromStdString(text);
}

// The reverse of cellText. Latin-1 pairs each byte with the character of the same number, so byte
// 0xE9 shows as U+00E9 and returns as 0xE9, where UTF-8 would make two bytes of it. The explicit
// sizes keep zero bytes inside a value. A typed character above U+00FF has no such byte and does
// not survive.
std::string cellBytes(int column, const QString& text)
{
    if (column != shell::kValueColumn)
        return text.toStdString();
    const QByteArray bytes = text.toLatin1();
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// Marks a stretch of code as filling and ends the mark on every way out, exceptions included. The
// destructor sets false rather than the earlier value, so guards must not be nested.
class FillGuard {
public:
    explicit FillGuard(bool& filling) : filling_(filling) { filling_ = true; }
    ~FillGuard() { filling_ = false; }
    FillGuard(const FillGuard&) = delete;
    FillGuard& operator=(const FillGuard&) = delete;

private:
    bool& filling_;
};

} // namespace

ObjectListEditorDialog::ObjectListEditorDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName("EditObjectlist");
    Kept(this, "EditObjectlistLayout");
    auto* grid = new QGridLayout(this);
    grid->addWidget(DialogHeading(this, "Edit Objectlist"), 0, 0);
    devices_ = new QComboBox(this);
    devices_->setObjectName("device");
    devices_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(devices_, 0, 1, Qt::AlignRight);

    table_ = new ProportionalTable(this);
    table_->setObjectName("table");
    const auto& columns = shell::ObjectTableColumns();
    table_->setColumnCount(shell::kObjectTableColumns);
    std::vector<std::string_view> titles;
    std::vector<int> widths;
    for (const shell::ObjectTableColumn& column : columns) {
        titles.push_back(column.title);
        widths.push_back(column.relativeWidth);
    }
    widgets::KeepTranslatedHeaders(*table_, titles, TableWords());
    table_->SetRelativeWidths(std::move(widths));
    table_->SetKeepContentVisible(true);
    table_->verticalHeader()->hide();
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    grid->addWidget(table_, 1, 0, 1, 2);
    grid->setRowStretch(1, 1);

    // activated comes only from the user's choice, even of the entry already shown, and not from
    // setCurrentIndex. The item data is the device id that SetDevices stored.
    connect(devices_, &QComboBox::activated, this, [this](int index) {
        if (deviceChosen_)
            deviceChosen_(devices_->itemData(index).toInt());
    });
    // itemChanged also fires when the program sets an item, hence the test of filling_.
    connect(table_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == shell::kValueColumn && valueEntered_)
            valueEntered_(item->row());
    });
    SetDialogSize(*this, kWidth, kHeight);
}

void ObjectListEditorDialog::SetDevices(const std::vector<std::pair<int, std::string>>& devices, int selected)
{
    const QSignalBlocker quiet(devices_);
    devices_->clear();
    for (const auto& [devid, text] : devices)
        devices_->addItem(QString::fromStdString(text), devid);
    // findData gives -1 for an id that is not in the list, which leaves the selector with nothing
    // chosen.
    devices_->setCurrentIndex(devices_->findData(selected));
}

void ObjectListEditorDialog::setCell(int row, int column, const std::string& text)
{
    auto* item = new QTableWidgetItem(cellText(column, text));
    // Table items are editable by default, so the flag is taken away everywhere but in the value
    // column.
    if (column != shell::kValueColumn)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    table_->setItem(row, column, item);
}

void ObjectListEditorDialog::SetRows(const std::vector<shell::ObjectTableRow>& rows)
{
    const FillGuard guard(filling_);
    table_->clearContents();
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const shell::ObjectTableRow& row = rows[static_cast<std::size_t>(r)];
        // The order must match the columns before kFirstRoleColumn, and there must be a text for
        // each of them, because the loop below indexes by column number.
        const std::string texts[] = {row.index, row.object, row.name, row.type, row.size, row.flags, row.value};
        for (int column = 0; column < shell::kFirstRoleColumn; ++column)
            setCell(r, column, texts[column]);
        for (int role = 0; role < shell::kObjectRoles; ++role) {
            const bool marked = row.roles[static_cast<std::size_t>(role)];
            // Unmarked roles get an empty item too: a cell without an item could be opened for
            // editing.
            setCell(r, shell::kFirstRoleColumn + role, marked ? kRoleMark : "");
            if (!marked)
                continue;
            const shell::RoleColour colour = shell::RoleMarkColour(static_cast<shell::ObjectRole>(role));
            table_->item(r, shell::kFirstRoleColumn + role)->setForeground(QColor(colour.red, colour.green, colour.blue));
        }
    }
    table_->RefitColumns();
}

std::string ObjectListEditorDialog::CellText(int row, int column) const
{
    const QTableWidgetItem* item = table_->item(row, column);
    return item ? cellBytes(column, item->text()) : std::string();
}

void ObjectListEditorDialog::SetValueText(int row, const std::string& text)
{
    // Without the guard, putting a text back from within the value action would trigger that
    // action again.
    const FillGuard guard(filling_);
    if (QTableWidgetItem* item = table_->item(row, shell::kValueColumn))
        item->setText(cellText(shell::kValueColumn, text));
}

int ObjectListEditorDialog::RowCount() const { return table_->rowCount(); }

} // namespace app
