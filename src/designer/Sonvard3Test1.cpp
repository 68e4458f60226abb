/*
 * Runs the rack designer's window: a sheet of elements on a canvas, with an item list, a property
 * editor and a 3D view docked around it. What happens on the canvas comes in through callbacks set
 * in buildCanvas and goes on to the panes and, through optional hooks, to the main window. The
 * sheet's elements are held by QPointer, so one deleted elsewhere turns null and is skipped.
 * Removing many elements runs under a RefreshPause, which notes the refreshes asked for and does
 * them once when the last pause ends.
 */
#include "designer/Sonvard3Test1.h"

#include "base/Log.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/BildCtrl.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/C3DView.h"
#include "designer/DesignerCommands.h"
#include "designer/GroupTileRegistry.h"
#include "designer/HeldPictures.h"
#include "designer/PictureWorkers.h"
#include "designer/PicturesProgress.h"
#include "designer/PropertiesWindow.h"
#include "designer/DesignerScroller.h"
#include "designer/DeviceSettingsEditor.h"
#include "designer/RackCtrl.h"
#include "designer/RackNamePlacer.h"
#include "model/BoundedFile.h"
#include "pictures/MegabytesText.h"
#include "rack/CanvasGeometry.h"
#include "rack/ElementXml.h"
#include "rack/TileLayout.h"
#include "rack/UniqueIdGenerator.h"
#include "shell/Translation.h"
#include "widgets/BoxTitle.h"
#include "widgets/DockLayoutFile.h"
#include "widgets/LayoutSize.h"
#include "widgets/PaneSight.h"
#include "widgets/Retranslation.h"

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QShortcut>
#include <QStatusBar>
#include <QTableWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace designer {

namespace {

// Set by the constructor, so the designer made last is the one Instance() gives. The destructor
// clears it only while it still points to the designer that goes.
Sonvard3Test1* g_designer = nullptr;

constexpr QSize kCanvasLayoutSize(856, 604);
constexpr QSize kPaneMinimum(250, 200);
constexpr int kModeFieldWidth = 150;
// The pixels of one photograph of 8 megapixels as a decoder makes them: pictures that large (in
// all) leave memory behind worth giving back when their sheet is cleared.
constexpr std::uint64_t kPicturesWorthGivingBack = std::uint64_t(32) << 20;
// A picture of 4096 by 2048 pixels comes to 33,554,432 bytes, which is exactly
// kPicturesWorthGivingBack; PurgeCtrls compares with >=, so that picture alone is enough.
constexpr std::uint64_t kDecodedBytesPerPixel = 4;
// installZoomKeys pairs these by index with its function keys, so both lists must keep the same
// length.
constexpr float kZoomSteps[] = {0.5f, 0.75f, 1.0f, 2.0f, 4.0f, 8.0f};

// The order is that of the header texts given in the constructor, and the last entry is the number
// of columns: a new column goes before it and needs its header text at the same place.
enum ItemColumn { kIndexColumn, kCtrlColumn, kTypeColumn, kNameColumn, kItemColumns };

// The bytes the pictures of the elements take as their decoder makes them, whole.
std::uint64_t PicturePixelBytes(const std::vector<DCtrl*>& elements)
{
    // Both sides are widened to 64 bits before they are multiplied: as an int the product would
    // already overflow at 46341 by 46341 pixels. A picture without a valid size counts nothing.
    std::uint64_t bytes = 0;
    for (const DCtrl* element : elements)
        if (const auto* bitmap = dynamic_cast<const BildCtrl*>(element); bitmap && bitmap->PictureSize().isValid())
            bytes += std::uint64_t(bitmap->PictureSize().width()) * std::uint64_t(bitmap->PictureSize().height()) *
                     kDecodedBytesPerPixel;
    return bytes;
}

// Every wheel turn over a window of the application zooms the designer one step; the event goes
// on. A turn reaches its window once and then the widgets under the mouse: it is counted at
// the window.
class WheelZoomFilter : public QObject {
public:
    explicit WheelZoomFilter(Sonvard3Test1& designer) : designer_(designer) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Wheel && watched->isWindowType()) {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            // A purely sideways turn has a vertical delta of 0 and leaves the zoom as it is.
            if (delta != 0)
                designer_.WheelZoom(delta);
        }
        return false;
    }

private:
    Sonvard3Test1& designer_;
};

} // namespace

Sonvard3Test1* Sonvard3Test1::Instance() { return g_designer; }

// Climbs from the widget itself through its parents, so the designer's own window finds itself;
// null, or a widget outside a designer, gives null. The cast hands back a designer that can be
// changed, although the climb needs only const.
Sonvard3Test1* Sonvard3Test1::Of(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* designer = dynamic_cast<const Sonvard3Test1*>(widget))
            return const_cast<Sonvard3Test1*>(designer);
    return nullptr;
}

