/*
 * Shows a dialog with two tabs, one for preset libraries and one for speaker libraries, built by
 * the same code with the kind as index into pages_ and as selector of the model's page. Buttons
 * and file drops end in an action method that asks for a path where it needs one, hands the work
 * to the model page and, where slots may have changed, calls refreshPage to rebuild the slot table
 * from the model. Slot names and comments go to the model as they are edited, while title, version
 * and library comment wait in their fields until takeHead collects them for a store. Loading and
 * storing a library do nothing while the page has no device types, which InitLibrary brings in.
 */
#include "app/LibraryDialogC.h"

#include "app/LibraryPrompts.h"
#include "app/LibraryWidgets.h"
#include "app/ProportionalTable.h"
#include "app/Prompter.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "widgets/ColumnWidths.h"
#include "widgets/LayoutSize.h"
#include "widgets/ScaledFileDialog.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFileDialog>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace app {

namespace {

using libraries::LibraryFileKind;

// The two kinds double as indices into pages_, and as the order in which the constructor adds the
// tabs, so they have to stay 0 and 1.
constexpr int kPreset = 0;
constexpr int kSpeaker = 1;
// Colours for the status hook with red in the lowest byte: 0x0000FF is full red here, where Qt's
// own QRgb order would read the same number as blue.
constexpr int kRed = 0x0000FF;
constexpr int kGreen = 0x00C000;
constexpr int kStatusMs = 5000;
// Sizes in layout units: they grow with the standard font.
constexpr QSize kLayoutSize{768, 556};
constexpr int kSlotRowHeight = 40;
constexpr int kCommentHeight = 44;
constexpr int kDeviceListWidth = 236;
constexpr int kDeviceListLeastHeight = 92;
constexpr int kDeviceRowsShown = 5;   // whole rows of the device list in view
constexpr int kDeviceRowPadding = 6;  // pixels of a device row above its text's height

// Turns layout units into pixels for the widget's present font, rounded to the nearest: 44 units
// at a zoom of 1.25 give 55 pixels. The result holds for that font alone, so sizes made with it
// are set from FitWithFont callbacks.
int Zoomed(int layoutPixels, const QWidget& widget)
{
    return static_cast<int>(std::lround(layoutPixels * widgets::LayoutZoom(widget.font())));
}

// The device list: compact rows, high enough to show several of them whole under its header.
void SizeDeviceList(QTableWidget& list)
{
    // Row height follows the font: a text height of 16 gives rows of 22 pixels. The minimum is set
    // to the same value, as the header's own minimum might otherwise keep the rows taller.
    const int row = list.fontMetrics().height() + kDeviceRowPadding;
    list.verticalHeader()->setMinimumSectionSize(row);
    list.verticalHeader()->setDefaultSectionSize(row);
    // Header, five rows and the frame above and below. With rows of 22, a header of 24 and a frame
    // of 1 this is 24 + 110 + 2 = 136, which wins over the least height of 92 at zoom 1; a small
    // font falls back to the least height.
    const int height = list.horizontalHeader()->sizeHint().height() + kDeviceRowsShown * row + 2 * list.frameWidth();
    list.setFixedSize(Zoomed(kDeviceListWidth, list), std::max(Zoomed(kDeviceListLeastHeight, list), height));
}

// The slot list: files dropped on it go, one per row, from the row before which they land.
class SlotTable final : public ProportionalTable {
public:
    using DropFiles = std::function<void(int row, const std::vector<std::string>& paths)>;

    // The callback runs inside the drop event and gets at least one path. It is called without a
    // check, so it must not be empty.
    SlotTable(QWidget* parent, DropFiles drop) : ProportionalTable(parent), drop_(std::move(drop))
    {
        setAcceptDrops(true);
        // The viewport covers the table's cells and is what the mouse is over during a drag, so it
        // has to accept drops as well.
        viewport()->setAcceptDrops(true);
        setDropIndicatorShown(true);
    }

protected:
    // Any URL is let in at this stage; whether it names a local file is sorted out in dropEvent.
    // The base class is not asked, since its answer depends on the table's own item data.
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    // Move events follow the enter event and are answered anew, so the same test is needed here
    // for the drop to stay allowed.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            event->acceptProposedAction();
    }
    void dropEvent(QDropEvent* event) override
    {
        // Local files are kept in the order they were dropped and other URLs are passed over: a
        // web link between two files leaves two paths. With none left the drop is not accepted and
        // the callback is not called.
        std::vector<std::string> paths;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                paths.push_back(url.toLocalFile().toStdString());
        if (paths.empty())
            return;
        event->acceptProposedAction();
        drop_(RowBefore(event->position().toPoint()), paths);
    }

private:
    DropFiles drop_;
};

