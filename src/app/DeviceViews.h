#pragma once

// The main window's widgets of the devices: the device tab bar with each device's page, the
// monitoring column list with each device's monitor page, and the device tree with the tiles.
// The device map (shell::DeviceSystem) and the device handlers drive them through these
// interfaces. Pages are owned here and are deleted in their tab or column. A device page is built
// from its template when its tab is first shown (or the page is asked for): most tabs of a large
// system are never looked at. While builds are held (devices added in bulk, the window locked
// for a scan's adding), tabs shown in passing stay empty and the one shown at the end is built.
// Monitor pages are built when the monitoring list (the meter bridge) shows. A planned device has
// no tile in the device tree, which lists the devices on the network; its tab caption is grey and
// its monitor page shows faded: it has no readings. While a device loads its values (its tile
// shows it connected, not yet online), a note above the device tabs says so when its page is
// shown, and its monitor page shows faded: the readings wait behind the load. So too while the
// device's readings are older than its link's answer bound (a device nobody looks at is read
// seldom, a slow one may owe many requests): until newer ones are in. The device refreshes its
// tile when its readings grow older than the bound, and the pages derive this anew then, as they
// do when a page is turned to or the meter bridge opened.
// GUI thread only.

#include "app/KeyedTabs.h"
#include "device/DeviceInfo.h"
#include "device/DeviceLife.h"
#include "device/DeviceListView.h"
#include "device/NetworkTreeView.h"
#include "shell/DeviceWindowView.h"
#include "shell/ProductTable.h"

#include <QImage>
#include <QObject>
#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace CtrlColumnList {
class ColumnList;
}
namespace guiobj {
class CFactory;
class DeviceControlMap;
} // namespace guiobj
namespace deviceui {
class DeviceCtrl;
class DeviceUiServices;
} // namespace deviceui

namespace app {

class LoadingNote;
struct ProductPictures;
class TreeRowFit;

class DeviceViews final : public shell::DeviceWindowView, public device::DeviceListView, public device::NetworkTreeView {
public:
    struct Parts {
        QTabWidget& tabs;
        LoadingNote& note; // in the line above the tabs
        QTreeWidget& tree;
        const guiobj::DeviceControlMap& templates;
        deviceui::DeviceUiServices& tileServices;
    };
    explicit DeviceViews(Parts parts);
    ~DeviceViews() override;

    // Set once loading has ended.
    void SetProducts(shell::PRODUCTNAMES products, const std::map<std::string, ProductPictures>* pictures);
    void SetUserModes(std::function<bool()> debug, std::function<bool()> manufacturer);
    // Scales the pages in tabs and the monitor pages with their tiles by factor once; pages
    // added later get the whole scale.
    void ZoomPages(float factor);
    // The monitor list's tile size at scale 1.
    void SetMonitorTileSize(QSize size);
    // A tile press selects its device.
    void SetSelectAction(std::function<void(int devid)> select) { select_ = std::move(select); }
    // The user chose the tab of devid (0: the placeholder); the tab is already shown.
    void SetTabChosenAction(std::function<void(int devid)> chosen) { tabChosen_ = std::move(chosen); }
    // Runs when a device's page or monitor page has been built from its template and bound to
    // the device.
    void SetPageBuiltAction(std::function<void(int devid)> built) { pageBuilt_ = std::move(built); }
    // Where notes on devices of the network go (the network view).
    void SetNetworkNote(std::function<void(const std::string&, const std::string&)> note) { note_ = std::move(note); }
    CtrlColumnList::ColumnList& MonitoringList() { return *monitoring_; }
    // Holds back laying out the device tabs and the monitor list while it lives: taken around
    // adding many devices in one turn, which then lay out once at its end.
    class LayoutPause {
    public:
        explicit LayoutPause(DeviceViews& views);
        ~LayoutPause();
        LayoutPause(const LayoutPause&) = delete;
        LayoutPause& operator=(const LayoutPause&) = delete;

    private:
        struct Held;
        std::unique_ptr<Held> held_;
    };
    // Holds page builds while the window takes no input (see the top).
    void HoldPageBuilds(bool hold);
    // The device page of devid, built now when it was not yet.
    guiobj::CFactory* DevicePage(int devid);
    bool IsDevicePageBuilt(int devid) const { return devicePages_.count(devid) != 0; }
    // The monitor page of devid, built now (with every other one waiting) when it was not yet.
    guiobj::CFactory* MonitorPage(int devid);
    int TabCount() const;

