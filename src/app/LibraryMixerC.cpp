/*
 * Shows and edits preset and speaker libraries on two tabs, each with an editable main library on
 * the left and an auxiliary one on the right that serves as a source. The widgets are a view: an
 * action goes to the editor or loader of mixer_, and refresh then copies the tab's state back into
 * the lists and fields, while typed text goes straight into the model. PrepareLibraryMixer has to
 * fill the model before the window is shown. filling_ mutes the type selector while code changes
 * it, and reading_ holds off a second device read until the first one's result is back on the GUI
 * thread.
 */
#include "app/LibraryMixerC.h"

#include "app/DialogParts.h"
#include "app/LibraryWidgets.h"
#include "app/ProportionalTable.h"
#include "app/Prompter.h"
#include "app/Tr.h"
#include "base/Log.h"
#include "comm/JobQueue.h"
#include "device/CDeviceHandler.h"
#include "libraries/MixerEditor.h"
#include "libraries/MixerLoader.h"
#include "widgets/FlowLayout.h"
#include "widgets/LayoutSize.h"
#include "widgets/ScaledFileDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTabWidget>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace app {

namespace {

using libraries::MixerKind;

// Written by RowsData and read by dropEvent, which must agree on the payload: the source list's
// name, a line break, then the row indices parted by commas.
constexpr const char* kRowsFormat = "application/x-sonvard-mixer-rows";
constexpr int kNumberColumnWidth = 80;
// Least widths of the information fields and of the device selector, in layout units.
constexpr int kFieldWidth = 148;
constexpr int kDeviceListWidth = 212;

QString Text(const std::string& text) { return QString::fromStdString(text); }

// The name is both the list's object name and the sender's mark in a drag. DropRows compares
// against it, so the four names must differ, or a drag from the other tab would pass as one of
// this tab's.
const char* ListName(MixerKind kind, bool main)
{
    if (kind == MixerKind::Preset)
        return main ? "PresetArrayLeft" : "PresetArrayRight";
    return main ? "SpeakerArrayLeft" : "SpeakerArrayRight";
}

// A mixer list: its selected rows are dragged as the list's name and their indices; rows of a
// list (main lists only) and files are dropped before a row.
class MixerList final : public ProportionalTable {
public:
    using RowsDropped = std::function<void(const QString& source, const std::vector<int>& rows, int before)>;
    using FilesDropped = std::function<void(const std::vector<std::string>& paths, int before)>;

    // Both callbacks get the row before which to insert. The list changes nothing itself on a
    // drop; the owner changes the model and fills the list again.
    MixerList(QWidget* parent, const char* name, bool acceptsRows, RowsDropped rows, FilesDropped files)
        : ProportionalTable(0, 2, parent), acceptsRows_(acceptsRows), rows_(std::move(rows)), files_(std::move(files))
    {
        setObjectName(name);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::ExtendedSelection);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setDragEnabled(true);
        setAcceptDrops(true);
        viewport()->setAcceptDrops(true);
        setDragDropMode(QAbstractItemView::DragDrop);
        setDefaultDropAction(Qt::CopyAction);
        verticalHeader()->hide();
    }

    // The set puts the rows in ascending order, whatever order they were selected in. Rows 5, 0
    // and 2 selected in the right preset list give "PresetArrayRight", a line break and "0,2,5".
    // The caller owns the result until it hands it to a drag.
    QMimeData* RowsData() const
    {
        std::set<int> rows;
        for (const QModelIndex& index : selectionModel()->selectedRows())
            rows.insert(index.row());
        QStringList numbers;
        for (int row : rows)
            numbers << QString::number(row);
        auto* data = new QMimeData;
        data->setData(kRowsFormat, (objectName() + "\n" + numbers.join(',')).toUtf8());
        return data;
    }

protected:
    // Replaces the view's own drag, which would remove the selected rows from the table after a
    // move. Here the source rows stay until the model changes them.
    void startDrag(Qt::DropActions actions) override
    {
        if (selectionModel()->selectedRows().isEmpty())
            return;
        // Qt deletes the drag object once the drag is over, and the drag owns its mime data.
        auto* drag = new QDrag(this);
        drag->setMimeData(RowsData());
        // selectedRows gives indices of column 0, so the picture shows the number cell of one
        // selected row, even when the drag carries several.
        drag->setPixmap(viewport()->grab(visualRect(selectionModel()->selectedRows().front())));
        drag->exec(actions & (Qt::CopyAction | Qt::MoveAction), Qt::CopyAction);
    }
    // Files are welcome on both lists, rows just where acceptsRows_ is set. The enter and move
    // handlers both ask this, so the cursor shows the same answer all along the way.
    bool accepts(const QMimeData* data) const { return data->hasUrls() || (acceptsRows_ && data->hasFormat(kRowsFormat)); }
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (accepts(event->mimeData()))
            event->acceptProposedAction();
    }
    // The base class is left out on purpose of the format: it would judge the drag by the table
    // model's own mime types and refuse files and mixer rows.
    void dragMoveEvent(QDragMoveEvent* event) override
    {
        if (accepts(event->mimeData()))
            event->acceptProposedAction();
    }
    // The base class is not called, so Qt inserts no cells of its own. Rows are looked for before
    // files, so data that carries both counts as rows on a main list.
    void dropEvent(QDropEvent* event) override
    {
        const QMimeData* data = event->mimeData();
        const int before = RowBefore(event->position().toPoint());
        if (acceptsRows_ && data->hasFormat(kRowsFormat)) {
            const QStringList parts = QString::fromUtf8(data->data(kRowsFormat)).split('\n');
            std::vector<int> rows;
            // A payload without exactly two parts leaves the row list empty. Empty numbers are
            // skipped because toInt would turn them into 0, which is a real row.
            if (parts.size() == 2)
                for (const QString& number : parts[1].split(',', Qt::SkipEmptyParts))
                    rows.push_back(number.toInt());
            event->acceptProposedAction();
            rows_(parts.value(0), rows, before);
        } else if (data->hasUrls()) {
            std::vector<std::string> paths;
            // Web addresses among the dropped items are passed over, so the callback may get an
            // empty list of paths.
            for (const QUrl& url : data->urls())
                if (url.isLocalFile())
                    paths.push_back(url.toLocalFile().toStdString());
            event->acceptProposedAction();
            files_(paths, before);
        }
    }

