#pragma once

// The main window's side of the rack designer: it owns the designer (content of the
// "NewGroupManager" pane), answers the designer's fourteen hooks from the device map, the group
// map, the product table and the GUI pages, tells the device handlers whether their device
// stands in the rack and where, gives the system file the designer's layout part and its tile
// placements, and starts the drags of devices and groups out of the main window's panes.
// Threading: GUI thread, except IsPlacedInRack, UpdateCtrlDevice and GetDesignerDeviceValues,
// which device handlers call from any thread (they read what the designer last told them), and
// ReadAhead, which the worker that reads a system file calls.

#include "designer/Sonvard3Test1.h"
#include "device/GroupEngine.h"
#include "device/RackDesignerLink.h"
#include "sysfile/SystemDevices.h"

#include <QPointer>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

class QObject;
class QWidget;

namespace app {

class Sonvard3;

class DesignerHost final : public sysfile::SystemDesigner,
                           public device::RackDesignerLink,
                           public device::GroupRebuildServices {
public:
    DesignerHost(Sonvard3& window, std::string layoutFile);
    ~DesignerHost() override;
    DesignerHost(const DesignerHost&) = delete;
    DesignerHost& operator=(const DesignerHost&) = delete;

    designer::Sonvard3Test1& Designer() const { return *designer_; }
    // "Default Layout": the designer's panes where they start.
    void DefaultLayout();
    // A filter that starts the drag of a device out of the device tree (one per tile).
    QObject* DeviceDragFilter() const { return deviceDrag_.get(); }
    // Lets the group tabs be dragged onto the designer.
    void WatchGroupTabs(QWidget& tabBar);

    // SystemDesigner.
    std::string GetXML() override;
    void HandTilePlaces() override;
    void AppendXML(std::string& out) override;
    std::uint64_t XmlBytesBound() override;
    // The layout's pictures (rack::LayoutPictures), on any thread.
    std::unique_ptr<sysfile::LayoutReadAhead> ReadAhead(pugi::xml_node guiObjects) const override;
    int ParseXML(pugi::xml_node guiObjects, sysfile::LayoutReadAhead* ahead) override;
    std::vector<std::string> ParseReport() const override { return lastRead_.skipped; }
    sysfile::LayoutLosses ParseLosses() const override { return {lastRead_.leftOut, lastRead_.cut}; }
    void ClearLayout() override;
    void PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& verifyInfo) override;
    void AddGroupCtrlFromDevice(const device::GroupTableEntry& entry) override;

    // RackDesignerLink.
    bool IsPlacedInRack(int devid) const override;
    void SyncWithDevices(const std::set<int>& devids) override;
    void UpdateCtrlDevice(int oldDevid, int newDevid) override;
    std::vector<int> GetDesignerDeviceValues(int devid) const override;

    // GroupRebuildServices (a device's groups rebuilt from its table).
    int Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel) override;

    // The group views' side.
    void RemoveTile(int key);
    std::string FindGroupCtrl(const device::DUID& id) const;
    void AddGroupCtrl(const device::NewBar_Group& group, pugi::xml_node stored);
    bool HasTile(int key) const;

    // The hooks, one by one (public for the tests of the main window's answers).
    void AcceptDeviceDrop(const std::vector<int>& keys, designer::DropClip& clip, device::DeviceInfo& info, int& kind);
    void AcceptGroupDrop(const std::vector<int>& keys, designer::DropClip& clip, device::GroupInfo& group, int& kind);
    void Populate();
    void CreateItem(device::NewBar_Group& entry);
    void GroupCommand(int command, designer::GroupCommandParam& param);
    void Query(int command, int value, designer::QueryData& data, int* result);

private:
    void installHooks();
    void rememberKeys(const std::vector<int>& keys);
    void rememberWords(int key, const std::vector<int>& words);

    Sonvard3& window_;
    QPointer<designer::Sonvard3Test1> designer_;
    std::unique_ptr<QObject> deviceDrag_;
    std::unique_ptr<QObject> groupDrag_;
    rack::GuiObjectsReadResult lastRead_;
    mutable std::mutex placedLock_;
    std::set<int> placed_;
    std::map<int, std::vector<int>> words_;
};

// The group id a drag of the main window carries; -1 when it carries none.
int GetDragSourceIndex(const QMimeData* data);

} // namespace app