// The order of the steps matters. The mode field and the property editor are filled by
// onModeChanged, whose first call comes while there is no editor yet and therefore skips it.
// SetZoom refills the item list, so items_ must be there before it runs.
Sonvard3Test1::Sonvard3Test1(model::CDispatchBase* hub, QWidget* parent) : QMainWindow(parent), hub_(hub)
{
    g_designer = this;
    setWindowTitle(Tr("Rack Designer"));
    setObjectName("RackDesigner");
    // These three are replaceable members, so that menus and questions can be answered without a
    // user. Inform may also be emptied: the methods here that tell something check it first and
    // then stay silent.
    RunMenu = [](QMenu& menu) { menu.exec(QCursor::pos()); };
    Ask = [this](const QString& text) {
        return QMessageBox::question(this, widgets::BoxTitle(this), text, QMessageBox::Yes | QMessageBox::No)
               == QMessageBox::Yes;
    };
    Inform = [this](const QString& text) { QMessageBox::information(this, widgets::BoxTitle(this), text); };
    groupTemplate_ = DefaultGroupTemplate();
    buildCanvas();
    buildToolbar();
    modeField_ = new QLabel(this);
    widgets::FitWithFont(*modeField_, [field = modeField_] {
        field->setFixedWidth(static_cast<int>(std::lround(kModeFieldWidth * widgets::LayoutZoom(field->font()))));
    });
    statusBar()->addPermanentWidget(modeField_);
    pictureWorkers_ = std::make_unique<designer::PictureWorkers>();
    heldPictures_ = std::make_unique<designer::HeldPictures>();
    picturesProgress_ = new PicturesProgress(this);
    picturesProgress_->WhenAllIn = [this] {
        tellPicturesUnread();
        // What the decodes took goes back to the system once the last is over.
        GiveMemoryBack();
    };
    statusBar()->insertPermanentWidget(0, picturesProgress_);
    onModeChanged();
    SetSheetSize(rack::kDefaultSheetSize, rack::kDefaultSheetSize);
    items_ = new QTableWidget(0, kItemColumns, this);
    items_->setObjectName("Items");
    widgets::KeepTranslatedHeaders(*items_, {"Index", "ctrl", "Type", "Name"},
                                   [this](std::string_view key) { return Tr(key); });
    items_->setColumnHidden(kCtrlColumn, true);
    items_->verticalHeader()->hide();
    items_->horizontalHeader()->setStretchLastSection(true);
    // Numbers and kinds show whole; the names take the rest.
    items_->horizontalHeader()->setSectionResizeMode(kIndexColumn, QHeaderView::ResizeToContents);
    items_->horizontalHeader()->setSectionResizeMode(kTypeColumn, QHeaderView::ResizeToContents);
    items_->setSelectionBehavior(QAbstractItemView::SelectRows);
    items_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    items_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(items_, &QTableWidget::itemSelectionChanged, this, [this] {
        if (selectingFromItems_)
            return;
        std::vector<DCtrl*> chosen;
        // The row is checked against itemRows_ and its element against null, since the list may
        // still show an element that has gone until it is filled again.
        for (const QModelIndex& row : items_->selectionModel()->selectedRows())
            if (row.row() < static_cast<int>(itemRows_.size()) && itemRows_[static_cast<size_t>(row.row())])
                chosen.push_back(itemRows_[static_cast<size_t>(row.row())]);
        // With the flag up, showItemSelection returns at once. Otherwise the canvas answering
        // through onSelection would clear and rebuild the very selection the user is making in the
        // list.
        selectingFromItems_ = true;
        canvas_->Select(chosen);
        selectingFromItems_ = false;
    });
    properties_ = new PropertiesWindow(this, [this](std::string_view key) { return Tr(key); });
    properties_->setObjectName("Properties");
    properties_->WhenRequest = [this](int code, int value, double real, void* out) { SheetCommand(code, value, real, out); };
    properties_->SheetReach = [this] { return canvas_->ElementsReach(); };
    // An edit may move elements: a frame around several follows them.
    properties_->WhenApplied = [this] {
        canvas_->UpdateSelectionFrame();
        RefreshItemList();
    };
    properties_->SetElements({});
    SetZoom(1.0f);
    installZoomKeys();
    wheelFilter_ = std::make_unique<WheelZoomFilter>(*this);
    // Installed on the application rather than on this window, so that a wheel turn over a
    // floating pane or another window counts too. The filter holds a reference to this designer
    // and must be taken off before the designer goes, as the destructor does.
    qApp->installEventFilter(wheelFilter_.get());
}

Sonvard3Test1::~Sonvard3Test1()
{
    // A field of the property editor that has the focus finishes its edit when the window closes,
    // after the designer's members are gone: from now on it reaches the designer no more.
    properties_->WhenApplied = nullptr;
    properties_->WhenRequest = nullptr;
    properties_->SheetReach = nullptr;
    qApp->removeEventFilter(wheelFilter_.get());
    // Comes while the dock panes still exist: they are children of this window, which Qt deletes
    // only after this destructor's body, and the stored state describes them.
    saveLayout();
    {
        // The batch keeps the names from being placed again for each element that goes. Its block
        // closes here so that the final placing still finds the canvas, which is used by EndBatch.
        const RackNamePlacer::Batch names(canvas_->RackNames());
        for (QPointer<DCtrl>& tile : tiles_)
            delete tile.data();
        tiles_.clear();
    }
    if (g_designer == this)
        g_designer = nullptr;
}

void Sonvard3Test1::SetTranslator(std::function<QString(std::string_view)> translate)
{
    translate_ = std::move(translate);
}

// A translator set through SetTranslator goes before the program's own table. Callers pass the
// untranslated key and ask again whenever they show a text.
QString Sonvard3Test1::Tr(std::string_view key) const
{
    return translate_ ? translate_(key) : QString::fromStdString(shell::Translate(key));
}