private:
    bool acceptsRows_;
    RowsDropped rows_;
    FilesDropped files_;
};

QLineEdit* Field(QWidget* parent, const char* id, bool readOnly = false)
{
    auto* field = new QLineEdit(parent);
    field->setObjectName(id);
    field->setReadOnly(readOnly);
    return field;
}

// Labelled fields: the labels beside their fields where the width holds the widest label and the
// widest field's least width side by side, else each label above its field, which then takes the
// whole width (long translations at a large screen scale).
class InfoForm final : public QFormLayout {
public:
    // This policy lets the fields take up spare width whatever the platform's style prefers.
    explicit InfoForm(QWidget* page) : QFormLayout(page) { setFieldGrowthPolicy(AllNonFixedFieldsGrow); }

    // The policy is chosen before the base class runs, since that call places the items by it. A
    // width equal to the side by side need still keeps the labels beside their fields.
    void setGeometry(const QRect& rect) override
    {
        const RowWrapPolicy wanted = widths().sideBySide <= rect.width() ? DontWrapRows : WrapAllRows;
        if (rowWrapPolicy() != wanted)
            setRowWrapPolicy(wanted);
        QFormLayout::setGeometry(rect);
    }
    // Asked no wider than the labels above their fields, so that the width it gets decides.
    QSize sizeHint() const override { return {widths().stacked, QFormLayout::sizeHint().height()}; }
    // Were the side by side width the minimum here, the layout could not become narrow enough to
    // wrap. The height comes from the base class and so follows the policy in force.
    QSize minimumSize() const override { return {widths().stacked, QFormLayout::minimumSize().height()}; }

private:
    struct Widths {
        int sideBySide;
        int stacked;
    };

    // Measured anew on each call, because label texts change with the language and least widths
    // with the screen scale.
    Widths widths() const
    {
        int labels = 0;
        int fields = 0;
        for (int row = 0; row < rowCount(); ++row) {
            if (const QLayoutItem* label = itemAt(row, LabelRole))
                labels = std::max(labels, label->sizeHint().width());
            if (const QLayoutItem* field = itemAt(row, FieldRole))
                fields = std::max(fields, field->minimumSize().width());
        }
        const QMargins margins = contentsMargins();
        const int edges = margins.left() + margins.right();
        // The spacing can be negative when the style names no single value, hence the floor of 0.
        // With edges of 18, a widest label of 110, a spacing of 6 and a widest field of 148 this
        // gives 282 side by side and 166 stacked, so a page 260 wide gets its labels above the
        // fields.
        return {edges + labels + std::max(0, horizontalSpacing()) + fields, edges + std::max(labels, fields)};
    }
};

// A field keeps at least its width in layout units, so that its text shows whole.
void AddInfoRow(QFormLayout& form, const char* label, QWidget* field, int layoutWidth)
{
    widgets::SetLayoutMinimumSize(*field, QSize(layoutWidth, 0));
    form.addRow(Kept(new QLabel(form.parentWidget()), label), field);
}

QLabel* Heading(QWidget* parent, const char* text)
{
    QLabel* label = LibraryHeading(parent, text, 0);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet("QLabel { border: 2px solid black; }");
    return label;
}

} // namespace

// The mixer's messages, questions and progress as message boxes and a progress window.
class LibraryMixerC::Dialogs final : public libraries::MixerDialogs {
public:
    // Keeps a bare pointer and a reference, so the owner and the prompter must outlive this
    // object.
    Dialogs(QWidget* owner, const Prompter& prompter) : owner_(owner), prompter_(prompter) {}

