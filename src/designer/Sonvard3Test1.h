#pragma once

// The rack designer: a window with the sheet (canvas) in a scroll container, a toolbar above it
// and a status field for the canvas mode, the "Items" pane (every element) at the right and the
// "Properties" pane at the left. The user lays out racks, texts, bitmaps and the tiles of the
// system's devices and groups on a sheet measured in metres, zooms it in six steps, with Ctrl+F1
// to Ctrl+F6 or with the mouse wheel, and keeps the layout (texts, racks, bitmaps) in the system
// file's "GUI-Objects" part. It reaches the main window only through its hooks. One per process.
// GUI thread only.

#include "designer/DesignerHooks.h"
#include "designer/PictureIntake.h"
#include "model/BoundedFile.h"
#include "platform/FreeMemory.h"
#include "rack/ElementData.h"
#include "rack/ElementXml.h"
#include "rack/GroupDescription.h"
#include "rack/UniqueIdGenerator.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <QImage>

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

class QDockWidget;
class QMimeData;
class QLabel;
class QMenu;
class QTableWidget;
class QToolBar;

namespace device {
class GroupTableEntry;
}
namespace model {
class CDispatchBase;
}

namespace designer {

class C3DView;
class DCtrl;
class DGroup;
class DParentCtrl;
class DesignerScroller;
class DeviceSettingsEditor;
class DeviceTile;
class HeldPictures;
class PictureWorkers;
class PicturesProgress;
class PropertiesWindow;
class Scene3D;

class Sonvard3Test1 : public QMainWindow {
public:
    explicit Sonvard3Test1(model::CDispatchBase* hub, QWidget* parent = nullptr);
    ~Sonvard3Test1() override;

    // The designer of the process, null when there is none.
    static Sonvard3Test1* Instance();
    // The designer a widget (its sheet, an element on it) lies in; null when none.
    static Sonvard3Test1* Of(const QWidget* widget);

    DesignerHooks hooks;
    // The translation of user texts (English keys); untranslated without one.
    void SetTranslator(std::function<QString(std::string_view)> translate);
    // The file of the designer's dock layout ("docklayout2.dat"); read by DockInit, written when
    // the designer goes.
    void SetLayoutFile(std::string path) { layoutFile_ = std::move(path); }
    // Builds the two panes and restores the dock layout; once.
    void DockInit();
    // Writes the dock layout now (nothing before DockInit): false, with the file and the reason
    // in failure, when it could not be written. Once called, the designer's end writes nothing.
    bool StoreLayout(model::NotWritten& failure);
    // Both panes shown and docked where they start: "Items" right, "Properties" left.
    void DefaultLayout();

    // The designer document ------------------------------------------------------------------
    std::string GetXML() const;
    // The same appended to out, which grows once for it unless XmlBytesBound bytes are set aside.
    void AppendXML(std::string& out) const;
    // The most bytes the document takes written.
    std::uint64_t XmlBytesBound() const;
    // Reads the content of a "GUI-Objects" element onto the sheet, within the room it has left;
    // tells what it left out. The pictures read ahead (when given) are taken from ahead; each
    // bitmap's picture is decoded once it is on the sheet, off the GUI thread (a picture that does
    // not decode is told once the pictures coming meanwhile are in).
    rack::GuiObjectsReadResult ParseXML(pugi::xml_node guiObjects, rack::LayoutPictures* ahead = nullptr);

    // The channel-group template new groups and the channel options start from.
    const rack::GroupDescription& GroupTemplate() const { return groupTemplate_; }
    void SetGroupTemplate(const rack::GroupDescription& group) { groupTemplate_ = group; }
    // A yes/no question to the user (the first answer confirms); tests replace it.
    std::function<bool(const QString&)> Ask;
    // A message to the user; tests replace it.
    std::function<void(const QString&)> Inform;
    // The id of a new group with its host word: the program's generator; tests replace it.
    std::function<rack::GeneratedId(const char* prefix)> GenerateGroupId = rack::NewGroupId;
    // Gives what the process freed back to the system: once the pictures coming onto a sheet are
    // in, and when a sheet whose pictures took much memory is cleared (PurgeCtrls). Tests count it.
    std::function<void()> GiveMemoryBack = platform::ReleaseFreedMemory;

    // The product designer data editor.
    void EditDeviceSettings(shell::CustomDeviceData* data);

    // Zoom and view ----------------------------------------------------------------------------
    // Pixels per metre = 100 x max(minimum, factor).
    void SetZoom(float factor);
    float MinimumZoom() const { return minimumZoom_; }
    // One step of the mouse wheel (delta above 0 zooms in).
    void WheelZoom(int delta);
    // The sheet is never smaller than what its elements reach (DParentCtrl::SetSheetSize).
    void SetSheetSize(double width, double height);