void Sonvard3Test1::buildCanvas()
{
    scroller_ = new DesignerScroller(this);
    canvas_ = new DParentCtrl;
    canvas_->setObjectName("Sonvard3Test1Layout");
    canvas_->resize(kCanvasLayoutSize);
    scroller_->setWidget(canvas_);
    setCentralWidget(scroller_);
    scroller_->WhenResize = [this](QSize view) { fitMinimumZoom(view); };
    canvas_->WhenSelect = [this](const std::vector<DCtrl*>& selection) { onSelection(selection); };
    canvas_->WhenElementEvent = [this](DCtrl* element, int code, int, QPoint) { onElementEvent(element, code); };
    canvas_->WhenSelectionMoved = [this] { properties_->ShowPlaces(); };
    canvas_->WhenRightClick = [this](QPoint at) { openAddMenu(at); };
    canvas_->WhenMenu = [this](QMenu& menu, DCtrl* element) {
        // The canvas may already have put entries of its own into the menu; the line is drawn only
        // when there is something above it to part from.
        if (!menu.isEmpty())
            menu.addSeparator();
        BuildContextMenu(menu, element);
    };
    canvas_->WhenModeChanged = [this] { onModeChanged(); };
    canvas_->WhenModeTemplate = [this](int mode, DCtrl* element) {
        // Only entering mode 1 with a group tile takes over that group's data. Leaving the mode,
        // or an element of another kind, puts the default template back, so that nothing of an
        // earlier group lingers.
        auto* group = mode == 1 ? dynamic_cast<DGroup*>(element) : nullptr;
        groupTemplate_ = group ? GroupTileRegistry::Instance().GetInfo(group) : DefaultGroupTemplate();
    };
    canvas_->WhenDrop = [this](QPoint at, DropClip& clip) { DragAndDrop(at, clip); };
}

// Ctrl+F1 sets 0.5, Ctrl+F3 sets 1 and Ctrl+F6 sets 8. The application-wide context lets the keys
// work while a floating pane has the focus. The factor is copied into the lambda, as the loop's
// variable is gone when the key is pressed.
void Sonvard3Test1::installZoomKeys()
{
    const Qt::Key keys[] = {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6};
    for (size_t i = 0; i < std::size(keys); ++i) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | keys[i]), this);
        shortcut->setContext(Qt::ApplicationShortcut);
        const float factor = kZoomSteps[i];
        connect(shortcut, &QShortcut::activated, this, [this, factor] { SetZoom(factor); });
    }
}

// Builds the panes and then puts back the stored arrangement. A second call does nothing, since
// the panes would otherwise be added twice. StoreLayout writes nothing before this has run.
void Sonvard3Test1::DockInit()
{
    if (dockInitDone_)
        return;
    dockInitDone_ = true;
    const auto addPane = [this](const char* title, QWidget* content, Qt::DockWidgetArea area) {
        auto* pane = widgets::Keeping(new QDockWidget(this), title, [this](std::string_view key) { return Tr(key); });
        // restoreState finds a pane by its object name, so the untranslated title is used: the
        // name stays the same in each language. Changing a title here means that layouts stored
        // earlier no longer find that pane.
        pane->setObjectName(title);
        // The panes grow with the standard font, so that their rows keep their texts.
        widgets::SetLayoutMinimumSize(*content, kPaneMinimum);
        pane->setWidget(content);
        // A pane whose tab is turned away stays shown out of the window: no key may reach it there.
        widgets::TakeKeysOnlyInSight(*content);
        addDockWidget(area, pane);
        return pane;
    };
    itemsPane_ = addPane("Items", items_, Qt::RightDockWidgetArea);
    propertiesPane_ = addPane("Properties", properties_, Qt::LeftDockWidgetArea);
    // The 3D view is made when its pane is first shown: an OpenGL context needs a display.
    view3dPane_ = addPane("3D View", new QWidget, Qt::RightDockWidgetArea);
    view3dPane_->hide();
    // Connected before the stored layout is put back, so that a layout in which this pane was open
    // makes the view as well.
    connect(view3dPane_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        if (shown)
            Show3DView();
    });
    if (layoutFile_.empty())
        return;
    std::string bytes;
    model::RefusedFile refused;
    const model::BoundedRead read =
        model::ReadBoundedFile(layoutFile_, widgets::kMaxDockLayoutBytes, model::FilePlace::User, bytes, refused);
    // Only a refused file is told to the user. With the other results that are not Read, and with
    // bytes that do not decode, the panes simply stay where they were just added.
    if (read == model::BoundedRead::Refused && Inform) {
        const auto translate = [this](std::string_view key) { return Tr(key).toStdString(); };
        Inform(QString::fromStdString(base::LocalText(refused.Message(), translate)));
    }
    if (read != model::BoundedRead::Read)
        return;
    if (const auto state = widgets::DecodeDockLayout(QByteArray::fromStdString(bytes)))
        restoreState(*state);
}

// Makes the view on the first call and hands out the same one afterwards. Showing the pane calls
// back into this method through visibilityChanged; that inner call ends at once, because the view
// is already set and the pane is no longer hidden. Before DockInit there is no pane and the view
// stands without one.
C3DView& Sonvard3Test1::Show3DView()
{
    if (!view3d_) {
        view3d_ = new C3DView;
        view3d_->WhenDraw = [this](Scene3D& scene) { Draw3DCtrls(scene); };
        if (view3dPane_)
            view3dPane_->setWidget(view3d_);
    }
    if (view3dPane_ && view3dPane_->isHidden())
        view3dPane_->show();
    return *view3d_;
}

void Sonvard3Test1::DefaultLayout()
{
    // The 3D pane is left as it is. Before DockInit both pointers are null and are passed over.
    for (auto [pane, area] : {std::pair{itemsPane_, Qt::RightDockWidgetArea}, std::pair{propertiesPane_, Qt::LeftDockWidgetArea}}) {
        if (!pane)
            continue;
        pane->setFloating(false);
        pane->show();
        addDockWidget(area, pane);
    }
}

