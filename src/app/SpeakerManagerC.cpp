/*
 * Runs a dialog that shows which speaker each output channel of one device uses and lets the user
 * store a channel's parameters as a library speaker. Fill finds the device by its id, copies its
 * speaker list, assignments and change marks into rows_, and builds both grids from that; from
 * then on rows_ holds the state and the widgets mirror it. Storing checks the choice in rows_,
 * then asks the device, whose answer arrives through a callback. storing_ and generation_ tie that
 * answer to the content it was asked for. SpeakerManagerClose undoes a fill and has to run before
 * the next one.
 */
#include "app/SpeakerManagerC.h"

#include "app/DialogFrame.h"
#include "app/TitledPrompts.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "widgets/ColumnWidths.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace app {

namespace {

constexpr int kWidth = 1040;
constexpr int kHeight = 476;
constexpr int kHelpWidth = 656;
constexpr int kHelpHeight = 372;
constexpr int kNameLength = 16;

struct ColumnInfo {
    const char* title;
    int width;
    bool hidden;
};
// The position in this array is the column number, so the order must agree with the column
// constants used for the cells, such as SetSpeaker and Store. Hidden columns get their cells and
// widgets like the others; they are just not shown.
constexpr ColumnInfo kOutputColumns[] = {{"Channel", 45, false},      {"Ch.Name", 80, false},  {"Act.Spk", 140, false},
                                         {"Set Speaker", 140, false}, {"Load", 100, true},     {"Set Name", 110, false},
                                         {"Store", 100, false},       {"Counter Value", 65, true}, {"Export", 100, false},
                                         {"Import", 100, true}};

// The plain colour comes from the caller, so that unmarked rows keep the text colour of the
// current palette.
QColor ColourOf(shell::SpeakerRowColour colour, const QColor& plain)
{
    switch (colour) {
    case shell::SpeakerRowColour::Changed: return {0, 0, 128};
    case shell::SpeakerRowColour::UsesStoredSlot: return {128, 0, 0};
    case shell::SpeakerRowColour::Loaded: return {0, 128, 0};
    case shell::SpeakerRowColour::Plain: break;
    }
    return plain;
}

QTableWidgetItem* ReadOnly(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

QLineEdit* InfoField(QWidget* parent, const char* name)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

// Words for a result other than 1, which storeEnded treats as success. Codes without a text of
// their own are shown negated: -5 reads as "error 5".
QString StoreOutcomeText(int result)
{
    if (result == 0)
        return T("This device does not store speakers.");
    if (result == -2)
        return T("The device did not answer: the speaker was not stored.");
    if (result == -3)
        return T("The device is not connected: the speaker was not stored.");
    return T("The device refused to store the speaker (error %1).").arg(-result);
}

} // namespace

SpeakerManagerC::SpeakerManagerC(QWidget* parent, FindHandler find, TitledPrompts& prompts)
    : QDialog(parent), find_(std::move(find)), prompts_(prompts)
{
    SetUpDialog(*this, "SpeakerManager", "Speaker Manager", kWidth, kHeight);
    build();
}

// Creates the parts that stay for the dialog's lifetime. The grids remain without rows and columns
// until Fill, and the Help button does nothing until buildHelp has run.
void SpeakerManagerC::build()
{
    auto* layout = new QVBoxLayout(this);
    auto* info = new QFormLayout();
    infoType_ = InfoField(this, "Info_Type");
    infoName_ = InfoField(this, "Info_Name");
    infoIp_ = InfoField(this, "Info_IP");
    info->addRow(Kept(new QLabel(this), "Device Type:"), infoType_);
    info->addRow(Kept(new QLabel(this), "Device Name:"), infoName_);
    info->addRow(Kept(new QLabel(this), "Device IP:"), infoIp_);
    layout->addLayout(info);

    auto* grids = new QHBoxLayout();
    outputGrid_ = new QTableWidget(this);
    outputGrid_->setObjectName("OutputGrid");
    speakerGrid_ = new QTableWidget(this);
    speakerGrid_->setObjectName("SpeakerGrid");
    grids->addWidget(outputGrid_, 3);
    grids->addWidget(speakerGrid_, 1);
    layout->addLayout(grids, 1);

    auto* buttons = new QHBoxLayout();
    auto* helpButton = Kept(new QPushButton(this), "Help");
    helpButton->setObjectName("help");
    auto* close = Kept(new QPushButton(this), "Close");
    close->setObjectName("close");
    buttons->addWidget(helpButton);
    buttons->addStretch();
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (help_)
            help_->exec();
    });
    // reject is overridden below, so this button, the Escape key and the window's close box all
    // end in the same clean-up.
    connect(close, &QPushButton::clicked, this, &SpeakerManagerC::reject);
}

