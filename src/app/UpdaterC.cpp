/*
 * Builds the updater window and keeps its grid in step with rows_, the copy of the rows last given
 * to Fill. Fill creates the mark items and bars that the marking and progress calls work on;
 * before it the grid is empty and they find nothing. The buttons change marks in the grid or call
 * the owner's actions, and the owner reads MarkedRows and reports back by device id, which rowOf
 * turns into a grid row. filling_ tells the window's own writes to cells from a user's edit of a
 * name, which goes to the rename action.
 */
#include "app/UpdaterC.h"

#include "app/LibraryWidgets.h"
#include "app/Tr.h"
#include "widgets/CProgressCtrl.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"
#include "widgets/UserColumnWidths.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

// The values of a row's preset, speaker and firmware states that colour a cell; with another value
// the cell keeps the palette's colours.
constexpr int kStateCurrent = 1;
constexpr int kStateOld = 2;
const QColor kGreen(0, 255, 0);
const QColor kRed(255, 0, 0);

// A button at least 88 layout units wide, and as wide as its text at every font.
class WideButton final : public QPushButton {
public:
    using QPushButton::QPushButton;

    QSize sizeHint() const override
    {
        constexpr int kLeastWidth = 88;
        // At a zoom of 1.25 the least width is 110 pixels; a text that needs 130 gets 130.
        const QSize hint = QPushButton::sizeHint();
        return {std::max(hint.width(), static_cast<int>(std::lround(kLeastWidth * widgets::LayoutZoom(font())))),
                hint.height()};
    }
};

QPushButton* Button(const char* name, const char* text, QWidget* parent)
{
    auto* button = new WideButton(parent);
    widgets::KeepTranslated(*button, text, TableWords());
    button->setObjectName(name);
    return button;
}

QLabel* Label(const char* text, QWidget* parent)
{
    auto* label = new QLabel(parent);
    widgets::KeepTranslated(*label, text, TableWords());
    return label;
}

constexpr const char* kColumnsKey = "buttonColumns";

// Places a group's buttons in rows of columns under its label.
void PlaceButtons(QFrame& frame, int columns)
{
    // The cast relies on Group having given the frame a grid layout.
    auto* layout = static_cast<QGridLayout*>(frame.layout());
    std::vector<QWidget*> buttons;
    QWidget* label = nullptr;
    // takeAt hands over the layout item but leaves the widget alive in its frame, so the item is
    // deleted here and the widget is placed again below. Emptying the grid first lets the same
    // buttons move to another number of columns.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (qobject_cast<QPushButton*>(item->widget()))
            buttons.push_back(item->widget());
        else if (item->widget())
            label = item->widget();
        delete item;
    }
    if (label)
        layout->addWidget(label, 0, 0, 1, columns);
    // Row 0 is the label's, also when there is none. With 3 columns the fourth button (at = 3)
    // goes to row 2, column 0.
    for (int at = 0; at < int(buttons.size()); ++at)
        layout->addWidget(buttons[size_t(at)], 1 + at / columns, at % columns);
}

// A framed group of buttons under a label, in rows of columns as long as the screen holds them.
QFrame* Group(QWidget* parent, const char* label, std::initializer_list<QPushButton*> buttons, int columns)
{
    QFrame* frame = LibraryBand(parent);
    // The wished number of columns stays with the frame, so that ArrangeFrames can return to it
    // after a time in one column.
    frame->setProperty(kColumnsKey, columns);
    auto* layout = new QGridLayout(frame);
    if (label)
        layout->addWidget(Label(label, frame), 0, 0, 1, columns);
    for (QPushButton* button : buttons) {
        button->setParent(frame);
        // The cell does not matter yet: this puts the buttons into the layout in their order, and
        // PlaceButtons then gives them their places.
        layout->addWidget(button);
    }
    PlaceButtons(*frame, columns);
    return frame;
}