bool Sonvard3Test1::StoreLayout(model::NotWritten& failure)
{
    // Set before anything is written, and whatever comes of it: once a caller has stored the
    // layout itself and been told of a failure, the destructor's saveLayout does not try again.
    layoutStored_ = true;
    // Without panes the window's state would replace a good stored layout with an empty one.
    // Having nothing to store counts as success, so failure stays untouched.
    if (layoutFile_.empty() || !dockInitDone_)
        return true;
    const QByteArray layout = widgets::EncodeDockLayout(saveState());
    return model::WriteBoundedFile(layoutFile_,
                                   std::string_view(layout.constData(), static_cast<size_t>(layout.size())),
                                   widgets::kMaxDockLayoutBytes, failure);
}

void Sonvard3Test1::saveLayout()
{
    model::NotWritten failure;
    if (!layoutStored_ && !StoreLayout(failure))
        SV_LOG(base::LogNone, "Sonvard3Test1::saveLayout: ERROR writing ", failure.LogText());
}

DeviceSettingsEditor& Sonvard3Test1::SettingsEditor()
{
    // Made on first use and then kept for the life of the designer, so the reference handed out
    // stays good for later calls.
    if (!settings_)
        settings_ = std::make_unique<DeviceSettingsEditor>(this, translate_);
    return *settings_;
}

void Sonvard3Test1::EditDeviceSettings(shell::CustomDeviceData* data)
{
    // Fetched before data is checked: a call with null makes the editor ready but opens nothing.
    DeviceSettingsEditor& editor = SettingsEditor();
    if (data)
        editor.Edit(data);
}

void Sonvard3Test1::SetSheetSize(double width, double height)
{
    canvas_->SetSheetSize(width, height);
    resizeCanvasToSheet();
    // Before the window is shown the view has no real size yet; the least zoom then follows from
    // WhenResize once the scroller gets its size.
    if (scroller_->isVisible())
        fitMinimumZoom(scroller_->View());
}

// The least zoom shows the whole sheet as it is now in the room the view has.
void Sonvard3Test1::fitMinimumZoom(QSize view)
{
    // A view with a side of 0 keeps the last bound. Only the bound changes here: the scale in use
    // stays until SetZoom or WheelZoom is called next.
    if (view.width() > 0 && view.height() > 0)
        minimumZoom_ = rack::MinimumZoom(view.width(), view.height(), canvas_->SheetWidth(), canvas_->SheetHeight());
}

void Sonvard3Test1::resizeCanvasToSheet()
{
    // Reads the program-wide scale, so rack::SetPixelsPerMetre must be called before this method,
    // as both zoom methods do.
    const rack::PixelRect sheet = rack::PlaceRect(canvas_->SheetRect(), rack::PixelsPerMetre());
    canvas_->resize(sheet.Width(), sheet.Height());
}

void Sonvard3Test1::growSheetTo(const rack::MetreRect& extent)
{
    // A side past the sheet's edge takes it to the next whole metre; one within keeps the sheet as
    // the user set it.
    const auto grown = [](double sheet, float side) {
        // For a sheet 5 m wide, a side at 5.2 gives 6, while one at exactly 5 or at 4.8 keeps 5. A
        // sheet set to 5.5 stays 5.5 for a side at 5.3. The sheet is never made smaller here.
        return static_cast<double>(side) > sheet ? std::ceil(static_cast<double>(side)) : sheet;
    };
    const double width = grown(canvas_->SheetWidth(), extent.right);
    const double height = grown(canvas_->SheetHeight(), extent.bottom);
    // Most elements land inside the sheet: without this return each of them would resize the
    // canvas and work out the least zoom again.
    if (width == canvas_->SheetWidth() && height == canvas_->SheetHeight())
        return;
    SetSheetSize(width, height);
    // With nothing selected the property editor shows the sheet's rows: they show its new size.
    if (canvas_->Selection().empty())
        refreshProperties();
}

void Sonvard3Test1::SetZoom(float factor)
{
    const float scale = rack::ZoomScale(factor, minimumZoom_);
    // The shared scale is set first, then the canvas is told, then resized. Resizing earlier would
    // give the sheet the pixel size of the old zoom.
    rack::SetPixelsPerMetre(scale);
    canvas_->SetZoom(scale);
    resizeCanvasToSheet();
    RefreshItemList();
}

void Sonvard3Test1::WheelZoom(int delta)
{
    // Starts from the scale in use and not from the last factor, so turns add up and go on from
    // wherever a zoom key left off. No name or type in the item list depends on the zoom, and the
    // list is not refilled.
    const float scale = rack::WheelScale(rack::PixelsPerMetre(), delta, minimumZoom_);
    rack::SetPixelsPerMetre(scale);
    canvas_->SetZoom(scale);
    resizeCanvasToSheet();
}

QPointF Sonvard3Test1::ToMetres(QPoint at) const { return canvas_->PixelToMetres(at); }

// Selection and element events -----------------------------------------------------------------

void Sonvard3Test1::onSelection(const std::vector<DCtrl*>& selection)
{
    properties_->SetElements(selection);
    showItemSelection();
    // The hook gets a device only for a single selected element. None or several give -1, and so
    // does one element that has no device. The 1 marks a change of selection; onElementEvent
    // passes 0 in its place.
    if (hooks.WhenSelectDevice)
        hooks.WhenSelectDevice(selection.size() == 1 ? selection.front()->GetDevice() : -1, 1);
}