// Built at the first successful Fill and then kept: the dialog is the parent and deletes it.
void SpeakerManagerC::buildHelp()
{
    if (help_)
        return;
    help_ = new QDialog(this);
    SetUpDialog(*help_, "SpeakerManagerHelp", "Speaker Manager Help", kHelpWidth, kHelpHeight);
    auto* layout = new QGridLayout(help_);
    layout->addWidget(BoldLabel("Tips", help_), 0, 0, 1, 2);
    layout->addWidget(Kept(new QLabel(help_), "Channel Color Info:"), 1, 0, 1, 2);
    // These colours repeat two of those in ColourOf; a change there has to be made here too, or
    // the legend no longer matches the grid.
    const std::pair<QColor, const char*> swatches[] = {{QColor(128, 0, 0), ":Speaker assigned to this channel is changed"},
                                                       {QColor(0, 0, 128), ":Parameters on Output Channel are different from Speaker"}};
    // Rows 0 and 1 hold the headings. The two swatches take rows 2 and 3, the three texts 4 to 6,
    // which leaves row 7 for the Close button.
    int row = 2;
    for (const auto& [colour, text] : swatches) {
        auto* swatch = new QLabel(help_);
        swatch->setFixedSize(16, 16);
        swatch->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
        layout->addWidget(swatch, row, 0);
        layout->addWidget(Kept(new QLabel(help_), text), row++, 1);
    }
    const std::pair<const char*, const char*> texts[] = {
        {"Export Speaker:", "Saves parameters of Channel to Speaker file."},
        {"Store Speaker:", "Select a speaker from \"Set Speaker\", Set a Name and press \"Store\"."},
        {"Act. Spk:", "Shows the current speakers assigned on the Output Channels."}};
    for (const auto& [heading, text] : texts) {
        auto* lines = new QVBoxLayout();
        lines->setSpacing(0);
        lines->addWidget(Kept(new QLabel(help_), heading));
        lines->addWidget(Kept(new QLabel(help_), text));
        layout->addLayout(lines, row++, 0, 1, 2);
    }
    auto* close = Kept(new QPushButton(help_), "Close");
    close->setObjectName("closeHelp");
    layout->addWidget(close, row, 1, Qt::AlignRight);
    connect(close, &QPushButton::clicked, help_, &QDialog::accept);
}

// The device is looked up by id at each use and no pointer is kept, so callers must expect null:
// before a fill, after a close, or when the id is no longer found.
device::CDeviceHandler* SpeakerManagerC::handler() const { return filled_ && find_ ? find_(devid_) : nullptr; }

// Null when the row does not exist or the cell holds no such widget; the same goes for the two
// getters below.
QComboBox* SpeakerManagerC::SetSpeakerList(int row) const
{
    return qobject_cast<QComboBox*>(outputGrid_->cellWidget(row, SetSpeaker));
}

QComboBox* SpeakerManagerC::ActualSpeakerList(int row) const
{
    return qobject_cast<QComboBox*>(outputGrid_->cellWidget(row, ActualSpeaker));
}

QLineEdit* SpeakerManagerC::SetNameField(int row) const
{
    return qobject_cast<QLineEdit*>(outputGrid_->cellWidget(row, SetName));
}

// Modal: returns after the dialog has closed, or at once when the device is not found.
void SpeakerManagerC::SpeakerManagerFill(int devid, int channel)
{
    if (Fill(devid, channel))
        exec();
}