    // DeviceWindowView.
    void CreateDevGUI(const device::DeviceInfo& info) override;
    void AddDeviceTab(int devid, const std::string& caption) override;
    void SetPlanned(int devid, bool planned) override;
    bool IsPlanned(int devid) const { return planned_.count(devid) != 0; }
    // The note the device's page has, as last derived from its life.
    device::PageNote NoteOf(int devid) const;
    // Whether the device's monitor page shows its present readings (it is not drawn faded).
    bool ShowsReadings(int devid) const;
    // A device on the network that is not connected: its monitor page says so.
    bool IsOffline(int devid) const { return offline_.count(devid) != 0; }
    // The text across the device's faded monitor page: "Offline" for a device that is not
    // connected, else none.
    QString MonitorCaption(int devid) const;
    int CurrentDeviceTab() const override;
    void ShowDeviceTab(int devid) override;
    std::string DeviceIconName(const std::string& typeName) const override;
    void AddDeviceNode(int devid, device::DeviceTileView& tile) override;
    void RemoveMonitor(int devid) override;
    void RemoveDesignerTile(int devid) override
    {
        if (removeTile_)
            removeTile_(devid);
    }
    // The rack designer's removal of a tile, and the filter that starts a tile's drag out of
    // the device tree.
    void SetDesignerHooks(std::function<void(int devid)> removeTile, QObject* dragFilter)
    {
        removeTile_ = std::move(removeTile);
        dragFilter_ = dragFilter;
    }
    void RefreshDeviceTree() override;
    void NoteNetworkDevice(const std::string& address, const std::string& note) override
    {
        if (note_)
            note_(address, note);
    }

    // DeviceListView.
    void RemoveDeviceListEntry(int) override {}
    void SetDeviceListName(int devid, const std::string& name) override;
    void RefreshDeviceList() override {}
    void RemovePerDeviceEntries(int devid) override;

    // NetworkTreeView.
    int FindTreeRow(int devid) const override;
    bool IsValidTreeRow(int row) const override;
    void SetTreeRowHighlight(int row, bool on) override;
    void RemoveTreeRow(int row) override;
    void RefreshTree() override { RefreshDeviceTree(); }
    std::unique_ptr<device::DeviceTileView> CreateDeviceTile(device::CDeviceHandler& handler) override;

private:
    guiobj::CFactory& fillPage(std::map<int, std::unique_ptr<guiobj::CFactory>>& pages, const device::DeviceInfo& info,
                               int kind, const char* logText);
    QTreeWidgetItem* nodeAt(int row) const;
    void buildPage(int devid);
    void buildShownPage();
    void buildMonitor(const device::DeviceInfo& info);
    // Scales a monitor page by factor from the room a tile gives it at the scale zoom: its
    // controls that fill the tile take their places in that room first.
    void scaleMonitor(guiobj::CFactory& page, float zoom, float factor) const;
    // The room a tile leaves its page inside its margins at the scale zoom.
    QSize monitorRoom(float zoom) const;
    int monitorPlace(int devid) const;
    void buildMonitors();
    bool buildsHeld() const { return heldByLock_ || buildPauses_ > 0; }
    // Derives what the device's pages show from its life and the age of its readings (asking the
    // device to tell its tile when newer readings are in).
    void checkLife(int devid);
    void setOffline(int devid, bool offline);
    // The note above the tabs when devid's page is shown, and the fading of its monitor page,
    // as they are now.
    void showState(int devid);
    // Says a failure's text in the status line unless it was said last; an empty text forgets it.
    void tellFailure(int devid, const QString& text);
    void showNote();
    QString noteText(int devid, device::PageNote note) const;

    Parts parts_;
    KeyedTabs tabs_;
    std::unique_ptr<TreeRowFit> rowFit_;
    shell::PRODUCTNAMES products_;
    const std::map<std::string, ProductPictures>* pictures_ = nullptr;
    std::function<bool()> debug_ = [] { return false; };
    std::function<bool()> manufacturer_ = [] { return false; };
    std::function<void(int)> select_;
    std::function<void(int)> tabChosen_;
    std::function<void(int)> pageBuilt_;
    std::function<void(const std::string&, const std::string&)> note_;
    std::function<void(int)> removeTile_;
    QObject* dragFilter_ = nullptr;
    QMetaObject::Connection tabChoice_;
    float zoom_ = 1.0f;
    QSize monitorTile_;
    std::unique_ptr<CtrlColumnList::ColumnList> monitoring_;
    LoadingNote& loadingNote_;
    std::map<int, std::unique_ptr<guiobj::CFactory>> devicePages_;
    std::map<int, std::unique_ptr<guiobj::CFactory>> monitorPages_;
    std::map<int, device::DeviceInfo> unbuiltPages_; // device pages whose tab was not shown yet
    std::vector<device::DeviceInfo> unbuiltMonitors_; // in the order their devices came
    std::set<int> planned_; // devices added without a device on the network
    std::map<int, device::LifeShown> shown_; // what the pages of the devices on the network show
    std::map<int, QString> toldFailures_;    // the failure last said in the status line, by device
    std::set<int> offline_; // devices on the network that are not connected
    std::map<int, QPointer<deviceui::DeviceCtrl>> tiles_; // the devices on the network
    std::unique_ptr<QObject> monitoringShown_;
    bool heldByLock_ = false;
    int buildPauses_ = 0;
};

} // namespace app