// Sorts an element's event by how much has to follow it. Renaming, a new file and moving each
// refresh one thing and return; resizing refills the property editor and redraws the boxes. Only
// the codes left over go on to the hooks, so a code added later reaches them unless it returns
// before.
void Sonvard3Test1::onElementEvent(DCtrl* element, int code)
{
    if (code == ElementEvent::MoveRequested)
        return;
    if (code == ElementEvent::Renamed) {
        showItemName(element);
        return;
    }
    if (code == ElementEvent::FileTaken) {
        properties_->ShowFilename(*element);
        return;
    }
    if (code == ElementEvent::Moving) {
        redraw3D();
        return;
    }
    properties_->SetElements(canvas_->Selection());
    if (code == ElementEvent::Resized) {
        redraw3D();
        return;
    }
    // A group tile is told through its own hook alone: if that one is unset, nothing is told, and
    // the device hook is not called in its place.
    if (element->GetTypeText() == rack::kGroupType) {
        if (hooks.WhenSelectGroup)
            hooks.WhenSelectGroup(element->GetDevice(), 0);
    } else if (hooks.WhenSelectDevice) {
        hooks.WhenSelectDevice(element->GetDevice(), 0);
    }
}

void Sonvard3Test1::onModeChanged()
{
    const bool grouping = canvas_->GetMode() == 1;
    widgets::KeepTranslated(*modeField_, grouping ? "grouping" : "normal", [this](std::string_view key) { return Tr(key); });
    if (properties_) {
        properties_->SetGrouping(grouping);
        properties_->SetElements(canvas_->Selection());
    }
}

// Elements ---------------------------------------------------------------------------------------

int Sonvard3Test1::LayoutRoom() const
{
    const auto held = std::count_if(tiles_.begin(), tiles_.end(), [](const QPointer<DCtrl>& tile) {
        return tile && rack::IsLayoutElement(tile->GetTypeText());
    });
    // A sheet may already hold more elements than the limit, and the difference would then be
    // negative. Callers compare with 0 and count down from this value, so it is cut off at 0.
    return std::max(0, rack::kMaxLayoutElements - static_cast<int>(held));
}

// The picture about to be replaced is left out of the count, as its bytes become free: with 10 MB
// allowed, 8 taken and 3 of those by the replaced one, 5 are left and not 2. The comparison before
// the subtraction matters because unsigned values would wrap round to a huge room.
std::uint64_t Sonvard3Test1::PictureRoom(const DCtrl* replaced) const
{
    std::uint64_t taken = 0;
    for (const QPointer<DCtrl>& tile : tiles_)
        if (const auto* bitmap = dynamic_cast<const BildCtrl*>(tile.data()); bitmap && bitmap != replaced)
            taken += bitmap->KeptBytes();
    return taken < rack::kMaxLayoutPictureBytes ? rack::kMaxLayoutPictureBytes - taken : 0;
}

// Asks and tells in one: when it gives false the user has already been informed, and the caller
// only has to return.
bool Sonvard3Test1::hasLayoutRoom()
{
    if (LayoutRoom() > 0)
        return true;
    tellLayoutFull(1);
    return false;
}

void Sonvard3Test1::tellLayoutFull(int refused)
{
    if (!Inform)
        return;
    // One and several are whole sentences of their own, since a translation may need another
    // wording for each; the number of refused elements is filled in only for several.
    if (refused == 1)
        Inform(Tr("The rack layout holds at most %1 texts, racks and bitmaps: 1 was not added.")
                   .arg(rack::kMaxLayoutElements));
    else
        Inform(Tr("The rack layout holds at most %1 texts, racks and bitmaps: %2 were not added.")
                   .arg(rack::kMaxLayoutElements)
                   .arg(refused));
}

void Sonvard3Test1::CountPicture(QObject& take)
{
    // Fetched for each picture counted, so that the text follows a language changed since the last
    // one.
    picturesProgress_->setFormat(Tr("Loading pictures: %v of %m"));
    picturesProgress_->Count(take);
}

// Collected while pictures are still loading and shown together in one box by tellPicturesUnread,
// when the last is in.
void Sonvard3Test1::PictureUnread(const QString& told) { unreadPictures_ << told; }

void Sonvard3Test1::tellPicturesUnread()
{
    if (unreadPictures_.empty() || !Inform)
        return;
    const QString told = unreadPictures_.join('\n');
    // Emptied before the box opens: a message box runs the event loop, where further pictures may
    // finish and come back here, and the same lines would be told twice.
    unreadPictures_.clear();
    Inform(told);
}

void Sonvard3Test1::tellPicturesNotPasted(int refused, std::uint64_t room)
{
    if (!Inform)
        return;
    const QString most = QString::fromStdString(pictures::MegabytesText(rack::kMaxLayoutPictureBytes));
    // Rounded down, so that the text does not promise more room than there is.
    const QString left = QString::fromStdString(pictures::MegabytesText(room, pictures::Rounding::Down));
    if (refused == 1)
        Inform(Tr("1 bitmap was not pasted: the pictures of the rack layout may take %1 MB together and %2 MB are "
                  "left.")
                   .arg(most, left));
    else
        Inform(Tr("%1 bitmaps were not pasted: the pictures of the rack layout may take %2 MB together and %3 MB are "
                  "left.")
                   .arg(refused)
                   .arg(most, left));
}

bool Sonvard3Test1::HasCtrl(int key) const { return FindCtrl(key) >= 0; }

// Gives an index into tiles_, which holds only until an element is added or removed. Elements
// without a device have the key -1, so asking for -1 finds the first of them.
int Sonvard3Test1::FindCtrl(int key) const
{
    for (size_t i = 0; i < tiles_.size(); ++i)
        if (tiles_[i] && tiles_[i]->GetDevice() == key)
            return static_cast<int>(i);
    return -1;
}

// The sheet grows to hold what comes onto it (added, dropped, opened, placed from its device), and
// the element lies on it from then on.
void Sonvard3Test1::AddElement(DCtrl* element)
{
    // The sheet grows by the element's place as set beforehand: callers give it its position and
    // size before they add it.
    growSheetTo(element->Rect());
    canvas_->AddElement(element);
    element->HoldOnParent();
    element->SetZoom(canvas_->Zoom());
    tiles_.emplace_back(element);
}