// Converts any UTF-8 text of the model for a widget, names and comments as well as paths.
QString Path(const std::string& text) { return QString::fromStdString(text); }

// The name a new library is offered: its words in the language chosen where the title field
// holds them whole, so that a library stored unchanged bears the name shown; else the key.
QString OfferedTitle()
{
    // The length test keeps the title field from cutting a long translation short: words one
    // character over the limit give "libname" instead. The size counts UTF-16 units, as the
    // maximum length of a QLineEdit does.
    constexpr const char* kOffered = "libname";
    const QString words = T(kOffered);
    return words.size() <= libraries::kTitleLength ? words : QString::fromLatin1(kOffered);
}

} // namespace

// The widgets of one tab. The pointers don't own anything: the widgets belong to their Qt parents,
// and pages_ owns just this struct.
struct LibraryDialogC::Page {
    QWidget* widget = nullptr;
    QTableWidget* devices = nullptr;
    QLineEdit* title = nullptr;
    QSpinBox* version = nullptr;
    QLabel* actversion = nullptr;
    QPlainTextEdit* comment = nullptr;
    ProportionalTable* slotList = nullptr;
};

// Later members are made from earlier ones: lastFolder_ from programFolder_, and model_ from
// prompts_, hooks_ and programFolder_. They read the members because the parameters have been
// moved from by then. C++ initialises in the order of declaration in the class, so that order has
// to agree with this list.
LibraryDialogC::LibraryDialogC(QWidget* parent, const Prompter& prompter, std::string programFolder, Hooks hooks)
    : QDialog(parent)
    , hooks_(std::move(hooks))
    , programFolder_(std::move(programFolder))
    , lastFolder_(Path(programFolder_))
    , prompts_(std::make_unique<LibraryPrompts>(this, prompter))
    , model_(std::make_unique<libraries::LibraryDialogModel>(*prompts_, hooks_.form, programFolder_))
{
    setObjectName("LibraryDlg");
    // Remembered so that changeEvent can tell an untouched title from one the user typed.
    offeredTitle_ = OfferedTitle();
    Kept(this, "Edit Library");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("tab");
    layout->addWidget(tabs_);
    // refreshPage reads pages_, which buildPage fills as its last step, so a page has to be built
    // before it is refreshed.
    buildPage(kPreset);
    buildPage(kSpeaker);
    refreshPage(kPreset);
    refreshPage(kSpeaker);
    widgets::SetLayoutSize(*this, kLayoutSize);
}

// Defined here rather than in the header because the unique_ptrs to Page can be destroyed only
// where Page is a complete type.
LibraryDialogC::~LibraryDialogC() = default;

// On a change of language a title that still equals the offer of the old language is replaced by
// the new offer; any other title is the user's or a loaded library's and stays. offeredTitle_ is
// renewed after the loop, as both pages are compared with the old words.
void LibraryDialogC::changeEvent(QEvent* event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    const QString offered = OfferedTitle();
    for (const std::unique_ptr<Page>& widgets : pages_)
        if (widgets->title->text() == offeredTitle_)
            widgets->title->setText(offered);
    offeredTitle_ = offered;
}

// The kind must be kPreset or kSpeaker; it is used as an index without a check.
QTableWidget* LibraryDialogC::SlotList(int kind) const { return pages_[size_t(kind)]->slotList; }
QTableWidget* LibraryDialogC::DeviceList(int kind) const { return pages_[size_t(kind)]->devices; }

