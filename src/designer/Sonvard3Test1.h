#pragma once

// The rack designer: a window with the sheet (canvas) in a scroll container, a toolbar above it
// and a status field for the canvas mode, the "Items" pane (every element) at the right and the
// "Properties" pane at the left. The user lays out racks, texts, bitmaps and the tiles of the
// system's devices and groups on a sheet measured in metres, zooms it in six steps, with Ctrl+F1
// to Ctrl+F6 or with the mouse wheel, and keeps the layout (texts, racks, bitmaps) in the system
// file's "GUI-Objects" part. It reaches the main window only through its hooks. One per process.
// GUI thread only.

#include "designer/DesignerHooks.h"
#include "rack/ElementData.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

class QDockWidget;
class QLabel;
class QMenu;
class QTableWidget;
class QToolBar;

namespace model {
class CDispatchBase;
}

namespace designer {

class DCtrl;
class DParentCtrl;
class DesignerScroller;
class DeviceSettingsEditor;

class Sonvard3Test1 : public QMainWindow {
public:
    explicit Sonvard3Test1(model::CDispatchBase* hub, QWidget* parent = nullptr);
    ~Sonvard3Test1() override;

    // The designer of the process, null when there is none.
    static Sonvard3Test1* Instance();

    DesignerHooks hooks;
    // The translation of user texts (English keys); untranslated without one.
    void SetTranslator(std::function<QString(std::string_view)> translate);
    // The file of the designer's dock layout ("docklayout2.dat"); read by DockInit, written when
    // the designer goes.
    void SetLayoutFile(std::string path) { layoutFile_ = std::move(path); }
    // Builds the two panes and restores the dock layout; once.
    void DockInit();
    // Both panes shown and docked where they start: "Items" right, "Properties" left.
    void DefaultLayout();

    // The designer document ------------------------------------------------------------------
    std::string GetXML() const;
    // Reads the content of a "GUI-Objects" element; one line per part that was left out.
    std::vector<std::string> ParseXML(pugi::xml_node guiObjects);

    // The product designer data editor.
    void EditDeviceSettings(shell::CustomDeviceData* data);

    // Zoom and view ----------------------------------------------------------------------------
    // Pixels per metre = 100 x max(minimum, factor).
    void SetZoom(float factor);
    float MinimumZoom() const { return minimumZoom_; }
    // One step of the mouse wheel (delta above 0 zooms in).
    void WheelZoom(int delta);
    void SetSheetSize(double width, double height);

    // Elements ---------------------------------------------------------------------------------
    bool HasCtrl(int key) const;
    int FindCtrl(int key) const;
    void AddTextCtrl(double x, double y);
    void AddBitmapCtrl(double x, double y);
    void AddRackCtrl(double x, double y, int units);
    // Adds an element made elsewhere to the tile list and the canvas.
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

    // Menus, built without running them (RunMenu runs them).
    void BuildAddMenu(QMenu& menu, QPoint at);
    void BuildContextMenu(QMenu& menu, DCtrl* element);
    void BuildWindowsMenu(QMenu& menu);
    std::function<void(QMenu&)> RunMenu;

    DParentCtrl& Canvas() const { return *canvas_; }
    DesignerScroller& Scroller() const { return *scroller_; }
    const std::vector<QPointer<DCtrl>>& Tiles() const { return tiles_; }
    const std::vector<shell::CustomDeviceData>& Products() const { return products_; }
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
    void openAddMenu(QPoint at);
    void openWindowsMenu();
    void refillProducts();
    void addSelectionEntries(QMenu& menu);
    void addProductMenus(QMenu& menu, QPoint at);
    void addTile(DCtrl* element, const std::string& name);
    void dropTile(DCtrl* element);
    void saveLayout();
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
    QWidget* properties_ = nullptr;
    QDockWidget* itemsPane_ = nullptr;
    QDockWidget* propertiesPane_ = nullptr;
    QToolBar* toolbar_ = nullptr;
    QLabel* modeField_ = nullptr;
    std::string layoutFile_;
    float minimumZoom_ = 1.0f;
    bool dockInitDone_ = false;
    bool selectingFromItems_ = false;
    std::unique_ptr<QObject> wheelFilter_;
};

} // namespace designer