// The frames of buttons stand in one row, right-aligned, as many as the window's screen holds
// side by side, the others in rows below in their order (long translations at a large screen
// scale); a group wider than the screen holds puts its buttons one under the other.
void ArrangeFrames(QWidget& area, const std::vector<QFrame*>& frames)
{
    auto* rows = static_cast<QVBoxLayout*>(area.layout());
    const QWidget& window = *area.window();
    const QMargins margins = window.layout() ? window.layout()->contentsMargins() : QMargins();
    // The width left for frames is what the window may have on its screen, less the margins of the
    // window's own layout.
    const int room = widgets::ClientRoom(window).width() - margins.left() - margins.right();
    // A style may report a negative spacing, which would spoil the sum of widths below.
    const int spacing = std::max(0, static_cast<QHBoxLayout*>(rows->itemAt(0)->layout())->spacing());
    // Every frame is taken out of every row first, because an earlier arrangement may have left it
    // in any of them; removeWidget does nothing in a row that does not hold it. The stretch at the
    // front of each row stays.
    for (int r = 0; r < rows->count(); ++r)
        for (QFrame* frame : frames)
            static_cast<QHBoxLayout*>(rows->itemAt(r)->layout())->removeWidget(frame);
    int row = 0;
    int used = 0;
    for (QFrame* frame : frames) {
        PlaceButtons(*frame, frame->property(kColumnsKey).toInt());
        // The layout caches its size hint; without this the width measured next could be that of
        // the former columns.
        frame->layout()->invalidate();
        if (frame->sizeHint().width() > room) {
            PlaceButtons(*frame, 1);
            frame->layout()->invalidate();
        }
        const int width = frame->sizeHint().width();
        // With room 800, spacing 6 and widths 300, 280 and 250, the first two use 586; the third
        // would make 842, so it starts the next row with 250 used. The test for used > 0 keeps a
        // frame wider than the room from leaving an empty row before it, so the rows never
        // outnumber the frames.
        if (used > 0 && used + spacing + width > room) {
            ++row;
            used = 0;
        }
        used += (used > 0 ? spacing : 0) + width;
        static_cast<QHBoxLayout*>(rows->itemAt(row)->layout())->addWidget(frame);
    }
}

} // namespace

UpdaterC::UpdaterC(QWidget* parent) : QDialog(parent)
{
    setObjectName("UpdateDlg");
    widgets::KeepTranslated(*this, "Updater", TableWords());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    QFrame* top = LibraryBand(this);
    (new QVBoxLayout(top))->addWidget(LibraryHeading(top, "Update Dialog", 12));
    layout->addWidget(top);
    QFrame* devices = LibraryBand(this);
    auto* devicesLayout = new QVBoxLayout(devices);
    devicesLayout->addWidget(Label("Devices", devices));
    grid_ = new QTableWidget(0, ColCount, devices);
    grid_->setObjectName("tab");
    grid_->setHorizontalHeaderLabels({"#", "DeviceTyp", "IP", "Typ", "Name", "PresetLib", "Ver", "SpeakerLib", "Ver",
                                      "Firmware", "M", "DevId", "Progress", "UpdatePreset", "UpdateSpeaker",
                                      "UpdateLib"});
    // The column names read the same in every language.
    grid_->setProperty(kHeadersKeptInEnglish, true);
    grid_->verticalHeader()->hide();
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    grid_->setWordWrap(false);
    // The hidden columns are the grid's own memory: rowOf and MarkedRows read the device id from
    // them and MarkOldCB reads the states, so they must be filled although nobody sees them.
    for (int hidden : {ColDevId, ColPresetState, ColSpeakerState, ColFirmwareState})
        grid_->setColumnHidden(hidden, true);
    // The progress column takes the width the others leave.
    grid_->horizontalHeader()->setSectionResizeMode(ColProgress, QHeaderView::Stretch);
    userWidths_ = new widgets::UserColumnWidths(*grid_);
    // A new font sizes every column anew: the user's widths were for the old one.
    widgets::FitWithFont(*grid_, [this] { userWidths_->Reset([this] { fitGrid(); }); });
    // A finished edit of a name arrives here as a change of its item. Cells written by the window
    // itself are passed over while filling_ is set, or they would be taken for renames.
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (!filling_ && item->column() == ColName)
            nameEdited(item->row());
    });
    devicesLayout->addWidget(grid_);
    layout->addWidget(devices, 1);
    layout->addWidget(buildButtons());
    widgets::SetLayoutSize(*this, QSize(876, 632));
}

