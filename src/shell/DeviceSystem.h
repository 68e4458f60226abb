#pragma once

// The devices of the main window: the device map (device id -> owned model handler, in the
// order added), adding devices by type (planned or found on the network), removing, closing and
// selecting them, and the queries and fan-out operations every other part reaches a device by.
// The widgets (pages, tabs, monitoring columns, device-tree nodes) are built through
// DeviceWindowView, so this class holds no Qt.
//
// Threading: GUI thread, except where an operation says otherwise. The map is changed only on
// the GUI thread and under its lock; IsIpInUse, FindDeviceHandler and the counts may be called
// from any thread and read it under the lock. Handlers leave the map before they are deleted,
// outside the lock.

#include "device/DeviceInfo.h"
#include "device/HandlerServices.h"
#include "models/ModelHandler.h"
#include "netscan/DeviceCreation.h"
#include "shell/AutoRenamer.h"
#include "shell/DeviceStoreRun.h"
#include "shell/ProductTable.h"

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace comm {
class ComClass;
}
namespace device {
class CDeviceHandler;
class DeviceFileServices;
class NewBar_Group;
} // namespace device
namespace model {
class CDispatchBase;
}

namespace shell {

class DeviceWindowView;

// User modes and identity that adding a device depends on.
struct DeviceSystemModes {
    std::function<bool()> isDebugMode = [] { return false; };
    std::function<bool()> isManufacturerDebugMode = [] { return false; };
    int manufacturerId = 0;
};

class DeviceSystem : public models::ModelShellServices, public netscan::PhysicalDeviceAdder {
public:
    DeviceSystem(model::CDispatchBase& hub, const device::HandlerServices& services, DeviceWindowView& view);
    ~DeviceSystem() override;
    DeviceSystem(const DeviceSystem&) = delete;
    DeviceSystem& operator=(const DeviceSystem&) = delete;

    void SetModes(DeviceSystemModes modes) { modes_ = std::move(modes); }
    void SetProducts(PRODUCTNAMES products) { products_ = std::move(products); }
    // The device names: the free-name test, the default names of new devices and the renaming
    // run (the "Auto Renamer" sets its options here).
    AutoRenamer& Names() { return *names_; }
    void SetDefaultDeviceName(std::string name) { names_->SetDefaultName(std::move(name)); }
    void SetLiveDataSettings(const models::LiveDataSettings* settings) { liveSettings_ = settings; }
    // The file dialogs and prompts of the handlers' file commands (null: none).
    void SetFileServices(device::DeviceFileServices* files) { files_ = files; }
    // The manufacturer option that lets a merge take over the system parameters marked special.
    void SetMergeSpecialParameters(bool on) { mergeSpecial_ = on; }
    // Any thread: merges run on the merge job.
    bool MergeSpecialParameters() const override { return mergeSpecial_; }
    // Logs the swap and notes it for the network view.
    void ReportReplacedDevice(int devid, const std::string& address, int oldSerial, int newSerial) override;
    void ReportReplacementEnded(int devid, const std::string& address) override;
    // A device reports another firmware version than its record held (GUI thread): the windows
    // that show it follow.
    void ReportFirmwareVersion(int devid) override;
    void SetFirmwareVersionChanged(std::function<void(int devid)> changed) { versionChanged_ = std::move(changed); }

    // Adding -------------------------------------------------------------------------------------
    // 0, or -1 when the type has no object list or no model handler. Writes devid and UserName.
    int GUI_AddDevice(device::DeviceInfo& info, bool isVirtual);
    // A planned device; on success the entry gets the new device id and the final name.
    void AddDeviceByMenu(device::NewBar_Group& entry);
    // A device a scan found: its handler takes over the probe's open link of the same address.
    netscan::AddOutcome AddPhysicalDevice(const device::DeviceInfo& info, netscan::ProbeMap& probes) override;
    // Whether a found device's type is one the system adds: its product's type, or the stand-in
    // type of names the product table does not know, has a model handler and a description.
    bool CanAddFound(const device::DeviceInfo& info) const override;
    // The same with the open link given (null: none found).
    netscan::AddOutcome AddPhysicalDevice(device::DeviceInfo info, comm::ComClass* openLink);
    // The type a file's device of this type and type name is added as: its product's type when
    // the file was stored under the unknown type of the same family, else the type as stored.
    int TypeOfStoredDevice(int type, const std::string& typeName) const;

    // Moving -------------------------------------------------------------------------------------
    // The network view moved a device from one address to another, and it answers there: the
    // real device that stood at the old address (with that hardware address, where its entry
    // knows one) follows it. GUI thread.
    void FollowMovedDevice(const std::string& mac, const std::string& from, const std::string& to);

    // Removing, closing, selecting ---------------------------------------------------------------
    // Any thread: off the GUI thread the call runs there and the caller waits.
    void GUI_RemoveDevice(int devid, int detach) override;
    void RemoveDeviceFromSystem(int devid, int detach, bool progress, int clearGroup);
    // The designer's list form: devices and groups alike.
    void RemoveDeviceFromSystem(const std::vector<int>& ids);
    // Disconnects and deletes every device; waits up to waitMs for the links to drop.
    void GUI_DeviceClose(int waitMs = 2000);
    // Any thread, as GUI_RemoveDevice.
    void GUI_SelectDevice(int devid, bool keepTab) override;
    int GetSelectedDevice() const { return selected_; }