// Builds one tab from top to bottom: heading and help, the head with device list and library
// fields, the slot table, two rows of buttons. Both kinds share the layout; presets add two
// buttons below, speakers one more table column. The widgets are filled with model data later, by
// fillDeviceList and refreshPage.
void LibraryDialogC::buildPage(int kind)
{
    const bool presets = kind == kPreset;
    // This local shares its name with the widgets namespace. Calls such as widgets::FitWithFont
    // still find the namespace, since a name before :: is not looked up among variables.
    auto widgets = std::make_unique<Page>();
    widgets->widget = new QWidget(tabs_);
    widgets->widget->setObjectName(presets ? "PresetDlg" : "SpeakerDlg");
    widgets::KeepTranslatedTab(*tabs_, tabs_->addTab(widgets->widget, QString()), presets ? "Preset" : "Speaker",
                               TableWords());
    auto* layout = new QVBoxLayout(widgets->widget);
    layout->addWidget(LibraryHeading(widgets->widget, presets ? "Create Preset Library" : "Create Speaker Library", 12));
    auto* help = new QVBoxLayout();
    help->setSpacing(0);
    help->addWidget(Kept(new QLabel(widgets->widget), presets ? "\"LOAD\"/\"STORE\" Loads and Stores a Preset Library."
                                                             : "\"LOAD\"/\"STORE\" Loads and Stores a Speaker Library."));
    help->addWidget(Kept(new QLabel(widgets->widget),
                         presets ? "\"REBUILD\"reloads all selected presets." : "\"REBUILD\"reloads all selected speakers."));
    layout->addLayout(help);

    auto* head = new QGridLayout();
    head->addWidget(Kept(new QLabel(widgets->widget), "Device"), 0, 0);
    head->addWidget(Kept(new QLabel(widgets->widget), "Library Name"), 0, 1);
    head->addWidget(Kept(new QLabel(widgets->widget), "Version"), 0, 2);
    widgets->devices = new QTableWidget(0, 2, widgets->widget);
    widgets->devices->setObjectName("model");
    widgets::KeepTranslatedHeaders(*widgets->devices, {"key", "model"}, TableWords());
    // Column 0 holds the device type number and stays hidden; the user sees the product name in
    // column 1.
    widgets->devices->setColumnHidden(0, true);
    widgets->devices->horizontalHeader()->setStretchLastSection(true);
    widgets->devices->verticalHeader()->hide();
    widgets->devices->setSelectionBehavior(QAbstractItemView::SelectRows);
    widgets->devices->setSelectionMode(QAbstractItemView::SingleSelection);
    widgets->devices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The callback catches the bare pointer, because the unique_ptr named widgets is moved away at
    // the end of this method and can't be used afterwards.
    widgets::FitWithFont(*widgets->devices, [list = widgets->devices] { SizeDeviceList(*list); });
    // The list spans rows 1 to 4 of the grid. Row 4 holds nothing else and takes up the height by
    // which the list exceeds the fields.
    head->addWidget(widgets->devices, 1, 0, 4, 1);
    widgets->title = new QLineEdit(OfferedTitle(), widgets->widget);
    widgets->title->setObjectName("title");
    widgets->title->setMaxLength(libraries::kTitleLength);
    widgets::KeepTranslatedTip(*widgets->title, "maximum 14 charactes", TableWords());
    head->addWidget(widgets->title, 1, 1);
    auto* versions = new QHBoxLayout();
    widgets->version = new QSpinBox(widgets->widget);
    widgets->version->setObjectName("version");
    widgets->version->setRange(0, libraries::kMaxVersion);
    widgets->actversion = new QLabel(widgets->widget);
    widgets->actversion->setObjectName("actversion");
    versions->addWidget(widgets->version);
    versions->addWidget(widgets->actversion);
    head->addLayout(versions, 1, 2);
    head->addWidget(Kept(new QLabel(widgets->widget), "Comment"), 2, 1);
    widgets->comment = new QPlainTextEdit(widgets->widget);
    widgets->comment->setObjectName("comment");
    widgets::FitWithFont(*widgets->comment,
                         [comment = widgets->comment] { comment->setFixedHeight(Zoomed(kCommentHeight, *comment)); });
    head->addWidget(widgets->comment, 3, 1, 1, 2);
    head->setColumnStretch(1, 1);
    head->setRowStretch(4, 1); // the fields stay together at the top beside the taller device list
    layout->addLayout(head);

    layout->addWidget(Kept(new QLabel(widgets->widget), "Presets"));
    auto* slotTable = new SlotTable(widgets->widget, [this, kind](int row, const std::vector<std::string>& paths) {
        DropFiles(kind, row, paths);
    });
    widgets->slotList = slotTable;
    widgets->slotList->setObjectName("ac");
    const std::vector<std::string_view> columns{"#", "Name", "Path", "", "Comment", "Clear", "Store"};
    // One entry per column, so the length sets the column count: six for presets, seven for
    // speakers. The seventh is where addSlotRow puts the Store button of a single speaker.
    const std::vector<int> widths = presets ? std::vector<int>{2, 4, 8, 2, 8, 2} : std::vector<int>{1, 4, 8, 2, 8, 2, 2};
    widgets->slotList->setColumnCount(int(widths.size()));
    widgets::KeepTranslatedHeaders(*widgets->slotList, columns, TableWords());
    slotTable->SetRelativeWidths(widths);
    slotTable->SetKeepContentVisible(true);
    widgets->slotList->verticalHeader()->hide();
    widgets::FitWithFont(*slotTable, [slotTable] { widgets::FitRowsToFont(*slotTable, kSlotRowHeight); });
    layout->addWidget(widgets->slotList, 1);

    auto* buttons = new QHBoxLayout();
    QPushButton* load = LibraryButton(widgets->widget, "load", "Load");
    QPushButton* store = LibraryButton(widgets->widget, "store", "Store");
    buttons->addWidget(load);
    buttons->addWidget(store);
    connect(load, &QPushButton::clicked, this, [this, kind] { LoadLib(kind); });
    // With true the user picks the file; the StoreAsDefault button passes false, which writes to
    // the model's default library path without asking.
    connect(store, &QPushButton::clicked, this, [this, kind] { ExportLib(kind, true); });
    if (presets) {
        QPushButton* storedef = LibraryButton(widgets->widget, "storedef", "StoreAsDefault");
        widgets::KeepTranslatedTip(*storedef, "stores library as default library", TableWords());
        QPushButton* rebuild = LibraryButton(widgets->widget, "rebuild", "Rebuild");
        buttons->addWidget(storedef);
        buttons->addWidget(rebuild);
        connect(storedef, &QPushButton::clicked, this, [this] { ExportLib(kPreset, false); });
        connect(rebuild, &QPushButton::clicked, this, [this] { RebuildPresets(); });
    }
    buttons->addStretch();
    // The slot buttons share the lower row with "Close", so that each row of translated texts
    // stays within the screen at a large screen scale.
    auto* lower = new QHBoxLayout();
    QPushButton* clear = LibraryButton(widgets->widget, "clear", "Clear");
    QPushButton* fill = LibraryButton(widgets->widget, presets ? "LoadDefaultPreset" : "LoadDefaultSpeaker",
                               presets ? "Load Default Preset" : "Load Default Speaker");
    lower->addWidget(clear);
    lower->addWidget(fill);
    lower->addStretch();
    QPushButton* ok = LibraryButton(widgets->widget, "ok", "Close");
    lower->addWidget(ok);
    connect(clear, &QPushButton::clicked, this, [this, kind] { NewLib(kind); });
    connect(fill, &QPushButton::clicked, this, [this, kind] { LoadDefault(kind); });
    // Closing stores nothing: title, version and library comment get from the fields to the model
    // only when a library is stored.
    connect(ok, &QPushButton::clicked, this, &QDialog::close);
    layout->addLayout(buttons);
    layout->addLayout(lower);

    // Of the signal's arguments just the new row is taken. Changes made by fillDeviceList itself
    // are skipped through filling_, and a row of -1 means that the list has no current cell.
    connect(widgets->devices, &QTableWidget::currentCellChanged, this, [this, kind](int row) {
        if (filling_ || row < 0)
            return;
        page(kind).SelectDeviceType(row);
        refreshPage(kind);
    });
    // From here on the methods that go through pages_ can reach this page; the callbacks above do
    // so only when they run, not while they are being connected.
    pages_[size_t(kind)] = std::move(widgets);
}

