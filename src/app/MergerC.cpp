/*
 * Shows planned and real devices in two tables, lets the user link them, and hands the linked
 * records to the merge callback. The links live in links_; the tables only display it. A user
 * action changes links_ and then calls Fill(false) to bring texts, colours and visibility up to
 * date, while Open and followSystem collect the devices anew and rebuild the rows with Fill(true).
 * Row numbers serve as indexes into links_, so hidden rows stay in place and the tables must not
 * be sorted. While Fill runs, filling_ keeps the tables' own signals from being taken for user
 * input.
 */
#include "app/MergerC.h"

#include "app/DialogFrame.h"
#include "app/ProportionalTable.h"
#include "app/TitledPrompts.h"
#include "app/Tr.h"
#include "device/CDeviceHandler.h"
#include "shell/DeviceSystem.h"
#include "widgets/ColumnWidths.h"
#include "widgets/FlowLayout.h"
#include "widgets/LayoutSize.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

namespace app {

namespace {

constexpr int kWidth = 908;
constexpr int kHeight = 508;
// Rows in layout units; never lower than their text or their buttons.
constexpr int kRowHeight = 22;
const QColor kLinked(0, 128, 0);
const QColor kUnlinked(128, 128, 128);

// The "Serial" cells of the planned devices: an integer editor.
class SerialDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* editor = new QSpinBox(parent);
        // The range is symmetric, so INT_MIN cannot be entered. A QSpinBox left at its default
        // range would stop at 99.
        editor->setRange(-INT_MAX, INT_MAX);
        return editor;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        // Text that is not a number becomes 0.
        static_cast<QSpinBox*>(editor)->setValue(index.data().toString().toInt());
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* spin = static_cast<QSpinBox*>(editor);
        // Takes over text that is still being typed, so that value() cannot return an older
        // number.
        spin->interpretText();
        // A changed text makes the table emit cellChanged, and cellEdited carries the serial into
        // links_ from there.
        model->setData(index, QString::number(spin->value()));
    }
};

// A new QTableWidgetItem is editable by default, so the flags are set outright and editing is
// added only on request.
QTableWidgetItem* Cell(const QString& text, bool editable)
{
    auto* item = new QTableWidgetItem(text);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (editable)
        flags |= Qt::ItemIsEditable;
    item->setFlags(flags);
    return item;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

} // namespace

MergerC::MergerC(QWidget* parent, shell::DeviceSystem& devices, MergeLists merge, TitledPrompts& prompts)
    : QDialog(parent), devices_(devices), merge_(std::move(merge)), prompts_(prompts)
{
    SetUpDialog(*this, "Merger", "Merger Dialog", kWidth, kHeight);
    build();
}

void MergerC::build()
{
    auto* layout = new QVBoxLayout(this);
    QLabel* help = BoldLabel("Select the virtual device on the left side. On the right side you can manually merge the "
                             "virtual device to a real device. Alterna\n\n",
                             this);
    help->setWordWrap(true);
    layout->addWidget(help);

    auto* grids = new QGridLayout();
    virtualTab_ = new ProportionalTable(this);
    virtualTab_->setObjectName("virtualtab");
    physicalTab_ = new ProportionalTable(this);
    physicalTab_->setObjectName("physicaltab");
    setUpGrid(*virtualTab_, false);
    setUpGrid(*physicalTab_, true);
    auto* autolink = Kept(new QPushButton(this), "Auto =>");
    autolink->setObjectName("autolink");
    widgets::KeepTranslatedTip(*autolink, "links automatically virtual and real device", TableWords());
    grids->addWidget(Kept(new QLabel(this), "Virtual devices"), 0, 0);
    grids->addWidget(Kept(new QLabel(this), "Physical devices"), 0, 2);
    grids->addWidget(virtualTab_, 1, 0);
    grids->addWidget(autolink, 1, 1, Qt::AlignVCenter);
    grids->addWidget(physicalTab_, 1, 2);
    grids->setColumnStretch(0, 1);
    grids->setColumnStretch(2, 1);
    layout->addLayout(grids, 1);

    // The options take as many rows as the window's width needs for their texts.
    auto* optionsRow = new widgets::FlowLayout();
    const char* const names[] = {"username", "typname", "serial", "adress", "hidemerged"};
    const char* const texts[] = {"Show Username", "Show Typename", "Show Serial", "Show Address", "Hide merged devices"};
    // The option numbers index names, texts and options_, so these must keep the same order. The
    // order of this list is only the order on screen, which puts the hiding option first.
    for (int option : {HideMerged, ShowUsername, ShowTypename, ShowSerial, ShowAddress}) {
        options_[option] = Kept(new QCheckBox(this), texts[option]);
        options_[option]->setObjectName(names[option]);
        // The columns start visible and merged devices start shown. The state is set before the
        // signal is connected, so building the window does not run ShowColumn.
        options_[option]->setChecked(option != HideMerged);
        optionsRow->addWidget(options_[option]);
        connect(options_[option], &QCheckBox::toggled, this, [this, option] { ShowColumn(option); });
    }
    layout->addLayout(optionsRow);
    auto* buttonsRow = new QHBoxLayout();
    auto* mergeButton = Kept(new QPushButton(this), "Merge selected devices");
    mergeButton->setObjectName("merge");
    auto* automerge = Kept(new QPushButton(this), "Auto-Select + mege");
    automerge->setObjectName("automerge");
    auto* cancel = Kept(new QPushButton(this), "Close");
    cancel->setObjectName("cancel");
    buttonsRow->addWidget(mergeButton);
    buttonsRow->addWidget(automerge);
    buttonsRow->addStretch();
    buttonsRow->addWidget(cancel);
    layout->addLayout(buttonsRow);

    connect(autolink, &QPushButton::clicked, this, &MergerC::AutoLink);
    connect(mergeButton, &QPushButton::clicked, this, [this] { Merge(0); });
    connect(automerge, &QPushButton::clicked, this, [this] { Merge(1); });
    connect(cancel, &QPushButton::clicked, this, &MergerC::Close);
    // Moving the cursor changes what the physical table offers, so each move goes through links_
    // and a refresh.
    connect(virtualTab_, &QTableWidget::currentCellChanged, this, [this] { SelectVirtual(); });
    connect(virtualTab_, &QTableWidget::cellChanged, this, &MergerC::cellEdited);
}