    // Device and group tiles -------------------------------------------------------------------
    DeviceTile* AddBoxCtrl(double x, double y, const QImage& picture, double width, double height);
    DeviceTile* AddAmpCtrl(double x, double y, const QImage& picture, int units);
    DeviceTile* AddControllerCtrl(double x, double y, const QImage& picture, int units);
    // The tile of a device at the place its GUI parameter words keep (4 words; else at 0, 0).
    void PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& words);
    // The tile of a device dropped at a point of the canvas, then the tiles of the devices
    // daisy-chained behind it, lined up below it.
    void AddDeviceCtrl(QPoint at, const device::DeviceInfo& info, int kind);
    // The Add menu's product entry: a new planned device of the product and its tile.
    void AddNewDeviceControlCB(QPoint at, int productIndex);
    void AddChannelGroupCtrl(QPoint at, const device::GroupInfo& group, int type);
    DGroup* AddGroup1Ctrl(double x, double y, int id);
    DGroup* AddGroup4Ctrl(double x, double y, int id);
    DGroup* AddDefaultGroupCtrl(double x, double y, int id);
    // The tile of a group a group handler read from a system file (stored: its "GroupCtrl").
    void AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored);
    // The tile of a group read from a device's group table, unless one has its id.
    void AddGroupCtrlFromDevice(const device::GroupTableEntry& entry);
    std::vector<int> GetGUIParameter(int key) const;
    // The "GroupCtrl" text of the group tile with this id; empty when none.
    std::string FindGroupCtrl(const device::DUID& id) const;
    int UpdateCtrlDevice(int oldKey, int newKey);
    void SyncWithDevices(const std::set<int>& keys);
    void Draw3DCtrls(Scene3D& scene);
    // The keys of all tiles (device keys and group ids) whenever they change; any thread may
    // read what it was told.
    std::function<void(const std::vector<int>& keys)> WhenTileKeysChanged;
    // A tile's GUI parameter words whenever they change (its place, lock or caption).
    std::function<void(int key, const std::vector<int>& words)> WhenTileWordsChanged;
    void TileWordsChanged(const DCtrl& tile);

    // Drops and the sheet's commands --------------------------------------------------------------
    // A drag over (or drop on) the canvas at p, in canvas pixels. A picture dropped comes onto the
    // sheet where it was dropped once it is taken in, off the GUI thread; PurgeCtrls gives it up.
    void DragAndDrop(QPoint p, DropClip& clip);
    // The property editor's requests: sheet settings (1 .. 14) and the device actions (17, 18).
    void SheetCommand(int command, int value, double number, void* out);
    // A picture taken in for the sheet (PictureTake): the status bar counts it until it goes.
    void CountPicture(QObject& take);
    // The workers that take pictures in for the sheet.
    designer::PictureWorkers& PictureWorkers() { return *pictureWorkers_; }
    // The pictures the sheet's bitmaps hold for drawing, within the layout's room for them.
    designer::HeldPictures& HeldPictures() { return *heldPictures_; }
    // A bitmap's picture that was not decoded, told (why) once the pictures coming are in.
    void PictureUnread(const QString& told);

    // Elements ---------------------------------------------------------------------------------
    // The texts, racks and bitmaps the sheet still has room for (rack::kMaxLayoutElements in all):
    // adding, pasting, dropping and reading take no more, so a saved layout reads back whole.
    int LayoutRoom() const;
    // The bytes the pictures of the layout may still take (rack::kMaxLayoutPictureBytes in all),
    // not counting replaced's: dropping, pasting, choosing a bitmap's file and reading take no
    // more, so a saved system file reads back whole.
    std::uint64_t PictureRoom(const DCtrl* replaced = nullptr) const;
    bool HasCtrl(int key) const;
    int FindCtrl(int key) const;
    void AddTextCtrl(double x, double y);
    void AddBitmapCtrl(double x, double y);
    void AddRackCtrl(double x, double y, int units);
    // Adds an element made elsewhere to the tile list and the canvas; the sheet grows to hold it.
    void AddElement(DCtrl* element);
    int RemoveCtrl(int key);
    void RemoveSelectedCtrls();
    void PurgeCtrls();
    void SelectCtrls(int mode);
    void ArrangeCtrls(const std::vector<DCtrl*>& selection, int mode);
    void ArrangeDaisyChain(DCtrl* first, int direction);
    void CopyPasteCtrls(int mode);
    bool HasClipboard() const;
    void ShowDeviceView(int key, int pane);
    void RefreshItemList();

    // Holds back the refreshes that follow each added or removed tile while it lives (the Items
    // list, the words of every tile told to the main window, the product list and pictures, the
    // property editor after a removal, the names of the devices in racks): taken around changes
    // of many tiles in one turn (a system load or clear), which then refresh once at its end.
    // The tile keys and the changed tile's words are still told at once: device handlers on any
    // thread ask whether their device stands in the rack.
    class RefreshPause {
    public:
        explicit RefreshPause(Sonvard3Test1& designer);
        ~RefreshPause();
        RefreshPause(const RefreshPause&) = delete;
        RefreshPause& operator=(const RefreshPause&) = delete;

    private:
        QPointer<Sonvard3Test1> designer_;
    };

    // Menus, built without running them (RunMenu runs them).
    void BuildAddMenu(QMenu& menu, QPoint at);
    void BuildContextMenu(QMenu& menu, DCtrl* element);
    void BuildWindowsMenu(QMenu& menu);
    std::function<void(QMenu&)> RunMenu;

    DParentCtrl& Canvas() const { return *canvas_; }
    DesignerScroller& Scroller() const { return *scroller_; }
    const std::vector<QPointer<DCtrl>>& Tiles() const { return tiles_; }
    const std::vector<shell::CustomDeviceData>& Products() const { return products_; }
    PropertiesWindow& Properties() const { return *properties_; }
    // The 3D view, made and its pane shown on first use.
    C3DView& Show3DView();
    QTableWidget& Items() const { return *items_; }
    QToolBar& Tools() const { return *toolbar_; }
    QLabel& ModeField() const { return *modeField_; }
    DeviceSettingsEditor& SettingsEditor();
    model::CDispatchBase* Hub() const { return hub_; }
    QString Tr(std::string_view key) const;