    // With translate false the text is shown as it comes, with no lookup; Information treats it
    // the same way.
    void Exclamation(const std::string& text, bool translate) override
    {
        prompter_.Exclamation(owner_, translate ? T(text) : Text(text));
    }
    void Information(const std::string& text, bool translate) override
    {
        prompter_.Information(owner_, translate ? T(text) : Text(text));
    }
    // The texts are replaced but the standard buttons keep their roles, so Escape and the window's
    // close button count as Cancel and give false.
    bool Ask(const std::string& title, const std::string& text, const std::string& confirm, const std::string& cancel,
             bool exclamation) override
    {
        QMessageBox box(exclamation ? QMessageBox::Warning : QMessageBox::Information, T(title), T(text),
                        QMessageBox::Ok | QMessageBox::Cancel, owner_);
        box.button(QMessageBox::Ok)->setText(T(confirm));
        box.button(QMessageBox::Cancel)->setText(T(cancel));
        return box.exec() == QMessageBox::Ok;
    }
    void Tell(const std::string& title, const std::string& text, const std::string& button, bool exclamation) override
    {
        // In automatic mode the text goes to the prompter in place of a box whose exec would wait
        // for a click. The title and the button's text are dropped then.
        if (prompter_.IsAutomatic()) {
            prompter_.Exclamation(owner_, T(text));
            return;
        }
        QMessageBox box(exclamation ? QMessageBox::Warning : QMessageBox::Information, T(title), T(text),
                        QMessageBox::Ok, owner_);
        box.button(QMessageBox::Ok)->setText(T(button));
        box.exec();
    }
    // The null cancel text leaves the window without a cancel button. It deletes itself on
    // closing, and the guarded pointer turns null with it, so nobody else may delete it.
    void StartProgress(int total, const std::string& text) override
    {
        progress_ = new QProgressDialog(T(text), QString(), 0, total, owner_);
        progress_->setMinimumDuration(250);
        progress_->setAttribute(Qt::WA_DeleteOnClose);
    }
    void SetProgress(int position, int total, const std::string& text) override
    {
        // The pointer is null before StartProgress and once a closed window has been deleted;
        // updates are then dropped.
        if (!progress_)
            return;
        // The total goes in before the position. The progress window resets and hides itself when
        // its value reaches the maximum, which could happen too soon against a smaller former
        // total: position 10 of 20 would end a window still set to 10.
        progress_->setMaximum(total);
        progress_->setValue(position);
        // Shown as it comes, unlike the text of StartProgress, which is translated.
        progress_->setLabelText(Text(text));
    }
    void EndProgress() override
    {
        if (progress_)
            progress_->close();
    }

private:
    QWidget* owner_;
    const Prompter& prompter_;
    QPointer<QProgressDialog> progress_;
};

// The widgets of one tab, stored in pages_ under the MixerKind. The pointers don't own anything:
// the widgets belong to their Qt parents and live as long as the window.
struct LibraryMixerC::Page {
    QTableWidget* main = nullptr;
    QTableWidget* aux = nullptr;
    QComboBox* types = nullptr;
    QComboBox* devices = nullptr;
    // On the left the type field is hidden behind the type selector but still exists, so entry 0
    // is valid in both arrays.
    std::array<QLineEdit*, 4> mainInfo{}; // type, name, version, comment
    std::array<QLineEdit*, 4> auxInfo{};
    std::array<QLineEdit*, 3> device{}; // type, name, IP
};

// Members are initialised in the order of their declaration, so hooks_, programFolder_ and
// dialogs_ must be declared before mixer_, whose context is made from them. The context reads
// hooks_.form because the parameter has been moved from by then.
LibraryMixerC::LibraryMixerC(QWidget* parent, const Prompter& prompter, std::string programFolder, Hooks hooks)
    : QDialog(parent)
    , prompter_(prompter)
    , programFolder_(std::move(programFolder))
    , hooks_(std::move(hooks))
    , dialogs_(std::make_unique<Dialogs>(this, prompter))
    , mixer_(std::make_unique<libraries::LibraryMixer>(
          libraries::LibraryMixer::Context{*dialogs_, hooks_.form, programFolder_}))
{
    setObjectName("LibraryMixer");
    Kept(this, "Library Mixer");
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("libMixerTab");
    layout->addWidget(tabs_, 1);
    buildPage(MixerKind::Preset);
    buildPage(MixerKind::Speaker);
    auto* buttons = new QHBoxLayout();
    QPushButton* help = LibraryButton(this, "help", "help");
    QPushButton* close = LibraryButton(this, "close", "close");
    buttons->addStretch();
    buttons->addWidget(help);
    buttons->addStretch(4);
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(help, &QPushButton::clicked, this, &LibraryMixerC::ShowHelp);
    connect(close, &QPushButton::clicked, this, &LibraryMixerC::CloseLibraryMixer);
    SetDialogSize(*this, kWidth, kHeight);
}

LibraryMixerC::~LibraryMixerC() = default;

QTableWidget* LibraryMixerC::List(MixerKind kind, bool main) const { return main ? page(kind).main : page(kind).aux; }
QComboBox* LibraryMixerC::TypeSelector(MixerKind kind) const { return page(kind).types; }
QComboBox* LibraryMixerC::DeviceSelector(MixerKind kind) const { return page(kind).devices; }