void MergerC::setUpGrid(ProportionalTable& grid, bool physical)
{
    // Both tables share the columns up to InternalMode; the physical one has a further column for
    // its buttons.
    grid.setColumnCount(physical ? AddRemoveButton + 1 : InternalMode + 1);
    widgets::KeepTranslatedHeaders(grid, {"Index", "Type", "Name", "Serial", "Address"}, TableWords());
    // The hidden columns carry the program's data under its own names.
    grid.setHorizontalHeaderItem(Devid, new QTableWidgetItem(QStringLiteral("devid")));
    grid.setHorizontalHeaderItem(InternalMode, new QTableWidgetItem(QStringLiteral("internal mode")));
    if (physical)
        widgets::KeepTranslatedHeader(grid, AddRemoveButton, "Add/Remove", TableWords());
    grid.setColumnHidden(Devid, true);
    grid.setColumnHidden(InternalMode, true);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::SingleSelection);
    grid.verticalHeader()->hide();
    // The columns share the grid's width, each keeping room for its title and short cells, so
    // that the "Add"/"Remove" buttons show without scrolling.
    std::vector<int> shares{2, 4, 5, 3, 5, 0, 0};
    if (physical)
        shares.push_back(3);
    // One share per column in column order: the two zeros belong to the hidden columns, and the
    // physical table's eighth share is for the buttons. A new column needs its share here.
    grid.SetRelativeWidths(std::move(shares));
    grid.SetKeepContentVisible(true);
    widgets::FitWithFont(grid, [&grid] { widgets::FitRowsToFont(grid, kRowHeight); });
    if (physical)
        grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
    else
        grid.setItemDelegateForColumn(Serial, new SerialDelegate(&grid));
}

// Loads the devices afresh on each call, even when the window is already open, and then brings it
// to the front. A devid of -1 chooses no row.
void MergerC::Open(int devid)
{
    preselect_ = devid;
    collect(false);
    Fill(true);
    open_ = true;
    show();
    raise();
    activateWindow();
}

void MergerC::collect(bool keepUserCells)
{
    std::vector<device::DeviceInfo> planned;
    std::vector<device::DeviceInfo> real;
    // The flag picks the list: false collects the planned devices, true the real ones.
    devices_.CollectDevices(planned, false);
    devices_.CollectDevices(real, true);
    if (keepUserCells)
        links_.Follow(std::move(planned), std::move(real));
    else
        links_.Fill(std::move(planned), std::move(real));
}

// Does nothing while the window is closed, since Open collects the devices anyway. Several changes
// before the event loop runs lead to one refresh: three devices added in a row post a single
// followSystem.
void MergerC::DevicesChanged()
{
    if (!open_ || followPending_)
        return;
    followPending_ = true;
    // Posted: a device is entered or taken out in the middle of its adding or removal.
    QMetaObject::invokeMethod(this, [this] { followSystem(); }, Qt::QueuedConnection);
}