void Sonvard3Test1::addTile(DCtrl* element, const std::string& name)
{
    AddElement(element);
    // Named before the list is refilled, so that the new row already carries the name.
    element->SetName(name);
    RefreshItemList();
}

void Sonvard3Test1::AddTextCtrl(double x, double y)
{
    if (!hasLayoutRoom())
        return;
    auto* label = new BeschriftungCtrl;
    // The second value is the width, here 3 m: added at 8 on a sheet 10 m wide, the text ends at
    // 11 and the sheet grows to 11.
    label->SetHorz(static_cast<float>(x), 3.0f);
    label->SetVert(static_cast<float>(y), 0.8f);
    addTile(label, "Static Text Ctrl");
}

void Sonvard3Test1::AddBitmapCtrl(double x, double y)
{
    if (!hasLayoutRoom())
        return;
    auto* bitmap = new BildCtrl;
    bitmap->SetHorz(static_cast<float>(x), 0.5f);
    bitmap->SetVert(static_cast<float>(y), 0.8f);
    addTile(bitmap, "Bitmap Ctrl");
}

void Sonvard3Test1::AddRackCtrl(double x, double y, int units)
{
    if (!hasLayoutRoom())
        return;
    // Brought into range before the rack is made, so that its unit count and the height worked out
    // below agree.
    units = std::clamp(units, rack::kMinRackUnits, rack::kMaxRackUnits);
    auto* rackCtrl = new RackCtrl(units);
    // The frame goes 0.06 m beyond the width of the rack and 0.16 m beyond the height of its
    // units: 10 units give 10 * kRackUnit + 0.16.
    rackCtrl->SetHorz(static_cast<float>(x), static_cast<float>(rack::kRackWidth + 0.06));
    rackCtrl->SetVert(static_cast<float>(y), static_cast<float>(units * rack::kRackUnit + 0.16));
    addTile(rackCtrl, "Rack");
}

void Sonvard3Test1::dropTile(DCtrl* element)
{
    // The canvas must let go of the element first, both as part of the selection and as the
    // element of its mode; otherwise it would keep a pointer to a deleted one.
    canvas_->ClearSelection();
    if (canvas_->GetModeElement() == element)
        canvas_->SetMode(0, nullptr);
    delete element;
}

// Removes the first element with this key and gives 0, or -1 when there is none. Entries whose
// element has already gone are cleared out on the way.
int Sonvard3Test1::RemoveCtrl(int key)
{
    for (auto it = tiles_.begin(); it != tiles_.end();) {
        if (!*it) {
            it = tiles_.erase(it);
            continue;
        }
        if ((*it)->GetDevice() == key) {
            // Copied out first, since erasing the entry destroys the QPointer that the iterator
            // refers to.
            DCtrl* element = *it;
            tiles_.erase(it);
            dropTile(element);
            refreshProperties();
            tileKeysChanged();
            RefreshItemList();
            return 0;
        }
        ++it;
    }
    return -1;
}

void Sonvard3Test1::RemoveSelectedCtrls() { removeCtrls(canvas_->Selection()); }

void Sonvard3Test1::PurgeCtrls()
{
    // Destroying the old object ends the connections that have it as their context, and a new one
    // stands ready for later drops.
    pictureDrops_ = std::make_unique<QObject>(); // dropped on the sheet that is cleared
    std::vector<DCtrl*> all;
    for (const QPointer<DCtrl>& tile : tiles_)
        if (tile)
            all.push_back(tile);
    // Measured before the removal, since the pictures can no longer be asked for their size
    // afterwards.
    const bool picturesTookMuch = PicturePixelBytes(all) >= kPicturesWorthGivingBack;
    removeCtrls(all);
    // The layout's pictures are gone: so goes what they and their decodes held. A sheet without
    // (or with small ones, such as logos) leaves the heap as it is: giving back the pages a large
    // system of devices freed only has the next system fault them all in again.
    if (picturesTookMuch)
        GiveMemoryBack();
}

// The elements without a device leave the sheet here, the tiles with their devices through the
// main window. Each element that goes would place the names around it again, refill the Items
// list and tell the words of every other tile: that is done once, at the end.
void Sonvard3Test1::removeCtrls(const std::vector<DCtrl*>& elements)
{
    const RefreshPause pause(*this);
    std::vector<int> keys;
    std::vector<QPointer<DCtrl>> leaving;
    // Everything needed from elements is read here, before the first dropTile: that clears the
    // canvas's selection, which the list may have come from.
    for (DCtrl* element : elements) {
        if (element->GetDevice() != -1)
            keys.push_back(element->GetDevice());
        else
            leaving.emplace_back(element);
    }
    const std::set<const DCtrl*> gone(leaving.begin(), leaving.end());
    // The entries leave tiles_ before their elements are deleted, so that nothing run by a
    // deletion finds them there. Tiles with a device stay: they go when the main window answers
    // WhenRemoveDevices.
    std::erase_if(tiles_, [&gone](const QPointer<DCtrl>& tile) { return gone.count(tile.data()) > 0; });
    // Each is checked again, since deleting one element may have taken another with it.
    for (const QPointer<DCtrl>& element : leaving)
        if (element)
            dropTile(element);
    canvas_->ClearSelection();
    // Told once with all keys together, so that the main window can treat the removal as one step.
    if (!keys.empty() && hooks.WhenRemoveDevices)
        hooks.WhenRemoveDevices(keys);
    refreshProperties();
    tileKeysChanged();
    RefreshItemList();
}