// Builds one tab and connects its controls. The handlers capture the kind and not the page, and
// look up widgets and model when they run, so they hold no pointer into data that may be replaced.
void LibraryMixerC::buildPage(MixerKind kind)
{
    const bool presets = kind == MixerKind::Preset;
    // This variable shares its name with the widgets namespace. A name before :: passes over
    // variables, so calls such as widgets::KeepTranslatedTab still reach the namespace.
    auto widgets = std::make_unique<Page>();
    auto* pageWidget = new QWidget(tabs_);
    pageWidget->setObjectName(presets ? "PresetMixer" : "SpeakerMixer");
    widgets::KeepTranslatedTab(*tabs_, tabs_->addTab(pageWidget, QString()), presets ? "Preset" : "Speaker",
                               TableWords());
    auto* grid = new QGridLayout(pageWidget);

    // The information pages.
    const auto infoPage = [&](QWidget* parent, std::array<QLineEdit*, 4>& fields, bool left) {
        auto* info = new QWidget(parent);
        auto* form = new InfoForm(info);
        const char* labels[] = {"Library DevType:", "Library Name:", "Library version:", "Library comment:"};
        // These names occur on both halves of both tabs, so a search by object name has to start
        // at the right information page.
        const char* ids[] = {"Info_Lib_Type", "Info_Lib_Name", "Info_Lib_Version", "Info_Lib_Comment"};
        // The type is read-only, as it comes from the library; name, version and comment can be
        // typed.
        for (int i = 0; i < 4; ++i)
            fields[size_t(i)] = Field(info, ids[i], i == 0);
        // The hidden field is left out of the form but stays in the array, so refresh can set the
        // four fields of either half in the same way.
        if (left) {
            // The type selector stands in the type field's place.
            widgets->types = new QComboBox(info);
            widgets->types->setObjectName(presets ? "selectPresetLibType" : "selectSpeakerLibType");
            fields[0]->hide();
        }
        // The cast gives both branches one type, which the conditional operator needs for two
        // unrelated widget pointers.
        for (int i = 0; i < 4; ++i)
            AddInfoRow(*form, labels[i], i == 0 && left ? static_cast<QWidget*>(widgets->types) : fields[size_t(i)],
                       kFieldWidth);
        return info;
    };
    auto* leftTabs = new QTabWidget(pageWidget);
    leftTabs->setObjectName(presets ? "TabPresetLeft" : "TabSpeakerLeft");
    widgets::KeepTranslatedTab(*leftTabs, leftTabs->addTab(infoPage(leftTabs, widgets->mainInfo, true), QString()),
                               presets ? "Preset Lib" : "Speaker Lib", TableWords());
    auto* rightTabs = new QTabWidget(pageWidget);
    rightTabs->setObjectName(presets ? "TabPresetRight" : "TabSpeakerRight");
    widgets::KeepTranslatedTab(*rightTabs, rightTabs->addTab(infoPage(rightTabs, widgets->auxInfo, false), QString()),
                               presets ? "Preset Lib" : "Speaker Lib", TableWords());
    auto* devicePage = new QWidget(rightTabs);
    auto* deviceForm = new InfoForm(devicePage);
    widgets->devices = new QComboBox(devicePage);
    widgets->devices->setObjectName(presets ? "SelectPresetDeviceRight" : "SelectSpeakerDeviceRight");
    AddInfoRow(*deviceForm, "Select Device:", widgets->devices, kDeviceListWidth);
    const char* deviceLabels[] = {"Device Type:", "Device Name:", "Device IP:"};
    const char* deviceIds[] = {"Info_Dev_Type", "Info_Dev_Name", "Info_Dev_IP"};
    for (int i = 0; i < 3; ++i) {
        widgets->device[size_t(i)] = Field(devicePage, deviceIds[i], true);
        AddInfoRow(*deviceForm, deviceLabels[i], widgets->device[size_t(i)], kFieldWidth);
    }
    widgets::KeepTranslatedTab(*rightTabs, rightTabs->addTab(devicePage, QString()),
                               presets ? "Device Preset" : "Device Speaker", TableWords());
    grid->addWidget(leftTabs, 0, 0);
    grid->addWidget(rightTabs, 0, 1);
    grid->addWidget(Heading(pageWidget, presets ? "Main Preset Library" : "Main Speaker Library"), 1, 0);
    grid->addWidget(Heading(pageWidget, presets ? "Aux. Preset Library" : "Aux. Speaker Library"), 1, 1);

    // The first pass makes the left list, which takes rows and files, the second the right one,
    // which takes files alone. The row callback is handed to both, but the right list refuses rows
    // before it would be called.
    for (const bool main : {true, false}) {
        auto* list = new MixerList(
            pageWidget, ListName(kind, main), main,
            [this, kind](const QString& source, const std::vector<int>& rows, int before) {
                DropRows(kind, source, rows, before);
            },
            [this, kind, main](const std::vector<std::string>& paths, int before) {
                DropFiles(kind, main, paths, before);
            });
        list->setColumnCount(2);
        widgets::KeepTranslatedHeaders(*list, {presets ? "Preset No." : "Speaker No.", presets ? "Preset Name" : "Speaker Name"},
                                       TableWords());
        list->setColumnWidth(0, kNumberColumnWidth);
        // The name column gets three times the share of the number column.
        list->SetRelativeWidths({4, 12});
        list->SetKeepContentVisible(true);
        grid->addWidget(list, 2, main ? 0 : 1);
        (main ? widgets->main : widgets->aux) = list;
        // Renaming belongs to the main library, so a double click in the right list does nothing
        // here. The signal also carries the column, which the handler leaves out.
        if (main)
            connect(list, &QTableWidget::cellDoubleClicked, this, [this, kind](int row) { Rename(kind, row); });
    }
    grid->setRowStretch(2, 1);
    // The main and the auxiliary library share the page's width, as their fields and lists need.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    // The buttons take as many rows as their half of the page needs for their texts.
    auto* left = new ::widgets::FlowLayout();
    QPushButton* importLeft = LibraryButton(pageWidget, presets ? "importPresetLeft" : "importSpeakerLeft", "Import");
    QPushButton* exportLeft = LibraryButton(pageWidget, presets ? "exportPresetLeft" : "exportSpeakerLeft", "Export");
    QPushButton* fill = LibraryButton(pageWidget, presets ? "defaultPreset" : "defaultSpeaker",
                               presets ? "Default Preset" : "Default Speaker");
    QPushButton* clear = LibraryButton(pageWidget, presets ? "deleteSelectedPreset" : "deleteSelectedSpeaker", "Delete Selected");
    for (QPushButton* button : {importLeft, exportLeft, fill, clear})
        left->addWidget(button);
    grid->addLayout(left, 3, 0);
    auto* right = new QHBoxLayout();
    QPushButton* importRight = LibraryButton(pageWidget, presets ? "importPresetRight" : "importSpeakerRight", "Import");
    right->addWidget(importRight);
    right->addStretch();
    grid->addLayout(right, 3, 1);

    connect(importLeft, &QPushButton::clicked, this, [this, kind] { ImportFile(kind, true); });
    connect(importRight, &QPushButton::clicked, this, [this, kind] { ImportFile(kind, false); });
    connect(exportLeft, &QPushButton::clicked, this, [this, kind] { Export(kind); });
    connect(fill, &QPushButton::clicked, this, [this, kind] { FillDefault(kind); });
    connect(clear, &QPushButton::clicked, this, [this, kind] { DeleteSelected(kind); });
    // This signal comes for changes made by code as well as by the user. Without the test for
    // filling_, filling the selector would count as choosing a type and replace the libraries.
    connect(widgets->types, &QComboBox::currentIndexChanged, this, [this, kind](int index) {
        if (!filling_)
            TypeChosen(kind, index);
    });
    // Unlike the type selector's signal, activated comes for the user's choice alone, and also
    // when the same entry is chosen again, so a device can be read a second time.
    connect(widgets->devices, &QComboBox::activated, this, [this, kind](int index) { DeviceChosen(kind, index); });
    // Starts at 1, since the type field is not typed into. textEdited stays silent when refresh
    // calls setText, so showing a library does not write back into the model.
    for (int i = 1; i < 4; ++i) {
        connect(widgets->mainInfo[size_t(i)], &QLineEdit::textEdited, this, [this, kind, i](const QString& text) {
            libraries::MixerInfo& info = mixer_->Tab(kind).main.info;
            (i == 1 ? info.name : i == 2 ? info.version : info.comment) = text.toStdString();
        });
        connect(widgets->auxInfo[size_t(i)], &QLineEdit::textEdited, this, [this, kind, i](const QString& text) {
            libraries::MixerInfo& info = mixer_->Tab(kind).aux.info;
            (i == 1 ? info.name : i == 2 ? info.version : info.comment) = text.toStdString();
        });
    }
    // Stored last, so page(kind) must not be used while the tab is being built.
    pages_[size_t(kind)] = std::move(widgets);
}