// Wide enough for any address in the grid's font, at least the usual 80 pixels.
int UpdaterC::ipWidth() const
{
    constexpr int kIpWidth = 80;
    constexpr int kCellPadding = 12;
    return std::max(kIpWidth, grid_->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255")) + kCellPadding);
}

// Rows and columns at the grid's font: the widths are layout units, wider where a title or a
// cell needs it; a device's name shows whole within reason.
void UpdaterC::fitGrid()
{
    constexpr int kRowHeight = 23;
    constexpr int kNameWidth = 70;
    constexpr int kWidestName = 160;
    const double zoom = widgets::LayoutZoom(grid_->font());
    const auto zoomed = [zoom](int width) { return static_cast<int>(std::lround(width * zoom)); };
    widgets::FitRowsToFont(*grid_, kRowHeight);
    // In column order up to the progress column: #, DeviceTyp, IP, Typ, Name, PresetLib, Ver, SpeakerLib,
    // Ver, Firmware, M, DevId (hidden), Progress.
    widgets::SetColumnWidths(*grid_, {zoomed(25), zoomed(70), ipWidth(), zoomed(30), zoomed(70), zoomed(70),
                                      zoomed(30), zoomed(70), zoomed(30), zoomed(120), zoomed(20), 0, zoomed(70)});
    // The fixed widths come first as the base, then the contents are fitted, and the name column
    // is limited last, because fitting could make it as wide as the longest name.
    widgets::FitColumnsToContents(*grid_);
    // At a zoom of 1.5 the name column stays between 105 and 240 pixels: a name that needs 300 is
    // cut to 240.
    grid_->setColumnWidth(ColName, std::clamp(grid_->columnWidth(ColName), zoomed(kNameWidth), zoomed(kWidestName)));
}

QWidget* UpdaterC::buildButtons()
{
    auto* row = new QWidget(this);
    auto* rows = new QVBoxLayout(row);
    rows->setContentsMargins(0, 0, 0, 0);
    // A row for each frame at most; rows left empty take no room.
    constexpr int kFrames = 5;
    // ArrangeFrames opens a new row for each frame at worst, so this count must not be less than
    // the number of frames listed below; it looks up the rows by index without a check.
    for (int r = 0; r < kFrames; ++r) {
        auto* frameRow = new QHBoxLayout();
        // The stretch stands before the frames and pushes them to the right.
        frameRow->addStretch(1);
        rows->addLayout(frameRow);
    }
    QPushButton* library = Button("uplib", "Library", row);
    QPushButton* speaker = Button("upspeaker", "Speaker", row);
    QPushButton* firmware = Button("upfirm", "Firmware", row);
    QPushButton* oldLib = Button("marcpreset", "Mark OldLib", row);
    QPushButton* oldSpk = Button("marcspk", "Mark OldSpk", row);
    QPushButton* oldFw = Button("marcfw", "Mark OldFW", row);
    QPushButton* all = Button("all", "Mark", row);
    QPushButton* none = Button("none", "Unmark", row);
    QPushButton* selected = Button("marcsel", "Mark selected", row);
    QPushButton* unselected = Button("unmarcsel", "Unmark selected", row);
    QPushButton* close = Button("close", "Close", row);
    // The last frame holds the way out.
    QFrame* closing = Group(row, nullptr, {close}, 1);
    // The empty label row takes the spare height, so that Close stands at the bottom of its frame.
    static_cast<QGridLayout*>(closing->layout())->setRowStretch(0, 1);
    // The order here is the order on screen, left to right and then down.
    const std::vector<QFrame*> frames{Group(row, "Update", {library, speaker, firmware}, 3),
                                      Group(row, nullptr, {oldLib, oldSpk, oldFw}, 3),
                                      Group(row, "All", {all, none}, 1), Group(row, "Selected", {selected, unselected}, 1),
                                      closing};
    widgets::FitWithFont(*row, [row, frames] { ArrangeFrames(*row, frames); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // A button whose action the owner has not set does nothing.
    connect(library, &QPushButton::clicked, this, [this] { if (actions_.updateLibrary) actions_.updateLibrary(0); });
    connect(speaker, &QPushButton::clicked, this, [this] { if (actions_.updateLibrary) actions_.updateLibrary(1); });
    connect(firmware, &QPushButton::clicked, this, [this] { if (actions_.updateFirmware) actions_.updateFirmware(); });
    connect(oldLib, &QPushButton::clicked, this, [this] { MarkOldCB(0); });
    connect(oldSpk, &QPushButton::clicked, this, [this] { MarkOldCB(1); });
    connect(oldFw, &QPushButton::clicked, this, [this] { MarkOldCB(2); });
    connect(all, &QPushButton::clicked, this, [this] { MarkAllCB(true); });
    connect(none, &QPushButton::clicked, this, [this] { MarkAllCB(false); });
    connect(selected, &QPushButton::clicked, this, [this] { MarkSelectedCB(true); });
    connect(unselected, &QPushButton::clicked, this, [this] { MarkSelectedCB(false); });
    return row;
}

void UpdaterC::setCell(int row, int column, const QString& text, int state)
{
    auto* item = new QTableWidgetItem(text);
    // Only the device's name may be edited in the grid.
    if (column != ColName)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    if (state == kStateCurrent || state == kStateOld) {
        item->setBackground(state == kStateCurrent ? kGreen : kRed);
        // Black text stays readable on both colours, also where the palette's text is light.
        item->setForeground(Qt::black);
    }
    // The table owns the item and deletes the one that was in the cell before.
    grid_->setItem(row, column, item);
}

void UpdaterC::Fill(const std::vector<libraries::UpdaterRow>& rows)
{
    // Must be set before the first cell is written and cleared after the last one.
    filling_ = true;
    // rows_ has the same order as the grid: nameEdited uses the grid's row as an index into it, so
    // sorting the grid alone would break that.
    rows_ = rows;
    grid_->clearContents();
    grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const libraries::UpdaterRow& row = rows[size_t(r)];
        const auto text = [](const std::string& s) { return QString::fromStdString(s); };
        setCell(r, ColIndex, QString::number(row.index));
        setCell(r, ColType, text(row.typeName));
        setCell(r, ColIp, text(row.ip));
        setCell(r, ColTypeId, QString::number(row.type));
        setCell(r, ColName, text(row.userName));
        setRecordCells(r, row);
        // Made by hand and not with setCell, because the cell needs a check box and no editing.
        // Each Fill starts the rows unmarked, so earlier marks are lost; ShowRecord is the way to
        // refresh a row without that.
        auto* mark = new QTableWidgetItem();
        mark->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        mark->setCheckState(Qt::Unchecked);
        grid_->setItem(r, ColMark, mark);
        setCell(r, ColDevId, QString::number(row.devid));
        auto* bar = new CProgressCtrl(grid_);
        // A bar starts at 0 of 1 until the run gives it a total.
        bar->Set(0, 1);
        // The table takes over the bar and deletes it when the cell gets another one.
        grid_->setCellWidget(r, ColProgress, bar);
    }
    // A refill keeps the widths the user gave the columns.
    userWidths_->Fit([this] { fitGrid(); });
    filling_ = false;
}

// Shared by Fill and ShowRecord, so a row looks the same whether new or refreshed. A library's
// name and version take the colour of one state, and the hidden state columns get that state as a
// word for MarkOldCB. The caller has to hold filling_.
void UpdaterC::setRecordCells(int r, const libraries::UpdaterRow& row)
{
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    setCell(r, ColPresetLib, text(row.presetLibrary), row.states.preset);
    setCell(r, ColPresetVer, QString::number(row.presetVersion), row.states.preset);
    setCell(r, ColSpeakerLib, text(row.speakerLibrary), row.states.speaker);
    setCell(r, ColSpeakerVer, QString::number(row.speakerVersion), row.states.speaker);
    setCell(r, ColFirmware, text(row.firmware), row.states.firmware);
    setCell(r, ColPresetState, libraries::StateText(row.states.preset));
    setCell(r, ColSpeakerState, libraries::StateText(row.states.speaker));
    setCell(r, ColFirmwareState, libraries::StateText(row.states.firmware));
}

void UpdaterC::ShowRecord(const libraries::UpdaterRow& row)
{
    const int r = rowOf(row.devid);
    // A device without a row in the grid is ignored; ShowRecord adds none.
    if (r < 0)
        return;
    filling_ = true;
    setRecordCells(r, row);
    filling_ = false;
    const auto kept = std::find_if(rows_.begin(), rows_.end(), [&row](const auto& k) { return k.devid == row.devid; });
    if (kept != rows_.end()) {
        // Saved before the whole record is overwritten. Were the new record's name kept,
        // nameEdited would compare an edit with a name the grid does not show, and would put back
        // the wrong one after a refusal.
        const std::string name = kept->userName; // as the grid shows it
        *kept = row;
        kept->userName = name;
    }
}

void UpdaterC::MarkAllCB(bool mark)
{
    // Relies on Fill having put a mark item into each row, since item() returns null for an empty
    // cell.
    for (int r = 0; r < grid_->rowCount(); ++r)
        grid_->item(r, ColMark)->setCheckState(mark ? Qt::Checked : Qt::Unchecked);
}

void UpdaterC::MarkSelectedCB(bool mark)
{
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, ColIndex)->isSelected())
            grid_->item(r, ColMark)->setCheckState(mark ? Qt::Checked : Qt::Unchecked);
}