void Sonvard3Test1::SelectCtrls(int mode)
{
    std::vector<DCtrl*> all;
    if (mode == 1)
        for (const QPointer<DCtrl>& tile : tiles_)
            if (tile)
                all.push_back(tile);
    // With a mode other than 1 the list is empty, which selects nothing and so clears the
    // selection.
    canvas_->Select(all);
}

void Sonvard3Test1::ArrangeCtrls(const std::vector<DCtrl*>& selection, int mode)
{
    std::vector<rack::MetreRect> rects;
    for (DCtrl* element : selection)
        rects.push_back(element->Rect());
    // Worked out from the places before the first move, so that moving one element does not sway
    // the next. Position i belongs to element i of the selection, and one that already stands
    // right is not touched.
    const std::vector<std::pair<float, float>> positions = rack::ArrangedPositions(rects, mode);
    for (size_t i = 0; i < positions.size(); ++i)
        if (positions[i] != std::pair{rects[i].left, rects[i].top})
            selection[i]->SetPos(positions[i].first, positions[i].second);
    redraw3D();
}

void Sonvard3Test1::ArrangeDaisyChain(DCtrl* first, int direction)
{
    if (!first || !hooks.WhenQuery)
        return;
    std::vector<int> chain;
    QueryData data;
    data.keys = &chain;
    int result = -2;
    hooks.WhenQuery(Query::DaisyChain, first->GetDevice(), data, &result);
    float x = first->Rect().left;
    float y = first->Rect().top;
    float step = direction <= 1 ? first->Rect().Height() : first->Rect().Width();
    for (int key : chain) {
        if (key == first->GetDevice())
            continue;
        switch (direction) {
        case 0:
            y += step;
            break;
        case 1:
            y -= step;
            break;
        case 2:
            x += step;
            break;
        default:
            x -= step;
            break;
        }
        const int found = FindCtrl(key);
        if (found < 0) {
            // A device without a tile leaves no gap: the position has already moved past the last
            // tile, and a step of 0 puts the next one exactly there.
            step = 0;
            continue;
        }
        DCtrl* tile = tiles_[static_cast<size_t>(found)];
        tile->SetPos(x, y);
        step = direction <= 1 ? tile->Rect().Height() : tile->Rect().Width();
    }
    redraw3D();
}

bool Sonvard3Test1::HasClipboard() const
{
    // Copied elements may have been deleted since; with all of them gone there is nothing to
    // paste.
    return std::any_of(clipboard_.begin(), clipboard_.end(), [](const QPointer<DCtrl>& e) { return !e.isNull(); });
}

// Mode 1 copies, mode 2 pastes, others do nothing. Copying only notes the elements themselves and
// the clones are made when pasting, so a paste shows the source as it is by then. Tiles of single
// devices are not taken.
void Sonvard3Test1::CopyPasteCtrls(int mode)
{
    if (mode == 1) {
        clipboard_.clear();
        for (DCtrl* element : canvas_->Selection())
            if (element->GetTypeText() == rack::kGroupType || element->GetDevice() == -1)
                clipboard_.emplace_back(element);
        return;
    }
    if (mode != 2)
        return;
    std::vector<DCtrl*> pasted;
    clipboard_.erase(std::remove(clipboard_.begin(), clipboard_.end(), nullptr), clipboard_.end());
    // Both rooms are counted down by hand as copies are made, so that one paste cannot go past a
    // limit that held when it began.
    int room = LayoutRoom();
    std::uint64_t pictureRoom = PictureRoom();
    int refused = 0;
    int refusedPictures = 0;
    // The names around the pasted elements find their place once, after all of them came.
    std::optional<RackNamePlacer::Batch> names(canvas_->RackNames());
    for (const QPointer<DCtrl>& source : clipboard_) {
        const bool layoutElement = rack::IsLayoutElement(source->GetTypeText());
        if (layoutElement && room == 0) {
            ++refused;
            continue;
        }
        // Each copy of a picture is written whole: it takes its bytes of the pictures' room.
        const auto* bitmap = dynamic_cast<const BildCtrl*>(source.data());
        const std::uint64_t pictureBytes = bitmap ? bitmap->KeptBytes() : 0;
        // A picture that does not fit is passed over and smaller ones after it still get their
        // chance: with 10 MB left, pictures of 6, 5 and 3 MB give a paste of the first and the
        // third, and 1 MB stays.
        if (pictureBytes > pictureRoom) {
            ++refusedPictures;
            continue;
        }
        // A rack has no clone of its own; its duplicate is its copy.
        auto* rackSource = dynamic_cast<const RackCtrl*>(source.data());
        std::unique_ptr<DCtrl> clone = rackSource ? rackSource->Duplicate() : source->Clone();
        if (!clone)
            continue;
        // A copy of a group tile stands for a new group of its own, with a new id.
        if (auto* group = dynamic_cast<DGroup*>(clone.get()); group && source->GetDevice() != -1) {
            device::NewBar_Group record;
            record.Type = source->GetTypeId();
            record.Text = source->GetTypeName();
            record.UserName = source->GetName() + "*";
            const rack::GeneratedId id = GenerateGroupId(group->Channels() == 4 ? "G4CH" : "G1CH");
            for (int w = 0; w < 4; ++w)
                record.Duid[w] = id.Duid().w[w];
            record.Value = static_cast<int>(id.HostWord());
            // Stands for "not added" until the hook puts the new device's id in its place.
            record.devid = -1;
            if (hooks.WhenAddItem)
                hooks.WhenAddItem(record);
            // Without a hook, or when the group was not taken, there is no device to stand for:
            // the clone is dropped here, still owned by its unique_ptr.
            if (record.devid == -1)
                continue;
            group->BindTo(record);
        }
        // Given up only after the last check, as until here leaving the loop deletes the clone.
        DCtrl* element = clone.release();
        canvas_->AddElement(element);
        element->Initialize();
        element->SetZoom(canvas_->Zoom());
        // A child put on a parent that is already visible stays hidden until it is shown.
        element->show();
        tiles_.emplace_back(element);
        pasted.push_back(element);
        if (layoutElement)
            --room;
        pictureRoom -= pictureBytes;
    }
    // Ends the batch before the boxes below can open: names would otherwise stay unplaced while
    // the user reads them.
    names.reset();
    canvas_->Select(pasted);
    tileKeysChanged();
    RefreshItemList();
    if (refused > 0)
        tellLayoutFull(refused);
    if (refusedPictures > 0)
        tellPicturesNotPasted(refusedPictures, pictureRoom);
}