// Showing ---------------------------------------------------------------------------------------

void LibraryMixerC::fillList(QTableWidget* list, const libraries::MixerLibrary& library)
{
    // Row i of the table shows library.rows[i]. Dragging, deleting and renaming send table rows to
    // the model as indices, so sorting or filtering the table alone would hit the wrong entries.
    list->clearContents();
    list->setRowCount(int(library.rows.size()));
    for (int row = 0; row < int(library.rows.size()); ++row) {
        const libraries::MixerRow& shown = library.rows[size_t(row)];
        // A row without a number gets an empty cell, which keeps it apart from a row numbered 0.
        list->setItem(row, 0, new QTableWidgetItem(shown.number ? QString::number(*shown.number) : QString()));
        list->setItem(row, 1, new QTableWidgetItem(Text(shown.name)));
    }
}

// Leaves the type selector on its first entry, so a refresh has to follow to bring back the
// model's selected type.
void LibraryMixerC::fillSelectors(MixerKind kind)
{
    // Clearing the selector and adding the first entry both change its current index, and either
    // would reach TypeChosen.
    filling_ = true;
    const libraries::MixerTab& tab = mixer_->Tab(kind);
    QComboBox* types = page(kind).types;
    types->clear();
    for (const libraries::ProductEntry& type : tab.types)
        types->addItem(Text(type.ProductName));
    QComboBox* devices = page(kind).devices;
    devices->clear();
    for (const libraries::MixerDevice& device : tab.devices)
        devices->addItem(Text(device.userName));
    // The placeholder is an entry of the selector but not of tab.devices. Choosing it sends index
    // 0 against a size of 0, which DeviceChosen turns away.
    if (tab.devices.empty() && !tab.devicePlaceholder.empty())
        devices->addItem(T(tab.devicePlaceholder));
    filling_ = false;
}

// Copies the model's state into the widgets of one tab and reads nothing back, so it can be called
// after any action, whether that succeeded or not.
void LibraryMixerC::refresh(MixerKind kind)
{
    const libraries::MixerTab& tab = mixer_->Tab(kind);
    Page& widgets = page(kind);
    fillList(widgets.main, tab.main);
    fillList(widgets.aux, tab.aux);
    const auto show = [](std::array<QLineEdit*, 4>& fields, const libraries::MixerInfo& info) {
        fields[0]->setText(Text(info.libType));
        fields[1]->setText(Text(info.name));
        fields[2]->setText(Text(info.version));
        fields[3]->setText(Text(info.comment));
    };
    show(widgets.mainInfo, tab.main.info);
    show(widgets.auxInfo, tab.aux.info);
    widgets.device[0]->setText(Text(tab.devicePage.type));
    widgets.device[1]->setText(Text(tab.devicePage.name));
    widgets.device[2]->setText(Text(tab.devicePage.ip));
    // Setting the index unguarded would enter TypeChosen, which makes new libraries and calls
    // refresh again.
    filling_ = true;
    widgets.types->setCurrentIndex(tab.selectedType);
    filling_ = false;
    // Updates the selector of this tab alone. The other tab's may still be enabled during a read,
    // which is why DeviceChosen tests reading_ itself.
    widgets.devices->setEnabled(!reading_);
}

