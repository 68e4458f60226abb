#pragma once

// A program's devices and groups for the system file tests: model handlers over the program's
// description file (planned or physical), group handlers over its group descriptions, and a
// rack designer that keeps one tile element per placed device. Records what the rebuild and the
// merge ask of it.

#include "device/DeviceFakes.h"
#include "device/GroupServices.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "sysfile/SystemDevices.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace device {
class CDefaultGroupHandler2;
class CDeviceHandler;
} // namespace device

namespace systests {

// One type of every model family.
inline const std::vector<int> kFamilyTypes = {99, 101, 106, 107, 110, 112, 115, 116, 120, 123, 125};

class FakeSystem final : public sysfile::SystemDevices,
                         public sysfile::SystemDesigner,
                         public device::GroupHandlerServices {
public:
    // With ioThreads, devices found on a (simulated) network can be connected.
    explicit FakeSystem(int ioThreads = 0);
    ~FakeSystem() override;

    // A planned device of a type, named, of a product (the type's described name when empty);
    // its devid, -1 when refused.
    int AddPlanned(int type, const std::string& name, const std::string& product = {});
    // A device of a product found at address:port, connecting (Settle waits for its load); its
    // devid, -1 when it was refused or could not connect.
    int AddFound(int type, const std::string& product, const std::string& address, int port);
    // Waits until the devices are online and have answered everything sent to them; the names
    // of those that have not.
    std::vector<std::string> Settle(const std::vector<int>& devids);

    // SystemDevices.
    std::vector<device::CDeviceHandler*> GetDeviceHandlers() override;
    device::CDeviceHandler* FindDeviceHandler(int devid) override;
    int GUI_AddDevice(device::DeviceInfo& info, bool isVirtual) override;
    void RemoveAllDevices() override;
    int MergeDevice(int virtualDevid, int realDevid) override;
    std::vector<device::CGroupHandler2*> GetGroupHandlers() override;
    device::CGroupHandler2* FindGroupHandler(int groupid) override;
    int GUI_AddGroup(device::GroupInfo& info) override;
    int Group_AddDevice(int devid, const device::_GroupInfoGui& group, int channel) override;

    // SystemDesigner.
    std::string GetXML() override;
    void HandTilePlaces() override;
    int ParseXML(pugi::xml_node guiObjects, sysfile::LayoutReadAhead* ahead) override;
    void ClearLayout() override { tiles.clear(); }
    void PlaceDeviceCtrl(const device::DeviceInfo& info, const std::vector<int>& verifyInfo) override;
    void AddGroupCtrlFromDevice(const device::GroupTableEntry& entry) override;

    // GroupHandlerServices.
    device::GroupEngine* FindDeviceGroups(int devid) override;
    int Group_SetValue(int devid, const device::DUID& duid, int kind, int band, int value) override;
    int Group_SetValue(int devid, const device::DUID& duid, const std::vector<int>& words) override;
    void SetGroupTabText(int, const std::string&) override {}
    void RemoveGroupTab(int) override {}
    void RemoveGroupPage(int) override {}
    bool FindGroupPage(int, std::vector<device::GroupBandDiagram*>&) override { return false; }
    void CheckMainThread(const std::string&) const override {}
    void ShowGroupMessage(const std::string&) override {}
    bool IsDUID(const device::DUID&) const override { return true; }
    void GenerateDUID(device::DUID& duid, const std::string&) override { duid = device::DUID(0x5000 + ++duids, 1, 2, 3); }
    std::string FindGroupCtrl(const device::DUID&) const override { return {}; }
    void AddGroupCtrl(const device::NewBar_Group&, pugi::xml_node) override {}

    fakes::FakeApp app;
    model::CDispatchBase hub;
    std::vector<std::unique_ptr<device::CDeviceHandler>> handlers;
    std::vector<std::unique_ptr<device::CDefaultGroupHandler2>> groups;

    // The designer: tile names in order, as its element holds them; -1 makes reading it fail.
    std::vector<std::string> tiles;
    // The place of every placed device's tile, which GetXML hands to the devices as the real
    // designer does (empty: none).
    std::vector<int> tilePlace;
    int designerParseResult = 0;
    std::vector<int> placedTiles;
    std::vector<device::GroupTableEntry> groupTiles;
    // (devid, group name, channel) of every membership asked for.
    std::vector<std::tuple<int, std::string, int>> memberships;
    // (virtual, real) of every merge asked for, and the answer the fake gives.
    std::vector<std::pair<int, int>> merges;
    int mergeAnswer = 0;
    // Set: the real device's handler answers the merge itself.
    bool handlersMerge = false;
    // Types whose add fails.
    std::vector<int> refusedTypes;
    // Parameter lists of device and group types that stand in for those of the program's
    // description files.
    std::map<int, model::ObjectList> deviceTypes;
    std::map<int, model::ObjectList> groupTypes;

private:
    int duids = 0;
};

} // namespace systests