// The planned device under the cursor stays chosen while it is listed.
void MergerC::followSystem()
{
    // Cleared before the work, so that a change arriving during the refresh posts another one.
    followPending_ = false;
    // The window may have been closed between the posting and this call.
    if (!open_)
        return;
    const int row = virtualTab_->currentRow();
    const auto& planned = links_.VirtualRows();
    // Remembered by devid because row numbers may shift: if the cursor is on row 2 with devid 7
    // and that device moves to row 3, Fill finds it there. This must be read before collect
    // replaces the rows. With no current row, -1 chooses nothing.
    preselect_ = row >= 0 && row < int(planned.size()) ? planned[size_t(row)].devid : -1;
    collect(true);
    Fill(true);
}

// Creates the items of a new row; refreshRow later changes only their contents. Serial and address
// alone can be editable, which Fill asks for in the virtual table.
void MergerC::fillRow(QTableWidget& grid, int row, const shell::MergerRow& cells, bool editable)
{
    grid.setItem(row, Index, Cell(QString::number(cells.index), false));
    grid.setItem(row, Type, Cell(Text(cells.type), false));
    grid.setItem(row, Name, Cell(Text(cells.name), false));
    grid.setItem(row, Serial, Cell(QString::number(cells.serial), editable));
    grid.setItem(row, Address, Cell(Text(cells.address), editable));
    grid.setItem(row, Devid, Cell(QString::number(cells.devid), false));
    grid.setItem(row, InternalMode, Cell(QString::number(cells.link), false));
}

// The button keeps the row number it was made for. That holds because rows and buttons are always
// rebuilt together and hiding a row does not renumber the others.
void MergerC::addButton(int physicalRow)
{
    auto* button = Kept(new QPushButton(physicalTab_), "Add");
    button->setObjectName(QStringLiteral("addremove%1").arg(physicalRow));
    connect(button, &QPushButton::clicked, this, [this, physicalRow] { AddRemove(physicalRow); });
    physicalTab_->setCellWidget(physicalRow, AddRemoveButton, button);
}

// With rebuild the rows are made anew, as needed when the device lists have changed. Without it
// the items and the current cell stay, which is what handlers that act on the current row rely on.
void MergerC::Fill(bool rebuild)
{
    filling_ = true;
    const auto& planned = links_.VirtualRows();
    const auto& real = links_.PhysicalRows();
    if (rebuild) {
        // Going through zero rows discards the old items, buttons and current cell before the new
        // rows are made.
        virtualTab_->setRowCount(0);
        physicalTab_->clearContents();
        physicalTab_->setRowCount(0);
        virtualTab_->setRowCount(int(planned.size()));
        physicalTab_->setRowCount(int(real.size()));
        int preselected = -1;
        for (int i = 0; i < int(planned.size()); ++i) {
            fillRow(*virtualTab_, i, planned[size_t(i)], true);
            if (preselect_ != -1 && planned[size_t(i)].devid == preselect_)
                preselected = i;
        }
        for (int j = 0; j < int(real.size()); ++j) {
            fillRow(*physicalTab_, j, real[size_t(j)], false);
            addButton(j);
        }
        // The type filter of the last opening stays unless a device is preselected.
        virtualTab_->setCurrentCell(preselected, preselected >= 0 ? int(Index) : -1);
        // SelectVirtual ignores the cursor change above while filling_ is set, so links_ is told
        // of the choice directly. This comes before the rows are shown or hidden below, which
        // depends on the selection.
        if (preselected >= 0)
            links_.SelectVirtual(preselected);
    }
    const bool hideMerged = option(HideMerged);
    for (int i = 0; i < int(planned.size()); ++i)
        refreshRow(*virtualTab_, i, planned[size_t(i)], links_.IsVirtualShown(i, hideMerged));
    for (int j = 0; j < int(real.size()); ++j) {
        refreshRow(*physicalTab_, j, real[size_t(j)], links_.IsPhysicalShown(j, hideMerged));
        // The caption follows the link: a linked real device offers "Remove", a free one "Add".
        if (auto* button = qobject_cast<QPushButton*>(physicalTab_->cellWidget(j, AddRemoveButton)))
            Kept(button, real[size_t(j)].IsLinked() ? "Remove" : "Add");
    }
    virtualTab_->RefitColumns();
    physicalTab_->RefitColumns();
    if (rebuild)
        widgets::FitRowsToFont(*physicalTab_, kRowHeight); // as high as their buttons
    // Reset last, after the final change to the tables; from here on their signals count as user
    // input again.
    filling_ = false;
}

void MergerC::refreshRow(QTableWidget& grid, int row, const shell::MergerRow& cells, bool shown)
{
    grid.setRowHidden(row, !shown);
    // Indexed by column number, so the order must match the columns from Index to InternalMode, as
    // in fillRow.
    const QString texts[] = {QString::number(cells.index), Text(cells.type),      Text(cells.name),
                             QString::number(cells.serial), Text(cells.address), QString::number(cells.devid),
                             QString::number(cells.link)};
    const QColor colour = cells.IsLinked() ? kLinked : kUnlinked;
    for (int column = Index; column <= InternalMode; ++column) {
        QTableWidgetItem* item = grid.item(row, column);
        if (!item)
            continue;
        if (item->text() != texts[column])
            item->setText(texts[column]);
        // Even a new colour makes the table emit cellChanged. Without filling_ set by Fill, each
        // refresh would run cellEdited and write the cells back into links_.
        item->setForeground(colour);
    }
}