// Opening and closing -----------------------------------------------------------------------------

void LibraryMixerC::PrepareLibraryMixer()
{
    // The catalog is asked for while the mixer has none, so later openings go on with the one it
    // holds.
    if (!mixer_->Catalog() && hooks_.catalog)
        mixer_->SetCatalog(hooks_.catalog());
    // A missing hook counts as default rights here, and as an empty device list below.
    mixer_->FillLibMixerTypes(hooks_.rights ? hooks_.rights() : libraries::LibraryRights{});
    std::vector<libraries::MixerHandlerEntry> handlers;
    // Handlers are entered in list order with none left out. DeviceChosen later uses a device's
    // position as an index into the same hook's list, so filtering here would shift the positions;
    // the flags are handed on for the mixer to judge by.
    for (device::CDeviceHandler* handler : hooks_.handlers ? hooks_.handlers() : std::vector<device::CDeviceHandler*>{})
        handlers.push_back({handler->IsPhysical(), handler->HasSpeakers(), handler->GetDeviceInfo().UserName,
                            handler->GetDeviceKey()});
    for (const MixerKind kind : {MixerKind::Preset, MixerKind::Speaker}) {
        // The model is brought up to date first, then the selectors, then the rest: refresh sets
        // the type selector's index, which needs its entries in place.
        mixer_->Loader().NewLibMixerLibs(kind);
        mixer_->FillLibMixerDevices(kind, handlers);
        fillSelectors(kind);
        refresh(kind);
    }
}

// Starts from new libraries at each opening, and returns when the window is closed.
void LibraryMixerC::OpenLibraryMixer()
{
    PrepareLibraryMixer();
    exec();
}

// Resets the model and shows the reset state on both tabs before the window goes, so that the
// widgets don't keep rows the model no longer has.
void LibraryMixerC::CloseLibraryMixer()
{
    mixer_->ResetLibraryMixer();
    for (const MixerKind kind : {MixerKind::Preset, MixerKind::Speaker}) {
        fillSelectors(kind);
        refresh(kind);
    }
    close();
}

// The window lives on the stack and its labels and layouts belong to it, so all of it goes when
// exec returns.
void LibraryMixerC::ShowHelp()
{
    QDialog help(this);
    help.setObjectName("LibMixerHelp");
    help.setWindowTitle(T("Library Mixer"));
    auto* layout = new QVBoxLayout(&help);
    const auto heading = [&](const char* text) {
        auto* label = new QLabel(T(text), &help);
        QFont font("serif");
        font.setBold(true);
        label->setFont(font);
        widgets::SetLayoutFontHeight(*label, 18);
        layout->addWidget(label);
    };
    const auto body = [&](const QStringList& lines) {
        QStringList translated;
        // Lines are looked up one by one, leading spaces included, so a changed line needs its
        // translation changed too. Empty ones are spacers and skip the lookup.
        for (const QString& line : lines)
            translated << (line.isEmpty() ? line : T(line.toStdString()));
        auto* label = new QLabel(translated.join('\n'), &help);
        label->setWordWrap(true); // long lines at a large screen scale
        QFont font("serif");
        font.setBold(true);
        label->setFont(font);
        widgets::SetLayoutFontHeight(*label, 13);
        layout->addWidget(label);
    };
    heading("Tips");
    heading("Main Library: Left");
    body({"Main Library: Left Side (Preset/Speaker, Create New/Modify)",
          "Import: Read existing Library from file (Import/DragnDrop) or select Type for empty template",
          "Export: Write all or part of Main Library to file (part: selection with Ctrl key more than one row)", "",
          "Modify Main Library: ",
          "  DragnDrop from Aux. to Main (Imported Lib File/Selected Device), Same type as the Main Lib",
          "  DragnDrop from Main to Main (same Library)", "  DragnDrop file directly (Preset, Device Setting, Speaker)"});
    heading("Auxiliary Library: Right");
    body({"Auxiliary Library: Right Side (Preset/Speaker, Library File/Real Device)",
          "Import: Read help Library from file (DragnDrop Library File)",
          "Select Device: Read help library from Real Device",
          "Auxiliary Library (Right) can not be modified or imported"});
    QPushButton* close = LibraryButton(&help, "closeHelp", "Close");
    connect(close, &QPushButton::clicked, &help, &QDialog::accept);
    layout->addWidget(close, 0, Qt::AlignRight);
    widgets::SetLayoutSize(help, QSize(656, 448));
    help.exec();
}

// Actions -----------------------------------------------------------------------------------------

std::string LibraryMixerC::choose(const QString& title, const QString& filter, const QString& folder, bool save)
{
    // When set, this function answers in place of the file window. An empty result means cancelled
    // in both cases, and the callers then change nothing.
    if (chooseFile)
        return chooseFile(title, filter, folder, save);
    widgets::ScaledFileDialog dialog(this, title, folder, filter);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving must allow a name that does not exist yet, while opening asks for a file that does.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front().toStdString();
}