// Takes over the catalog and passes it on to the model, then shows both pages again. The model
// comes first, as the device lists and slot tables are filled from it.
void LibraryDialogC::InitLibrary(std::unique_ptr<libraries::LibraryCatalog> catalog,
                                 const libraries::LibraryDeviceTypes& types)
{
    model_->InitLibrary(std::move(catalog), types);
    for (int kind : {kPreset, kSpeaker}) {
        fillDeviceList(kind);
        refreshPage(kind);
    }
}

void LibraryDialogC::fillDeviceList(int kind)
{
    // Setting the row count and the current cell can emit currentCellChanged, which would select a
    // device type and rebuild the slots midway. The flag holds that off and must be cleared on
    // every way out of this method.
    filling_ = true;
    QTableWidget* list = pages_[size_t(kind)]->devices;
    const auto& types = page(kind).DeviceTypes();
    list->setRowCount(int(types.size()));
    for (int row = 0; row < int(types.size()); ++row) {
        list->setItem(row, 0, new QTableWidgetItem(QString::number(types[size_t(row)].Type)));
        list->setItem(row, 1, new QTableWidgetItem(Path(types[size_t(row)].ProductName)));
    }
    // The current cell is set in column 1 because column 0 is hidden. Without device types the
    // list is left with no current cell.
    if (!types.empty())
        list->setCurrentCell(page(kind).SelectedRow(), 1);
    filling_ = false;
}

