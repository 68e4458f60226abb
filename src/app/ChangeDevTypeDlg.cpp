/*
 * Builds the type selection dialog, fills it and reads the choice back. LayoutChangeDevTypeDlg
 * creates the controls and gives them object names; the constructor and Fill find them again by
 * these names, so a name changed in one place must be changed in the other. Fill replaces the
 * whole list and may be called repeatedly. SelectedIndex reads the answer from the text of the
 * first column, so that column must keep the plain index.
 */
#include "app/ChangeDevTypeDlg.h"

#include "app/Tr.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

namespace app {

namespace {

constexpr int kOk = 1;
// Differs from QDialog::Rejected, which is 0 and is what Escape gives by default. Callers should
// therefore test for 1 rather than for "not 2".
constexpr int kCancel = 2;
constexpr int kRowLayoutHeight = 22;

// Titles, names and numbers whole, rows as high as their texts, at the list's font.
void FitList(QTableWidget& list)
{
    widgets::FitRowsToFont(list, kRowLayoutHeight);
    widgets::FitColumnsToContents(list);
}

// The id also goes into the style rule, for example "QFrame#dv___0", so the border applies to the
// frame of that name only and not to other QFrame kinds such as labels.
QFrame* Frame(QWidget* parent, const char* id, bool coloured)
{
    auto* frame = new QFrame(parent);
    frame->setObjectName(id);
    frame->setFrameShape(QFrame::Box);
    if (coloured)
        frame->setStyleSheet(QStringLiteral("QFrame#%1 { border: 1px solid #595959; }").arg(id));
    return frame;
}

QLabel* Label(QWidget* parent, const char* id, const char* text, bool bold)
{
    auto* label = new QLabel(T(text), parent);
    label->setObjectName(id);
    QFont font = label->font();
    font.setBold(bold);
    label->setFont(font);
    widgets::SetLayoutFontHeight(*label, 12);
    return label;
}

// A display field: it can't be edited, and without a focus policy the Tab key passes over it.
QLineEdit* Field(QWidget* parent, const char* id)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(id);
    field->setReadOnly(true);
    field->setFocusPolicy(Qt::NoFocus);
    field->setToolTip(QString());
    return field;
}

} // namespace

void LayoutChangeDevTypeDlg(QDialog& dialog)
{
    dialog.setObjectName("ChangeDevTypeDlg");
    auto* grid = new QGridLayout(&dialog);
    // The frames outline the two halves; they are laid out behind the controls.
    QFrame* frames[] = {Frame(&dialog, "dv___0", true), Frame(&dialog, "dv___1", true)};
    QLabel* suggested = Label(&dialog, "dv___2", "suggested devices type", false);
    QLabel* firmware = Label(&dialog, "dv___3", "firmware name", false);
    QLabel* deviceType = Label(&dialog, "dv___4", "Devicetype", true);
    QFrame* more[] = {Frame(&dialog, "dv___5", true), Frame(&dialog, "dv___6", true), Frame(&dialog, "dv___7", false),
                      Frame(&dialog, "dv___8", true)};
    auto* list = new QTableWidget(&dialog);
    list->setObjectName("ac");
    auto* ok = new QPushButton(T("OK"), &dialog);
    ok->setObjectName("ok");
    auto* cancel = new QPushButton(T("Cancel"), &dialog);
    cancel->setObjectName("cancel");
    QLineEdit* typeName = Field(&dialog, "devicetypename");
    QLineEdit* typeId = Field(&dialog, "devicetypeid");
    QLineEdit* firmwareName = Field(&dialog, "firmwarename");

    // The first frame spans rows 0 and 1, where the device's present type and firmware stand; the
    // second spans row 2 with the heading of the list.
    grid->addWidget(frames[0], 0, 0, 2, 3);
    grid->addWidget(frames[1], 2, 0, 1, 3);
    grid->addWidget(deviceType, 0, 0);
    grid->addWidget(typeName, 0, 1);
    grid->addWidget(typeId, 0, 2);
    grid->addWidget(firmware, 1, 0);
    grid->addWidget(firmwareName, 1, 1, 1, 2);
    grid->addWidget(suggested, 2, 0, 1, 3);
    grid->addWidget(list, 3, 0, 1, 3);
    // All four share row 4 at a height of one pixel, so together they show as a single line
    // between the list and the buttons.
    for (QFrame* frame : more) {
        frame->setFixedHeight(1);
        grid->addWidget(frame, 4, 0, 1, 3);
    }
    grid->addWidget(ok, 5, 1);
    grid->addWidget(cancel, 5, 2);
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kOk); });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, [&dialog] { dialog.done(kCancel); });
    widgets::SetLayoutSize(dialog, QSize(520, 420));
}

ChangeDevTypeDlg::ChangeDevTypeDlg(QWidget* parent) : QDialog(parent)
{
    LayoutChangeDevTypeDlg(*this);
    setWindowTitle(T("Select DeviceTypeName"));
    // Works only after the layout call above, which creates the table under this name; the pointer
    // is used unchecked from here on.
    list_ = findChild<QTableWidget*>("ac");
    list_->setColumnCount(4);
    list_->setHorizontalHeaderLabels({T("Index"), T("DeviceType"), T("TypeId"), T("FirmwareName")});
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->verticalHeader()->hide();
    widgets::FitWithFont(*list_, [list = list_] { FitList(*list); });
}

void ChangeDevTypeDlg::Fill(const shell::DeviceTypeChoice& choice, const QString& typeName, int typeId,
                            const QString& firmwareName)
{
    findChild<QLineEdit*>("devicetypename")->setText(typeName);
    findChild<QLineEdit*>("devicetypeid")->setText(QString::number(typeId));
    findChild<QLineEdit*>("firmwarename")->setText(firmwareName);
    // A shorter list than before drops the surplus rows here; in the rows that stay, setItem
    // deletes the old item and takes ownership of the new one.
    list_->setRowCount(static_cast<int>(choice.rows.size()));
    for (int row = 0; row < list_->rowCount(); ++row) {
        const shell::DeviceTypeRow& entry = choice.rows[size_t(row)];
        const QString cells[] = {QString::number(entry.index), QString::fromStdString(entry.productName),
                                 QString::fromStdString(entry.typeId), QString::fromStdString(entry.firmwareName)};
        for (int column = 0; column < 4; ++column)
            list_->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // The column widths depend on the cell texts, so the fit has to follow the filling.
    FitList(*list_);
    // Needed when Fill runs again: with a negative choice.selected nothing is selected below, and
    // the earlier selection would otherwise remain.
    list_->clearSelection();
    // This is a position in choice.rows, not a table index. With rows of index 4 and 9, selected =
    // 1 marks the second row, and SelectedIndex then returns 9.
    if (choice.selected >= 0)
        list_->selectRow(choice.selected);
}

int ChangeDevTypeDlg::SelectedIndex() const
{
    // Single selection allows at most one row here, so the first is the only one.
    const auto rows = list_->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    return list_->item(rows.first().row(), 0)->text().toInt();
}

} // namespace app