// The patterns offered depend on the user mode at the moment of the click. The main flag picks the
// half that receives the library.
void LibraryMixerC::ImportFile(MixerKind kind, bool main)
{
    const bool presets = kind == MixerKind::Preset;
    const bool manufacturer = hooks_.isManufacturerMode && hooks_.isManufacturerMode();
    const std::string patterns = libraries::OpenPatterns(
        presets ? libraries::LibraryFileKind::PresetLibrary : libraries::LibraryFileKind::SpeakerLibrary, manufacturer);
    const std::string path = choose(T(presets ? "Open Preset Library from" : "Open Speaker Library from"),
                                    T("Library File") + " (" + Text(patterns) + ")", Text(programFolder_), false);
    if (path.empty())
        return;
    // The outcome is not looked at here; refresh shows whatever the tab holds afterwards.
    mixer_->Loader().LoadLibraryFile(kind, path, main);
    refresh(kind);
}

// Runs two checks before asking for a file, so the user does not pick a name for an export that
// cannot happen.
void LibraryMixerC::Export(MixerKind kind)
{
    libraries::MixerEditor& editor = mixer_->Editor();
    if (!editor.CheckExport(kind))
        return;
    if (mixer_->Tab(kind).main.entries.IsEmpty()) {
        dialogs_->Exclamation("Nothing to Export", true);
        return;
    }
    const bool presets = kind == MixerKind::Preset;
    const char* extension = libraries::ExtensionForMode(
        presets ? libraries::LibraryFileKind::PresetLibrary : libraries::LibraryFileKind::SpeakerLibrary,
        mixer_->Form().debugMode);
    QString folder = Text(editor.ExportFolder(kind));
    // The file name is added to the folder so that the window opens with both filled in: folder
    // "/libs" and name "Main" offer "/libs/Main" with the mode's extension. Without a name just
    // the folder is offered.
    if (!editor.ExportFileName(kind).empty())
        folder += "/" + Text(editor.ExportFileName(kind) + extension);
    const std::string chosen = choose(T(presets ? "Export Preset Library as" : "Export Speaker Library as"),
                                      T("Library File") + " (*" + extension + ")", folder, true);
    if (chosen.empty())
        return;
    std::string error;
    // The editor returns an empty string when storing failed.
    if (editor.Export(kind, chosen, error).empty())
        dialogs_->Exclamation("Error on storing Library", true);
    refresh(kind);
}

// Asks for a single preset or speaker file, not a library, so both the patterns and the filter's
// label differ from those of ImportFile.
void LibraryMixerC::FillDefault(MixerKind kind)
{
    const bool presets = kind == MixerKind::Preset;
    const bool manufacturer = hooks_.isManufacturerMode && hooks_.isManufacturerMode();
    const std::string patterns = libraries::OpenPatterns(
        presets ? libraries::LibraryFileKind::Preset : libraries::LibraryFileKind::Speaker, manufacturer);
    const std::string path = choose(T(presets ? "Open Preset from" : "Open Speaker from"),
                                    T(presets ? "Preset File" : "Speaker File") + " (" + Text(patterns) + ")",
                                    Text(programFolder_), false);
    if (path.empty())
        return;
    mixer_->Editor().FillDefault(kind, path);
    refresh(kind);
}

// The selection may list rows in any order; the set hands them over ascending and without repeats.
// With nothing selected the editor gets an empty list.
void LibraryMixerC::DeleteSelected(MixerKind kind)
{
    std::set<int> rows;
    for (const QModelIndex& index : page(kind).main->selectionModel()->selectedRows())
        rows.insert(index.row());
    mixer_->Editor().ClearSelected(kind, {rows.begin(), rows.end()});
    refresh(kind);
}

void LibraryMixerC::Rename(MixerKind kind, int row)
{
    libraries::MixerEditor& editor = mixer_->Editor();
    // Has to come first, because the row is used as an index into the main library right below
    // without a check of its own.
    if (!editor.CanRename(kind, row))
        return;
    QString name = Text(mixer_->Tab(kind).main.rows[size_t(row)].name);
    bool accepted = false;
    // When set, askName replaces the window: it receives the present name, may change it in place
    // and returns whether to go on.
    if (askName) {
        accepted = askName(name);
    } else {
        QDialog dialog(this);
        dialog.setObjectName("LibMixerPresetRename");
        dialog.setWindowTitle(T("Rename Preset"));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(T("Enter a new name for Preset/Speaker below, ") + "\n" +
                                         T("Name should hold minimum 4 and maximum16 charachters."),
                                     &dialog));
        QLineEdit* field = Field(&dialog, "prsRename");
        field->setMaxLength(libraries::kSlotNameLength);
        field->setText(name);
        layout->addWidget(field);
        auto* buttons = new QHBoxLayout();
        QPushButton* ok = LibraryButton(&dialog, "ok", "Ok");
        ok->setDefault(true);
        QPushButton* cancel = LibraryButton(&dialog, "cancel", "Cancel");
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        layout->addLayout(buttons);
        // An empty name keeps the window open instead of being accepted. The captured references
        // stay valid because exec returns before the locals go.
        connect(ok, &QPushButton::clicked, &dialog, [&] {
            if (!field->text().isEmpty())
                dialog.accept();
        });
        connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        accepted = dialog.exec() == QDialog::Accepted;
        name = field->text();
    }
    if (accepted)
        editor.Rename(kind, row, name.toStdString());
    refresh(kind);
}