// Rebuilds all slot rows from the model instead of updating single cells, so the row numbers
// caught by the callbacks in addSlotRow fit the slots again after a load, a drop or a change of
// device. Title and version are left alone; refreshHead sets those, after a library was loaded.
void LibraryDialogC::refreshPage(int kind)
{
    ProportionalTable* slotTable = pages_[size_t(kind)]->slotList;
    slotTable->clearContents();
    slotTable->setRowCount(page(kind).SlotCount());
    for (int row = 0; row < page(kind).SlotCount(); ++row)
        addSlotRow(kind, row);
    // The rows were just made, so their heights are fitted again here and not only when the font
    // changes.
    widgets::FitRowsToFont(*slotTable, kSlotRowHeight);
    slotTable->RefitColumns();
    pages_[size_t(kind)]->comment->setPlainText(Path(page(kind).comment));
}

// Fills one existing table row with the widgets of a slot. The callbacks keep kind and row and ask
// the model again when they run; they don't hold on to the slot reference, which need not outlive
// a change of the slots.
void LibraryDialogC::addSlotRow(int kind, int row)
{
    QTableWidget* slotTable = pages_[size_t(kind)]->slotList;
    const libraries::LibrarySlot& slot = page(kind).Slot(row);
    auto* number = new QTableWidgetItem(Path(page(kind).SlotNumberText(row)));
    // Enabled alone: the number can be neither selected nor edited.
    number->setFlags(Qt::ItemIsEnabled);
    slotTable->setItem(row, 0, number);

    auto* name = new QLineEdit(Path(slot.name), slotTable);
    name->setMaxLength(libraries::kSlotNameLength);
    // editingFinished comes on Enter or when the field loses focus, so a name is judged when
    // complete, not while the user has emptied the field to type a new one.
    connect(name, &QLineEdit::editingFinished, this, [this, kind, row, name] {
        // An empty name is refused: the slot keeps its name.
        if (!page(kind).SetSlotName(row, name->text().toStdString()))
            name->setText(Path(page(kind).Slot(row).name));
    });
    slotTable->setCellWidget(row, 1, name);

    auto* path = new QLineEdit(Path(slot.path), slotTable);
    // The path can be read and copied but not typed; it changes when a file is opened or dropped,
    // or the slot is cleared.
    path->setReadOnly(true);
    slotTable->setCellWidget(row, 2, path);

    QPushButton* open = LibraryButton(slotTable, "open", "Open");
    connect(open, &QPushButton::clicked, this, [this, kind, row] { OpenSlot(kind, row); });
    slotTable->setCellWidget(row, 3, open);

    auto* comment = new QPlainTextEdit(Path(slot.comment), slotTable);
    // Connected after the constructor has put in the text, so showing a slot does not write to the
    // model. From then on every edit is stored at once.
    connect(comment, &QPlainTextEdit::textChanged, this,
            [this, kind, row, comment] { page(kind).SetSlotComment(row, comment->toPlainText().toStdString()); });
    slotTable->setCellWidget(row, 4, comment);

    QPushButton* clear = LibraryButton(slotTable, "clear", "Clear");
    connect(clear, &QPushButton::clicked, this, [this, kind, row] { ClearSlot(kind, row); });
    slotTable->setCellWidget(row, 5, clear);
    // Column 6 exists only in the speaker table.
    if (kind == kSpeaker) {
        QPushButton* store = LibraryButton(slotTable, "store", "Store");
        connect(store, &QPushButton::clicked, this, [this, row] { ExportSpeakerCB(row); });
        slotTable->setCellWidget(row, 6, store);
    }
}