void UpdaterC::MarkOldCB(int kind)
{
    // Kind 0 is the preset library, 1 the speaker library, and any other value the firmware.
    const int column = kind == 0 ? ColPresetState : kind == 1 ? ColSpeakerState : ColFirmwareState;
    // Each row's mark is set or cleared, so marks do not add up: "Mark OldLib" followed by "Mark
    // OldFW" leaves just the rows with old firmware marked. The comparison needs the exact word
    // that StateText gives.
    for (int r = 0; r < grid_->rowCount(); ++r)
        grid_->item(r, ColMark)->setCheckState(grid_->item(r, column)->text() == "UPDATE" ? Qt::Checked : Qt::Unchecked);
}

std::vector<std::pair<int, std::string>> UpdaterC::MarkedRows() const
{
    std::vector<std::pair<int, std::string>> marked;
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, ColMark)->checkState() == Qt::Checked)
            marked.emplace_back(grid_->item(r, ColDevId)->text().toInt(), grid_->item(r, ColType)->text().toStdString());
    return marked;
}

int UpdaterC::rowOf(int devid) const
{
    // A row counts when its bar is there as well, so that ProgressOf gets a widget for each row
    // found here.
    for (int r = 0; r < grid_->rowCount(); ++r)
        if (grid_->item(r, ColDevId)->text().toInt() == devid && grid_->cellWidget(r, ColProgress))
            return r;
    return -1;
}