// Loads one device into the dialog without showing it. When the device is missing it returns false
// before touching anything, so an earlier content stays as it was.
bool SpeakerManagerC::Fill(int devid, int channel)
{
    device::CDeviceHandler* device = find_ ? find_(devid) : nullptr;
    if (!device) {
        SV_LOG(base::LogNote, "Sonvard3::SpeakerManagerFill: Device not found. devid=", devid);
        return false;
    }
    // Has to come before devid_ is set, because closing resets it to -1. It also empties the
    // grids, on which addRow relies.
    if (filled_)
        SpeakerManagerClose();
    devid_ = devid;
    // A new number for the new content: an answer to a store begun earlier no longer matches it.
    ++generation_;
    std::vector<shell::SpeakerSlot> speakerSlots;
    for (const auto& [number, name] : device->GetSpeakerList())
        speakerSlots.push_back({number, name});
    std::vector<int> marks;
    const int outputs = device->GetOutputCount();
    for (int c = 0; c < outputs; ++c)
        marks.push_back(device->GetSpeakerChanges(c));
    // Must precede the grid building: addRow reads the marks from these rows, and the drop lists
    // take their entries from these slots.
    rows_.Fill(outputs, device->GetPresetCount(), std::move(speakerSlots), device->GetChannelSpeakers(), marks);

    buildHelp();
    const device::DeviceInfo info = device->GetDeviceInfo();
    infoType_->setText(QString::fromStdString(info.DevName));
    infoName_->setText(QString::fromStdString(info.UserName));
    infoIp_->setText(QString::fromStdString(info.Con.IpToString()));
    setUpGrids();
    for (int c = 0; c < outputs; ++c)
        addRow(c);
    // Set before MarkChangedChannels, since handler() returns null while the dialog counts as
    // unfilled and the marks would not be read from the device.
    filled_ = true;
    FillSpeakerGrid();
    FillActualSpeakers();
    MarkChangedChannels();
    fitGrids();
    // A channel outside the range selects no row: with 8 outputs 0 to 7 are accepted, and -1 opens
    // the dialog without a preselection.
    if (channel >= 0 && channel < outputs) {
        outputGrid_->setCurrentCell(channel, Channel);
        const int slot = rows_.SlotOf(device->GetSelectedSpeaker(channel));
        if (slot >= 0) {
            SetSpeakerList(channel)->setCurrentIndex(slot);
            // Setting the index in code does not emit activated, so the choice is passed on by
            // hand; otherwise rows_ and the name field would not learn of it.
            SpeakerSetChosen(channel);
        }
    }
    return true;
}