// The counterpart of takeHead: brings title, version and comment from the model into the fields,
// replacing what was typed there.
void LibraryDialogC::refreshHead(int kind)
{
    Page& widgets = *pages_[size_t(kind)];
    const libraries::LibraryPage& model = page(kind);
    widgets.title->setText(Path(model.title));
    // The spin box holds the value within 0 to kMaxVersion, so a number outside that range would
    // show as the nearer limit.
    widgets.version->setValue(model.version);
    widgets.actversion->setText(Path(model.actversion));
    widgets.comment->setPlainText(Path(model.comment));
}

// Collects the fields into the model page before a store. The actversion label is for display and
// is not read back.
void LibraryDialogC::takeHead(int kind)
{
    Page& widgets = *pages_[size_t(kind)];
    libraries::LibraryPage& model = page(kind);
    model.title = widgets.title->text().toStdString();
    model.version = widgets.version->value();
    model.comment = widgets.comment->toPlainText().toStdString();
}

std::string LibraryDialogC::openPatterns(LibraryFileKind kind) const
{
    // A hook left unset counts as not in manufacturer mode. The mode is asked on each call, so a
    // change shows in the next file dialog.
    return libraries::OpenPatterns(kind, hooks_.isManufacturerMode && hooks_.isManufacturerMode());
}

// Returns the chosen path, or an empty string when the user cancels, which callers take as the
// sign to change nothing. An empty folder argument means the folder of the last accepted dialog,
// shared by both tabs and by opening and saving; the first time it is the program folder.
std::string LibraryDialogC::chooseFile(const QString& title, const QString& typeName, const std::string& patterns,
                                       bool save, const QString& folder, const QString& fileName)
{
    ::widgets::ScaledFileDialog dialog(this, title, folder.isEmpty() ? lastFolder_ : folder,
                                       typeName + " (" + Path(patterns) + ")");
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The suffix is what follows the first dot of the pattern: "*.abc" gives "abc", which the
        // dialog adds to a name typed without one. This works for a single pattern, which is what
        // the saving callers pass.
        dialog.setDefaultSuffix(Path(patterns.substr(patterns.find('.') + 1)));
        if (!fileName.isEmpty())
            dialog.selectFile(fileName);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    // Remembered only after the dialog was accepted, so looking around and cancelling does not
    // move the starting folder.
    lastFolder_ = dialog.directory().absolutePath();
    return dialog.selectedFiles().front().toStdString();
}

// Actions -----------------------------------------------------------------------------------------

void LibraryDialogC::LoadLib(int kind)
{
    if (!page(kind).HasDeviceTypes())
        return;
    const bool presets = kind == kPreset;
    const std::string path =
        chooseFile(T(presets ? "Open total library from" : "Open speaker library from"),
                   T(presets ? "Library File" : "Speaker Library File"),
                   openPatterns(presets ? LibraryFileKind::PresetLibrary : LibraryFileKind::SpeakerLibrary), false);
    if (path.empty())
        return;
    // Page and head are shown again whatever came of the load, so the fields match the model in
    // either case.
    page(kind).LoadLibrary(path);
    refreshPage(kind);
    refreshHead(kind);
}

// Stores the page's library, either to a file the user picks or to the default path. Failures are
// shown in the status text; a cancelled dialog ends quietly.
void LibraryDialogC::ExportLib(int kind, bool withDialog)
{
    // Checked before page(kind) and takeHead, which use the kind as it is.
    if (kind != kPreset && kind != kSpeaker) {
        SV_LOG(base::LogWarning, "LibraryDialogC::ExportLib: ERROR unknown kind ", kind);
        return;
    }
    libraries::LibraryPage& model = page(kind);
    if (!model.HasDeviceTypes())
        return;
    // Has to come before SaveLib, since the typed title, version and comment are not in the model
    // until now.
    takeHead(kind);
    // SelectedType() is dereferenced without a test of its own; the HasDeviceTypes check above is
    // what allows it.
    const std::string name = model.SelectedType()->ProductName;
    std::string path = model_->DefaultLibraryPath(kind == kPreset ? libraries::LibraryPageKind::Preset
                                                                  : libraries::LibraryPageKind::Speaker);
    if (withDialog) {
        const char* extension = libraries::ExtensionForMode(model.LibraryKind(), hooks_.form().debugMode);
        // The dialog starts in the product's own folder with a name filled in: product "P1" and
        // extension ".abc" offer "P1.abc" in products/P1 under the program folder, filtered by
        // "*.abc".
        path = chooseFile(T(kind == kPreset ? "Export Preset Library as" : "Save speaker library as"),
                          T("Library File"), std::string("*") + extension, true,
                          Path(programFolder_ + "/products/" + name), Path(name + extension));
        if (path.empty())
            return;
    }
    std::string written;
    // SaveLib reports success with 1 and anything else counts as failure. The path can be empty
    // here only when no default path was given, as a cancelled dialog has returned already.
    if (path.empty() || model.SaveLib(path, &written) != 1) {
        hooks_.setStatusText(T("Error on storing Library"), kStatusMs, kRed);
        return;
    }
    // A new default library takes a restart to come into use, so this is told in the status text
    // and also in a message box that can't be missed as easily.
    if (!withDialog) {
        hooks_.setStatusText(T("to use default lib please restart PC-Software"), kStatusMs, kGreen);
        prompts_->Information("to use default lib please restart PC-Software", true);
    }
}