    // Queries ------------------------------------------------------------------------------------
    // Any thread. The handler stays valid on the GUI thread until it is removed there.
    device::CDeviceHandler* FindDeviceHandler(int devid) override;
    int GetDeviceInfo(int devid, device::DeviceInfo& out) const;
    int CollectDevices(std::vector<device::DeviceInfo>& out, bool physical) const;
    // 0 and the device's record when a physical device uses the connection, else -1. Any thread.
    int IsConnStringFree(const device::ConnString& con, device::DeviceInfo& out) override;
    // Any thread.
    bool IsIpInUse(const std::string& ip, bool physicalOnly) const;
    bool HasSpeakerChanges(int devid);
    // The program let go of the device for an update: its handler takes it up again once it
    // answers (GUI thread; a device gone meanwhile is passed over).
    void AwaitReturn(int devid);
    bool SetDeviceName(int devid, const std::string& name);
    int MergeDevice(int virtualId, int realDevid);
    void SetMuteAll(int mute);
    void SendToHandlers(const std::array<int, 9>& values, int devid);
    // Every device stores its rack-designer values and group table on the device, at most
    // kStoresAtOnce at a time; the waits for the answers run off the GUI thread, and finished
    // gets the report on the GUI thread once every device is done. A planned device stores into
    // its own list only and counts as stored.
    static constexpr int kStoresAtOnce = 50;
    void StoreDeviceParamCB(DeviceStoreRun::Finished finished);
    // The notifications of a device's MAC address: to every handler unless removal runs.
    void BroadcastNotify(uint32_t low, uint32_t high);
    bool IsNotificationEnabled() const { return notificationEnabled_; }
    void SetNotificationEnabled(bool on) { notificationEnabled_ = on; }
    // Any thread.
    int GetCount() const;
    std::vector<int> GetDeviceIds() const;
    // Calls fn for every handler in map order (GUI thread; fn must not add or remove devices).
    void ForEachHandler(const std::function<void(device::CDeviceHandler&)>& fn);

    // A group of the main window left by a removed device; set by the group side.
    void SetGroupHooks(std::function<void(int devid)> leaveGroups, std::function<void(int id)> removeGroup)
    {
        leaveGroups_ = std::move(leaveGroups);
        removeGroup_ = std::move(removeGroup);
    }
    // Progress steps of a removal with progress ("Remove Device=" and the id).
    void SetProgressStep(std::function<void(const std::string&)> step) { progressStep_ = std::move(step); }

    // A merge: every group takes the real device's key in place of the planned one's. Any
    // thread: off the GUI thread the change runs there and the caller waits.
    void SetGroupIdChange(std::function<void(int oldDevid, int newDevid)> change) { changeGroupIds_ = std::move(change); }
    void ChangeDevIdInGroups(int oldDevid, int newDevid) override;
    // A device entered or left the map (GUI thread, outside the map's lock): the merger's lists
    // follow the system.
    void SetDeviceListChanged(std::function<void()> changed) { listChanged_ = std::move(changed); }

private:
    struct Entry {
        int devid;
        std::unique_ptr<device::CDeviceHandler> handler;
    };

    device::CDeviceHandler* find(int devid) const;
    std::unique_ptr<device::CDeviceHandler> takeOut(int devid);
    void enter(int devid, std::unique_ptr<device::CDeviceHandler> handler);
    int registerTypeList(device::DeviceInfo& info);
    int typeOfFound(const std::string& typeName) const;
    void nameNewDevice(device::DeviceInfo& info);
    void deleteDevice(int devid, int detach);
    bool runOnGuiThread(const std::function<void()>& fn);
    bool isGuiThread() const;

    model::CDispatchBase& hub_;
    device::HandlerServices services_;
    DeviceWindowView& view_;
    DeviceSystemModes modes_;
    PRODUCTNAMES products_;
    std::unique_ptr<NamedDevices> nameSource_;
    std::unique_ptr<AutoRenamer> names_;
    const models::LiveDataSettings* liveSettings_ = nullptr;
    device::DeviceFileServices* files_ = nullptr;
    std::function<void(int)> leaveGroups_;
    std::function<void(int)> removeGroup_;
    std::function<void(int, int)> changeGroupIds_;
    std::function<void(const std::string&)> progressStep_;
    std::function<void()> listChanged_;
    std::function<void(int)> versionChanged_;

    mutable std::shared_mutex mapLock_;
    std::vector<Entry> devices_;
    std::unordered_map<int, device::CDeviceHandler*> index_;
    std::mutex addLock_; // the lookup, copy and registration of a type's list
    int selected_ = -1;
    bool notificationEnabled_ = true;
    std::atomic<bool> mergeSpecial_{false};
    std::vector<std::shared_ptr<DeviceStoreRun>> storeRuns_;
};

} // namespace shell