void SpeakerManagerC::setUpGrids()
{
    // The columns must exist before widths and hidden flags are set, and SpeakerManagerClose
    // leaves the count at 0.
    outputGrid_->setColumnCount(int(std::size(kOutputColumns)));
    std::vector<std::string_view> titles;
    for (const ColumnInfo& column : kOutputColumns)
        titles.push_back(column.title);
    widgets::KeepTranslatedHeaders(*outputGrid_, titles, TableWords());
    for (int column = 0; column < int(std::size(kOutputColumns)); ++column) {
        outputGrid_->setColumnWidth(column, kOutputColumns[column].width);
        outputGrid_->setColumnHidden(column, kOutputColumns[column].hidden);
    }
    outputGrid_->verticalHeader()->hide();
    outputGrid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    outputGrid_->setSelectionMode(QAbstractItemView::SingleSelection);
    speakerGrid_->setColumnCount(2);
    widgets::KeepTranslatedHeaders(*speakerGrid_, {"#", "Speakers"}, TableWords());
    speakerGrid_->setColumnWidth(0, 45);
    speakerGrid_->setColumnWidth(1, 150);
    speakerGrid_->verticalHeader()->hide();
    speakerGrid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

// The widths of the layout are for a small font: at a larger one no title, name or control of a
// cell is cut, and a row is as high as its controls.
void SpeakerManagerC::fitGrids()
{
    for (QTableWidget* grid : {outputGrid_, speakerGrid_}) {
        widgets::FitColumnsToContents(*grid);
        grid->resizeRowsToContents();
    }
}

// Makes a button and places it in its cell, which hands it to the grid. The object name uses the
// untranslated text and the zero-based channel, for example "Store3", so it stays the same in
// every language.
QPushButton* SpeakerManagerC::rowButton(int channel, int column, const char* text, const char* tip)
{
    auto* button = new QPushButton(T(text), outputGrid_);
    button->setObjectName(QStringLiteral("%1%2").arg(text).arg(channel));
    if (tip)
        button->setToolTip(T(tip));
    outputGrid_->setCellWidget(channel, column, button);
    return button;
}

// Row and channel are the same number, because Fill adds the channels in order from 0 to an empty
// grid; the other methods index by channel and depend on this. The user sees numbers from 1:
// channel 0 reads "1" and "CH Name1".
void SpeakerManagerC::addRow(int channel)
{
    const int row = outputGrid_->rowCount();
    outputGrid_->insertRow(row);
    outputGrid_->setItem(row, Channel, ReadOnly(QString::number(channel + 1)));
    outputGrid_->setItem(row, ChannelName, ReadOnly(QStringLiteral("CH Name%1").arg(channel + 1)));
    outputGrid_->setItem(row, CounterValue, ReadOnly(QString::number(rows_.Rows()[size_t(channel)].mark)));
    auto* actual = new QComboBox(outputGrid_);
    FillSpeakerDropList(*actual);
    // Disabled because it only displays the assignment; it is changed from code.
    actual->setEnabled(false);
    outputGrid_->setCellWidget(row, ActualSpeaker, actual);
    auto* chosen = new QComboBox(outputGrid_);
    FillSpeakerDropList(*chosen);
    // A filled combo box selects its first entry by itself; -1 makes the row start without a
    // choice.
    chosen->setCurrentIndex(-1);
    outputGrid_->setCellWidget(row, SetSpeaker, chosen);
    // activated fires for the user's choices alone, and also when the same entry is picked again.
    connect(chosen, &QComboBox::activated, this, [this, channel] { SpeakerSetChosen(channel); });
    auto* name = new QLineEdit(outputGrid_);
    name->setMaxLength(kNameLength); // the device keeps 16 characters of a name
    outputGrid_->setCellWidget(row, SetName, name);
    // textEdited, unlike textChanged, stays silent when SpeakerSetChosen calls setText, so just
    // typed names are written back to rows_ from here.
    connect(name, &QLineEdit::textEdited, this, [this, channel](const QString& text) {
        rows_.SetName(channel, text.toStdString());
    });
    connect(rowButton(channel, Load, "Load", nullptr), &QPushButton::clicked, this, [this, channel] { SpeakerLoad(channel); });
    connect(rowButton(channel, Store, "Store", "Store Channel Output Parameters to Speaker Library"), &QPushButton::clicked,
            this, [this, channel] { SpeakerStore(channel); });
    connect(rowButton(channel, Export, "Export", "Export Channel Output Parameters to File"), &QPushButton::clicked, this,
            [this, channel] { SpeakerExport(channel); });
    connect(rowButton(channel, Import, "Import", "Import Channel Output Parameters from File"), &QPushButton::clicked, this,
            [this, channel] { SpeakerImport(channel); });
}

void SpeakerManagerC::FillSpeakerDropList(QComboBox& list) const
{
    list.clear();
    // Entries are added in slot order, so the index of an entry equals its slot; setCurrentIndex
    // and setItemText are called with slots elsewhere. The slot is also kept as item data for
    // SpeakerSetChosen.
    for (int slot = 0; slot < int(rows_.Slots().size()); ++slot)
        list.addItem(QString::fromStdString(rows_.EntryText(slot)), slot);
}

void SpeakerManagerC::FillSpeakerGrid()
{
    speakerGrid_->setRowCount(int(rows_.Slots().size()));
    for (int slot = 0; slot < int(rows_.Slots().size()); ++slot) {
        speakerGrid_->setItem(slot, 0, ReadOnly(QString::number(slot + 1)));
        speakerGrid_->setItem(slot, 1, ReadOnly(QString::fromStdString(rows_.EntryText(slot))));
    }
}

void SpeakerManagerC::FillActualSpeakers()
{
    for (const shell::SpeakerChannelRow& row : rows_.Rows())
        ActualSpeakerList(row.channel)->setCurrentIndex(row.actualSlot);
}

// Reads the change marks from the device and lets rows_ work on them. If the device is gone, the
// marks already in rows_ are shown again.
void SpeakerManagerC::MarkChangedChannels()
{
    if (device::CDeviceHandler* device = handler()) {
        std::vector<int> marks;
        for (const shell::SpeakerChannelRow& row : rows_.Rows())
            marks.push_back(device->GetSpeakerChanges(row.channel));
        rows_.MarkChangedChannels(marks);
    }
    for (const shell::SpeakerChannelRow& row : rows_.Rows())
        outputGrid_->item(row.channel, CounterValue)->setText(QString::number(row.mark));
    showColours();
}

void SpeakerManagerC::MarkChannelsUsingSlot() { showColours(); }

void SpeakerManagerC::showColours()
{
    const QColor plain = palette().color(QPalette::Text);
    for (const shell::SpeakerChannelRow& row : rows_.Rows()) {
        const QColor colour = ColourOf(row.colour, plain);
        // Just these three columns hold table items; the others hold widgets, for which item()
        // would return null.
        for (int column : {Channel, ChannelName, CounterValue})
            outputGrid_->item(row.channel, column)->setForeground(colour);
    }
}

// Records the choice, then shows the name that rows_ holds for the row after it, replacing what
// stood in the field. A list without a current entry has no valid data and counts as -1, no
// choice.
void SpeakerManagerC::SpeakerSetChosen(int row)
{
    QComboBox* chosen = SetSpeakerList(row);
    if (!chosen)
        return;
    rows_.Choose(row, chosen->currentData().isValid() ? chosen->currentData().toInt() : -1);
    SetNameField(row)->setText(QString::fromStdString(rows_.Rows()[size_t(row)].setName));
}

// Checks the choice, asks before replacing a speaker, and starts the store; the outcome arrives in
// storeEnded. Leaving at a message or by Cancel changes nothing but the name held in rows_.
void SpeakerManagerC::SpeakerStore(int row)
{
    const QString title = T("Store Speaker");
    // Takes the name from the field itself, so that the check judges exactly what the user sees.
    rows_.SetName(row, SetNameField(row)->text().toStdString());
    switch (rows_.CheckStore(row)) {
    case shell::StoreCheck::NoChoice:
        prompts_.Inform(this, title, T("Select a Speaker from Dropdown List (Set Speaker)"));
        return;
    case shell::StoreCheck::EmptyName:
        prompts_.Inform(this, title, T("Empty Name not allowed"));
        return;
    case shell::StoreCheck::ReplacesSpeaker:
        if (!prompts_.AskOkCancel(this, title, T("Warning: This will Replace Existing Speaker.")))
            return;
        break;
    case shell::StoreCheck::Ready:
        break;
    }
    // Looked up after the questions, as the device may have gone while a prompt was open. One
    // store runs at a time, for all channels together.
    device::CDeviceHandler* device = handler();
    if (!device || IsStoring())
        return;
    const shell::SpeakerChannelRow& chosen = rows_.Rows()[size_t(row)];
    // Marked as running before the request goes out, so that an answer that came at once would
    // find the state it has to reset.
    storing_ = row;
    setStoreButtonsEnabled(false);
    // The answer may come late. self turns null if the dialog has been deleted; the generation
    // tells whether it still shows the same content. A store begun at generation 5 is dropped
    // after a close (6) and a new fill (7), even if the same device is shown again.
    QPointer<SpeakerManagerC> self(this);
    const int generation = generation_;
    device->StoreChannelSpeakerThen(row, rows_.NumberOf(chosen.chosenSlot), chosen.setName,
                                    [self, generation, row](int result) {
                                        if (self && self->generation_ == generation)
                                            self->storeEnded(row, result);
                                    });
}

// Frees the buttons whatever the outcome, then updates the lists or tells the user why it failed.
// StoreFinished is emitted in both cases, on failure after the message.
void SpeakerManagerC::storeEnded(int channel, int result)
{
    storing_ = -1;
    setStoreButtonsEnabled(true);
    if (result == 1) {
        // rows_ is updated first, since the entry text and the colours below are read from it.
        rows_.Stored(channel);
        const int slot = rows_.Rows()[size_t(channel)].chosenSlot;
        const QString entry = QString::fromStdString(rows_.EntryText(slot));
        // The slot appears in both lists of every row. Replacing its text in place keeps the rows'
        // current selections, which clearing and refilling the lists would lose.
        for (const shell::SpeakerChannelRow& row : rows_.Rows()) {
            SetSpeakerList(row.channel)->setItemText(slot, entry);
            ActualSpeakerList(row.channel)->setItemText(slot, entry);
        }
        speakerGrid_->item(slot, 1)->setText(entry);
        MarkChannelsUsingSlot();
    } else {
        SV_LOG(base::LogWarning, "Sonvard3::SpeakerStore: the speaker of channel ", channel, " was not stored devid=",
               devid_, " result=", result);
        prompts_.Inform(this, T("Store Speaker"), StoreOutcomeText(result));
    }
    emit StoreFinished(channel, result);
}

void SpeakerManagerC::setStoreButtonsEnabled(bool on)
{
    for (int row = 0; row < outputGrid_->rowCount(); ++row)
        if (QWidget* button = outputGrid_->cellWidget(row, Store))
            button->setEnabled(on);
}

void SpeakerManagerC::SpeakerExport(int row)
{
    if (device::CDeviceHandler* device = handler())
        device->StoreSpeakerToDiskDlg(row);
}

void SpeakerManagerC::SpeakerImport(int)
{
    if (device::CDeviceHandler* device = handler())
        device->LoadSpeakerFromDiskDlg();
    // Reads the marks again after the import call, so that counters and colours follow the
    // device's present state.
    MarkChangedChannels();
}

// A missing choice or an empty slot ends in a message and leaves the row as it is. Otherwise rows_
// records the load first, and the actual speaker and the colours are then shown from it.
void SpeakerManagerC::SpeakerLoad(int row)
{
    const QString title = T("Load Speaker");
    switch (rows_.CheckLoad(row)) {
    case shell::LoadCheck::NoChoice:
        prompts_.Inform(this, title, T("Select a Speaker from Dropdown List (Set Speaker)"));
        return;
    case shell::LoadCheck::EmptySlot:
        prompts_.Inform(this, title, T("Empty Speaker Slot. Select another Speaker from Dropdown List!"));
        return;
    case shell::LoadCheck::Ready:
        break;
    }
    rows_.Loaded(row);
    ActualSpeakerList(row)->setCurrentIndex(rows_.Rows()[size_t(row)].actualSlot);
    showColours();
}

// Ends the modal loop and empties the dialog, but keeps the object for the next Fill. Calling it
// again without a fill in between does nothing.
void SpeakerManagerC::SpeakerManagerClose()
{
    if (!filled_)
        return;
    done(QDialog::Rejected);
    filled_ = false;
    storing_ = -1;
    // Makes the callback of a store still under way ignore its answer: the row widgets that
    // storeEnded would touch are removed below.
    ++generation_;
    outputGrid_->clear();
    // clear() removes items and headers but not the rows; setting the count to 0 also deletes the
    // cell widgets and lets the next addRow start at row 0.
    outputGrid_->setRowCount(0);
    outputGrid_->setColumnCount(0);
    speakerGrid_->clear();
    speakerGrid_->setRowCount(0);
    speakerGrid_->setColumnCount(0);
    devid_ = -1;
}

// SpeakerManagerClose ends the dialog through done(), not through reject(), so this does not call
// itself. An unfilled dialog has nothing to clear and takes the base class's way.
void SpeakerManagerC::reject()
{
    if (filled_)
        SpeakerManagerClose();
    else
        QDialog::reject();
}

} // namespace app