void LibraryDialogC::RebuildPresets()
{
    page(kPreset).RebuildPresets();
    refreshPage(kPreset);
}

void LibraryDialogC::LoadDefault(int kind)
{
    const bool presets = kind == kPreset;
    const std::string path = chooseFile(T(presets ? "Open Preset From" : "Open Speaker From"),
                                        presets ? "Preset File" : T("Speaker File"),
                                        openPatterns(presets ? LibraryFileKind::Preset : LibraryFileKind::Speaker), false);
    if (path.empty())
        return;
    // The file goes to the page as a whole and not to one row, unlike in OpenSlot, so the page
    // decides which slots it fills.
    page(kind).LoadDefault(path);
    refreshPage(kind);
}

void LibraryDialogC::OpenSlot(int kind, int row)
{
    std::string path;
    // Row 0 of the preset page takes a device setting instead of a preset and is read without
    // asking for device types. On the speaker page row 0 is a slot like the others.
    if (kind == kPreset && row == 0) {
        path = chooseFile(T("Open Device Setting From"), T("Setting File"), openPatterns(LibraryFileKind::Setting), false);
        if (!path.empty())
            page(kPreset).ReadSettingFile(path);
    } else if (kind == kPreset) {
        if (!page(kPreset).HasDeviceTypes())
            return;
        path = chooseFile(T("Open Preset From"), "Preset File", openPatterns(LibraryFileKind::Preset), false);
        if (!path.empty())
            page(kPreset).ReadPresetFile(path, row);
    } else {
        if (!page(kSpeaker).HasDeviceTypes())
            return;
        path = chooseFile(T("Open Speaker From"), T("Speaker File"), openPatterns(LibraryFileKind::Speaker), false);
        if (!path.empty())
            page(kSpeaker).ReadSpeakerFile(path, row);
    }
    // A cancelled dialog leaves the table as it is and spares the rebuild.
    if (!path.empty())
        refreshPage(kind);
}

void LibraryDialogC::ClearSlot(int kind, int row)
{
    page(kind).ClearSlot(row);
    refreshPage(kind);
}

void LibraryDialogC::ExportSpeakerCB(int row)
{
    // Without slots there is nothing to export, and the row would point at no slot.
    if (page(kSpeaker).SlotCount() == 0)
        return;
    const std::string path =
        chooseFile(T("Export Speaker"), T("Speaker File"),
                   std::string("*") + libraries::ExtensionForMode(LibraryFileKind::Speaker, hooks_.form().debugMode),
                   true);
    if (path.empty())
        return;
    // A failure is only reported; the table is refreshed afterwards in both cases.
    if (!page(kSpeaker).ExportSpeaker(row, path))
        hooks_.setStatusText(T("Error on storing Library"), kStatusMs, kRed);
    refreshPage(kSpeaker);
}

void LibraryDialogC::NewLib(int kind)
{
    page(kind).NewLibrary();
    refreshPage(kind);
}

// Called by the slot table with the row before which the files landed and their local paths. The
// model spreads them over the slots, and the refresh shows what it took.
void LibraryDialogC::DropFiles(int kind, int row, const std::vector<std::string>& paths)
{
    page(kind).DropFiles(row, paths);
    refreshPage(kind);
}

} // namespace app