private:
    void buildToolbar();
    void buildCanvas();
    void installZoomKeys();
    void onSelection(const std::vector<DCtrl*>& selection);
    void onElementEvent(DCtrl* element, int code);
    void onModeChanged();
    void showItemSelection();
    void showItemName(const DCtrl* element);
    void redraw3D();
    void openAddMenu(QPoint at);
    void openWindowsMenu();
    void refillProducts();
    void addSelectionEntries(QMenu& menu);
    void addProductMenus(QMenu& menu, QPoint at);
    void addTile(DCtrl* element, const std::string& name);
    // False, telling the user, when the sheet has no room for another text, rack or bitmap.
    bool hasLayoutRoom();
    void tellLayoutFull(int refused);
    void tellPicturesNotPasted(int refused, std::uint64_t room);
    void tellPicturesUnread();
    void dropPicture(QPoint p, DropClip& clip, const QMimeData& data);
    void placeDroppedPicture(QPointF at, PictureIntake picture);
    void placeTile(DCtrl* element, double x, double y, double width, double height);
    DeviceTile* addDeviceTile(const shell::CustomDeviceData& product, const QImage& picture, double x, double y);
    DeviceTile* tileForProduct(const std::string& typeName, double x, double y);
    void bindTile(DeviceTile& tile, int key, const std::string& name, const std::string& typeName, int typeCode);
    void addDeviceCtrl(QPoint at, const device::DeviceInfo& info, int kind, std::set<int>& visited);
    void settleGroupsOf(int key);
    DGroup* addGroup(double x, double y, int id, int channels, int typeId, double width, double height);
    DGroup* addGroupTile(DGroup* tile, double x, double y, double width, double height);
    // Tells the tile keys and the tiles' words; while refreshes are held only changed's words.
    void tileKeysChanged(const DCtrl* changed = nullptr);
    bool refreshHeld() const { return held_.pauses > 0; }
    void endRefreshPause();
    void onElementSelected();
    void dropTile(DCtrl* element);
    void removeCtrls(const std::vector<DCtrl*>& elements);
    void refreshProperties();
    void saveLayout();
    // The sheet grows, in whole metres, to hold what comes onto it.
    void growSheetTo(const rack::MetreRect& extent);
    // The canvas as large as the sheet at the current scale, its edges where an element's edges on
    // the sheet's edges lie.
    void resizeCanvasToSheet();
    void fitMinimumZoom(QSize view);
    QPointF ToMetres(QPoint at) const;

    model::CDispatchBase* hub_;
    std::function<QString(std::string_view)> translate_;
    DParentCtrl* canvas_ = nullptr;
    DesignerScroller* scroller_ = nullptr;
    std::unique_ptr<DeviceSettingsEditor> settings_;
    std::vector<shell::CustomDeviceData> products_;
    std::vector<QPointer<DCtrl>> tiles_;
    std::vector<QPointer<DCtrl>> clipboard_;
    QTableWidget* items_ = nullptr;
    std::vector<QPointer<DCtrl>> itemRows_; // the element of each row of the Items list
    PropertiesWindow* properties_ = nullptr;
    C3DView* view3d_ = nullptr;
    std::vector<QImage> pictures_; // the product pictures, by product
    QDockWidget* itemsPane_ = nullptr;
    QDockWidget* propertiesPane_ = nullptr;
    QDockWidget* view3dPane_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* modeField_ = nullptr;
    PicturesProgress* picturesProgress_ = nullptr;
    QStringList unreadPictures_; // why the bitmaps' pictures did not decode, not told yet
    std::string layoutFile_;
    float minimumZoom_ = 1.0f;
    bool dockInitDone_ = false;
    bool layoutStored_ = false;
    bool selectingFromItems_ = false;
    // The refreshes a RefreshPause held back.
    struct HeldRefresh {
        int pauses = 0;
        bool items = false;
        bool words = false;
        bool products = false;
        bool properties = false;
    } held_;
    std::unique_ptr<QObject> wheelFilter_;
    // The pictures dropped and still being taken in are its children (PictureTake).
    std::unique_ptr<QObject> pictureDrops_ = std::make_unique<QObject>();
    std::unique_ptr<designer::PictureWorkers> pictureWorkers_;
    std::unique_ptr<designer::HeldPictures> heldPictures_;
    rack::GroupDescription groupTemplate_;
};

} // namespace designer