// Carries the user's edit of a planned device into links_, which Merge reads. Serial and address
// are the editable columns; a serial that is not a number is stored as 0.
void MergerC::cellEdited(int row, int column)
{
    if (filling_ || row < 0 || row >= int(links_.VirtualRows().size()))
        return;
    const QString text = virtualTab_->item(row, column)->text();
    if (column == Serial)
        links_.SetSerial(row, text.toInt());
    else if (column == Address)
        links_.SetAddress(row, text.toStdString());
}

void MergerC::SelectVirtual()
{
    if (filling_)
        return;
    // The row is -1 when no cell is current.
    links_.SelectVirtual(virtualTab_->currentRow());
    // A rebuild here would reset the very cursor that the user has just moved.
    Fill(false);
}

// Links the real device of this row to the chosen planned one or takes the link away; links_
// decides which. Without a chosen planned device the button does nothing.
void MergerC::AddRemove(int physicalRow)
{
    const int selected = virtualTab_->currentRow();
    if (selected < 0)
        return;
    // Of the possible outcomes only this one is reported; the tables are refreshed in every case.
    if (links_.AddRemove(physicalRow, selected) == shell::LinkOutcome::SerialInUse)
        prompts_.Inform(this, T("Merger Dialog"),
                        T("Serial %1 is already linked to another virtual device.")
                            .arg(links_.PhysicalRows()[size_t(physicalRow)].serial));
    Fill(false);
}

void MergerC::AutoLink()
{
    links_.AutoLink();
    Fill(false);
}

// Mode 1 links automatically first, mode 0 merges the links as they stand. The window stays open
// afterwards.
void MergerC::Merge(int mode)
{
    if (mode == 1)
        AutoLink();
    // Checked before any handler or record is touched, so a clash leaves the devices as they were.
    // The user gets one line per clash, such as "X 5: Left, Right" for two planned devices of type
    // X with serial 5.
    const std::vector<shell::SerialClash> clashes = links_.SerialClashes();
    if (!clashes.empty()) {
        QString text = T("A real device would take the place of more than one virtual device. Give each virtual "
                         "device its own serial before merging:");
        for (const shell::SerialClash& clash : clashes) {
            QStringList names;
            for (int row : clash.rows)
                names << Text(links_.PlannedRecords()[size_t(row)].UserName);
            text += "\n" + Text(clash.type) + " " + QString::number(clash.serial) + ": " + names.join(", ");
        }
        prompts_.Inform(this, T("Merger Dialog"), text);
        return;
    }
    std::vector<device::DeviceInfo> planned = links_.PlannedWithSerials();
    for (const device::DeviceInfo& record : planned) {
        device::CDeviceHandler* handler = devices_.FindDeviceHandler(record.devid);
        // Only the handlers of planned devices take the serial from the table, and they keep their
        // connection. A record without a handler is skipped here but still goes into the merge.
        if (handler && !handler->IsPhysical())
            handler->SetConnectionAndSerial(handler->GetDeviceInfo().Con, record.Serial);
    }
    // Comes after the loop, so the handlers already have their serials when the merge starts;
    // planned is moved from and must not be used later.
    merge_(std::move(planned), links_.RealRecords());
}

void MergerC::ShowColumn(int option)
{
    // Indexed by option: the username option governs the Name column, then follow Type, Serial and
    // Address. The hiding option concerns rows, so it skips this part and ends in Fill(false).
    const int columns[] = {Name, Type, Serial, Address};
    if (option >= ShowUsername && option <= ShowAddress) {
        const bool shown = options_[option]->isChecked();
        virtualTab_->setColumnHidden(columns[option], !shown);
        physicalTab_->setColumnHidden(columns[option], !shown);
        virtualTab_->RefitColumns();
        physicalTab_->RefitColumns();
        return;
    }
    Fill(false);
}

// A box that has not been created yet counts as not ticked.
bool MergerC::option(Option which) const { return options_[which] && options_[which]->isChecked(); }

void MergerC::Close()
{
    if (!open_)
        return;
    // From here on DevicesChanged is ignored, and a refresh already posted returns early. The
    // dialog is only hidden, so links_ and the options are still there at the next opening.
    open_ = false;
    hide();
}

// QDialog sends Escape and the window's close box here. Passing them to Close clears open_ as
// well; hiding alone would leave the window following device changes unseen.
void MergerC::reject() { Close(); }

} // namespace app