// The index is stored first: refresh sets the selector from selectedType and would otherwise put
// the former type back.
void LibraryMixerC::TypeChosen(MixerKind kind, int index)
{
    mixer_->Tab(kind).selectedType = index;
    mixer_->Loader().NewLibMixerLibs(kind);
    refresh(kind);
}

// Starts reading the library of a chosen device into the auxiliary side. The method returns before
// the result is in; the queued call at its end stores it and shows it.
void LibraryMixerC::DeviceChosen(MixerKind kind, int index)
{
    const libraries::MixerTab& tab = mixer_->Tab(kind);
    if (reading_ || index < 0 || index >= int(tab.devices.size()))
        return;
    const libraries::MixerDevice entry = tab.devices[size_t(index)];
    const auto handlers = hooks_.handlers ? hooks_.handlers() : std::vector<device::CDeviceHandler*>{};
    // The list is fetched anew and may have changed since the selector was filled, so the key is
    // compared as well. With devices A, B and C, B has position 1; once A is gone, position 1
    // holds C, whose key differs, and the read is refused.
    device::CDeviceHandler* handler = entry.position < int(handlers.size()) ? handlers[size_t(entry.position)] : nullptr;
    if (!handler || handler->GetDeviceKey() != entry.devid) {
        SV_LOG(base::LogNote, kind == MixerKind::Preset ? "Sonvard3::LibMixerPresetDeviceDropCB: Device not found."
                                                        : "Sonvard3::LibMixerSpeakerDeviceDropCB: Device not found.");
        return;
    }
    const device::DeviceInfo info = handler->GetDeviceInfo();
    // The tab is shown again in either case; when the loader declines, the method ends with
    // reading_ still false and the selector usable.
    const bool read = mixer_->Loader().BeginDeviceRead(kind, info);
    refresh(kind);
    if (!read)
        return;
    // The read waits for the device entry by entry: it runs on the device's own job queue with
    // the handler's progress and cancel, and its library comes back to this window.
    reading_ = true;
    // Repeated because reading_ is set now, which disables the device selector until the result
    // arrives.
    refresh(kind);
    // The window may be gone by the time the read ends, so the job holds a guarded pointer. The
    // handler is held as a bare pointer and has to live until the job is done.
    QPointer<LibraryMixerC> window = this;
    auto job = [window, handler, kind, info] {
        // Shared, because the job and the queued call both hold it. The job is finished with it
        // before the call is posted, so the two sides don't use it at the same time and no lock is
        // needed.
        auto library = std::make_shared<model::DeviceObjectMap>();
        const int result = kind == MixerKind::Preset ? handler->ReadPresetLibraryFromDevice(*library)
                                                     : handler->ReadSpeakerLibraryFromDevice(*library);
        // Posted to the application object so that it runs on the GUI thread, where the window is
        // destroyed as well. The test of the pointer and the use of the window therefore cannot be
        // split by its destruction.
        QMetaObject::invokeMethod(
            qApp,
            [window, kind, info, result, library] {
                if (!window)
                    return;
                // Cleared whatever the result, before the refresh that enables the selector again.
                // The loader gets the result code and decides what to do with the library.
                window->reading_ = false;
                window->mixer_->Loader().CommitDeviceRead(kind, result, std::move(*library), info);
                window->refresh(kind);
            },
            Qt::QueuedConnection);
    };
    // Without a queue the read runs right here and blocks the caller, but its result still arrives
    // through the event loop after this method has returned.
    if (comm::JobQueue* jobs = handler->GetJobs())
        jobs->Do(std::move(job));
    else
        job();
}

void LibraryMixerC::DropRows(MixerKind kind, const QString& source, const std::vector<int>& rows, int before)
{
    // The source must be one of this tab's two lists. A drag from "SpeakerArrayRight" onto the
    // main preset list matches neither name and is ignored.
    const bool fromMain = source == ListName(kind, true);
    if (!fromMain && source != ListName(kind, false))
        return;
    const libraries::MixerTab& tab = mixer_->Tab(kind);
    // The indices are looked up in the model's rows and those out of range are left out: 0, 2 and
    // 9 from a library of five rows give two dropped rows. The editor is told whether they came
    // from the main library itself.
    const libraries::MixerLibrary& library = fromMain ? tab.main : tab.aux;
    std::vector<libraries::MixerDroppedRow> dropped;
    // The selected rows in row order, whatever order the drag gave them.
    for (int row : std::set<int>(rows.begin(), rows.end()))
        if (row >= 0 && row < int(library.rows.size()))
            dropped.push_back({library.rows[size_t(row)].number, library.rows[size_t(row)].name});
    mixer_->Editor().DropRows(kind, dropped, before, fromMain);
    refresh(kind);
}

// The row matters on the main list alone; the loader's call for the auxiliary side takes no
// position.
void LibraryMixerC::DropFiles(MixerKind kind, bool main, const std::vector<std::string>& paths, int before)
{
    if (main)
        mixer_->Editor().DropFiles(kind, paths, before);
    else
        mixer_->Loader().DropOnAuxiliary(kind, paths);
    refresh(kind);
}

} // namespace app