void Sonvard3Test1::ShowDeviceView(int key, int pane)
{
    if (hooks.WhenShowDeviceView)
        hooks.WhenShowDeviceView(key, pane);
}

// Rebuilds the list from the canvas's children, captions left out. itemRows_ is filled in step
// with the rows, so that an index is good for both; the table must therefore not be sorted by
// itself.
void Sonvard3Test1::RefreshItemList()
{
    if (refreshHeld()) {
        held_.items = true;
        return;
    }
    // Clearing the table changes its selection, and without the flag that would reach the canvas
    // and unselect the elements there.
    selectingFromItems_ = true;
    items_->setUpdatesEnabled(false);
    // The columns that fit their contents are fitted once, after the rows are filled, not on each
    // cell.
    QHeaderView& header = *items_->horizontalHeader();
    for (const int column : {kIndexColumn, kTypeColumn})
        header.setSectionResizeMode(column, QHeaderView::Fixed);
    items_->clearContents();
    itemRows_.clear();
    int row = 0;
    // A first guess that saves growing row by row. The loop adds rows if the canvas holds more,
    // and the count is cut to the rows filled at the end.
    items_->setRowCount(static_cast<int>(tiles_.size()));
    for (QObject* child : canvas_->children()) {
        auto* element = dynamic_cast<DCtrl*>(child);
        if (!element || element->IsSlave())
            continue;
        if (row >= items_->rowCount())
            items_->setRowCount(row + 1);
        itemRows_.emplace_back(element);
        items_->setItem(row, kIndexColumn, new QTableWidgetItem(QString::number(row + 1)));
        items_->setItem(row, kCtrlColumn, new QTableWidgetItem);
        items_->setItem(row, kTypeColumn, new QTableWidgetItem(QString::fromStdString(element->GetTypeText())));
        items_->setItem(row, kNameColumn, new QTableWidgetItem(QString::fromStdString(element->GetName())));
        ++row;
    }
    items_->setRowCount(row);
    for (const int column : {kIndexColumn, kTypeColumn})
        header.setSectionResizeMode(column, QHeaderView::ResizeToContents);
    items_->setUpdatesEnabled(true);
    selectingFromItems_ = false;
    // Called after the flag is down, since it returns at once while the flag is up.
    showItemSelection();
    // Every change of the elements ends here (adds, removes, loads, edits): the boxes follow.
    redraw3D();
}

void Sonvard3Test1::redraw3D()
{
    if (view3d_)
        view3d_->update();
}

Sonvard3Test1::RefreshPause::RefreshPause(Sonvard3Test1& designer) : designer_(&designer)
{
    // Pauses may be nested: only the outermost opens the batch of names, and endRefreshPause
    // closes it when the count is back at 0.
    if (designer.held_.pauses++ == 0)
        designer.canvas_->RackNames().BeginBatch();
}

Sonvard3Test1::RefreshPause::~RefreshPause()
{
    if (designer_)
        designer_->endRefreshPause();
}

void Sonvard3Test1::endRefreshPause()
{
    if (--held_.pauses > 0)
        return;
    // Taken out and reset before the refreshes run, so that they really run instead of being noted
    // again, and nothing noted now is left for a later pause.
    const HeldRefresh held = std::exchange(held_, HeldRefresh{});
    canvas_->RackNames().EndBatch();
    if (held.products)
        refillProducts();
    if (held.words)
        tileKeysChanged();
    if (held.properties)
        refreshProperties();
    // Comes last, so that the rows show what the steps before it have changed.
    if (held.items)
        RefreshItemList();
}

// After a removal the property editor shows what is still selected (the sheet's rows for nothing).
void Sonvard3Test1::refreshProperties()
{
    if (refreshHeld()) {
        held_.properties = true;
        return;
    }
    properties_->SetElements(canvas_->Selection());
}

// A renamed element's row, wherever its name was set (the property editor, its device, a group
// handler); captions have no row.
void Sonvard3Test1::showItemName(const DCtrl* element)
{
    if (refreshHeld())
        return;
    for (size_t row = 0; row < itemRows_.size(); ++row)
        if (itemRows_[row] == element) {
            // The table gives null for a cell that has no item.
            if (QTableWidgetItem* cell = items_->item(static_cast<int>(row), kNameColumn))
                cell->setText(QString::fromStdString(element->GetName()));
            return;
        }
}

void Sonvard3Test1::showItemSelection()
{
    if (selectingFromItems_)
        return;
    selectingFromItems_ = true;
    const std::vector<DCtrl*> selection = canvas_->Selection();
    // Cleared first, because the Select flag below adds rows to those already selected and removes
    // none.
    items_->clearSelection();
    for (size_t row = 0; row < itemRows_.size(); ++row) {
        DCtrl* element = itemRows_[row];
        if (element && std::find(selection.begin(), selection.end(), element) != selection.end())
            items_->selectionModel()->select(items_->model()->index(static_cast<int>(row), 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    selectingFromItems_ = false;
}

} // namespace designer