const libraries::UpdaterRow* UpdaterC::RowOf(int devid) const
{
    const auto found = std::find_if(rows_.begin(), rows_.end(), [devid](const auto& row) { return row.devid == devid; });
    // Points into rows_, so it is good until the next Fill; callers should copy what they need.
    return found == rows_.end() ? nullptr : &*found;
}

CProgressCtrl* UpdaterC::ProgressOf(int devid) const
{
    const int row = rowOf(devid);
    // The cast holds because Fill puts nothing but a CProgressCtrl into this column.
    return row < 0 ? nullptr : static_cast<CProgressCtrl*>(grid_->cellWidget(row, ColProgress));
}

void UpdaterC::SetProgress(int devid, int code, int total)
{
    CProgressCtrl* bar = ProgressOf(devid);
    if (!bar || code < 0)
        return;
    // A run of ten steps sends code 10 (0 of 10), then code 1 for each step (1 of 10, 2 of 10),
    // and code 0 at the end (10 of 10). Since 0 and 1 have their own meaning, a new total starts
    // at 2, and total is not used with it.
    const int shownTotal = total != 0 ? total : bar->GetTotal();
    if (code == 0)
        bar->Set(shownTotal, shownTotal);
    else if (code == 1)
        bar->Set(bar->GetActual() + 1, shownTotal);
    else
        bar->Set(0, code);
}

void UpdaterC::SetProgressText(int devid, const QString& text, const QColor& colour)
{
    CProgressCtrl* bar = ProgressOf(devid);
    if (!bar)
        return;
    bar->SetText(text);
    bar->SetTextColor(colour);
    // A new text counts as a step, so a caller that sends a text should not send code 1 for the
    // same step.
    bar->Set(bar->GetActual() + 1, bar->GetTotal());
}

void UpdaterC::nameEdited(int row)
{
    // An item can change while rows_ has no entry for its row; there is no name to compare with
    // then.
    if (row < 0 || row >= int(rows_.size()))
        return;
    libraries::UpdaterRow& shown = rows_[size_t(row)];
    const std::string name = grid_->item(row, ColName)->text().toStdString();
    // Closing the editor without a change must not rename the device.
    if (name == shown.userName)
        return;
    // rows_ takes the new name after the owner has accepted it. Without a rename action the edit
    // counts as refused.
    if (actions_.rename && actions_.rename(shown.devid, name)) {
        shown.userName = name;
        return;
    }
    if (actions_.message)
        actions_.message(T("Please Check Filename"));
    // Putting the old name back changes the item again; the flag keeps that from coming back here
    // as another rename.
    filling_ = true;
    grid_->item(row, ColName)->setText(QString::fromStdString(shown.userName));
    filling_ = false;
}

} // namespace app
