/*
 * Keeps the handlers of all devices and carries the requests of the other parts to them. An added
 * device gets its list, name and handler, enters the map, and then gets its widgets and
 * InitDevice; a scanned one passes extra checks first and takes over the open link last. Removal
 * lets the groups go first, and a connected device is told to disconnect instead of being deleted
 * at once. devices_ owns the handlers in order and index_ finds them by id, so both must change
 * together under mapLock_. Hooks and handler destructors run after that lock is released, because
 * they may need it themselves.
 */
#include "shell/DeviceSystem.h"

#include "base/Log.h"
#include "comm/ComClass.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/GuiExecutor.h"
#include "device/HandlerHost.h"
#include "device/NetworkTreeView.h"
#include "device/NewBar_Group.h"
#include "device/RackDesignerLink.h"
#include "device/StoredDeviceType.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"
#include "model/StringHelpers.h"
#include "models/ModelFactory.h"
#include "netscan/ProbeMap.h"
#include "platform/NetworkAdapters.h"
#include "shell/DeviceSystemNames.h"
#include "shell/DeviceWindowView.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <thread>

namespace shell {

namespace {

constexpr int kStateConnected = 1;
constexpr int kStateDisconnect = 7;

// Cuts spaces, control characters and zero bytes from the end. The cast matters for bytes from
// 0x80 up: as a signed char they would be negative, compare below the blank and be cut off as
// well.
std::string TrimRight(std::string text)
{
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ')
        text.pop_back();
    return text;
}

// Two unset connections never count as the same, even with equal texts, so devices without a
// connection do not block each other.
bool SameConnection(const device::ConnString& a, const device::ConnString& b)
{
    return a.Kind != device::ConNotSet && b.Kind != device::ConNotSet && a.Text == b.Text;
}

} // namespace

DeviceSystem::DeviceSystem(model::CDispatchBase& hub, const device::HandlerServices& services, DeviceWindowView& view)
    : hub_(hub)
    , services_(services)
    , view_(view)
    , nameSource_(std::make_unique<DeviceSystemNames>(*this))
    , names_(std::make_unique<AutoRenamer>(*nameSource_))
{
}

DeviceSystem::~DeviceSystem()
{
    // Handlers go in map order, each after it left the map.
    while (true) {
        // Declared outside the locked block so that the handler is destroyed after the lock is
        // released; a destructor that looks up a device would otherwise deadlock. Unlike takeOut,
        // this path calls neither listChanged_ nor the store runs.
        std::unique_ptr<device::CDeviceHandler> handler;
        {
            std::unique_lock lock(mapLock_);
            if (devices_.empty())
                break;
            handler = std::move(devices_.front().handler);
            index_.erase(devices_.front().devid);
            devices_.erase(devices_.begin());
        }
        handler.reset();
    }
}

bool DeviceSystem::isGuiThread() const { return services_.host.GetGuiExecutor().IsGuiThread(); }

// Runs fn on the GUI thread and waits for it; false when the caller is the GUI thread itself.
// While the program closes the GUI thread serves such calls no more: the call is dropped.
bool DeviceSystem::runOnGuiThread(const std::function<void()>& fn)
{
    if (isGuiThread())
        return false;
    if (!services_.host.GetGuiExecutor().CallAndWait(fn))
        SV_LOG(base::LogNote, "Sonvard3: a call for the GUI thread was dropped, the program closes");
    // True for a dropped call too. Callers return on true, so the body never runs on the wrong
    // thread; the lambda they pass calls the same method again, which gets false on the GUI thread
    // and does the work.
    return true;
}

// Map ---------------------------------------------------------------------------------------------

device::CDeviceHandler* DeviceSystem::find(int devid) const
{
    std::shared_lock lock(mapLock_);
    const auto found = index_.find(devid);
    return found == index_.end() ? nullptr : found->second;
}

void DeviceSystem::enter(int devid, std::unique_ptr<device::CDeviceHandler> handler)
{
    {
        std::unique_lock lock(mapLock_);
        // The raw pointer must be read before the next line moves the handler away; in the other
        // order the index would hold null.
        index_[devid] = handler.get();
        devices_.push_back({devid, std::move(handler)});
    }
    if (listChanged_)
        listChanged_();
}

// Hands ownership to the caller, who deletes the handler with the lock already released. An
// unknown id gives null and calls no hook. The store runs are walked in a copy: Forget can end a
// run, and its finished callback may start another one, which changes storeRuns_.
std::unique_ptr<device::CDeviceHandler> DeviceSystem::takeOut(int devid)
{
    std::unique_ptr<device::CDeviceHandler> handler;
    {
        std::unique_lock lock(mapLock_);
        const auto at = std::find_if(devices_.begin(), devices_.end(), [devid](const Entry& e) { return e.devid == devid; });
        if (at == devices_.end())
            return nullptr;
        handler = std::move(at->handler);
        devices_.erase(at);
        index_.erase(devid);
    }
    if (listChanged_)
        listChanged_();
    // A store still waiting for the device will not hear from it any more.
    for (const auto& run : std::vector(storeRuns_))
        run->Forget(devid);
    return handler;
}

device::CDeviceHandler* DeviceSystem::FindDeviceHandler(int devid) { return find(devid); }

int DeviceSystem::GetCount() const
{
    std::shared_lock lock(mapLock_);
    return static_cast<int>(devices_.size());
}

std::vector<int> DeviceSystem::GetDeviceIds() const
{
    std::shared_lock lock(mapLock_);
    std::vector<int> ids;
    ids.reserve(devices_.size());
    for (const Entry& entry : devices_)
        ids.push_back(entry.devid);
    return ids;
}

// The ids are copied first and each is looked up again, so fn runs without the map lock and may
// call operations that take it. An id that has left the map by its turn is skipped.
void DeviceSystem::ForEachHandler(const std::function<void(device::CDeviceHandler&)>& fn)
{
    for (int devid : GetDeviceIds())
        if (auto* handler = find(devid))
            fn(*handler);
}

// Adding ------------------------------------------------------------------------------------------

// Copies the type's list into the hub under a new device id. 0, or -1 when the type has none.
int DeviceSystem::registerTypeList(device::DeviceInfo& info)
{
    std::lock_guard lock(addLock_);
    const model::ObjectList* type = hub_.GetTypeLists().FindList(static_cast<uint32_t>(info.Type));
    if (!type) {
        SV_LOG(base::LogWarning, "Sonvard3::GUI_AddDevice: Could not find the objectlist for device type ", info.Type);
        return -1;
    }
    info.devid = hub_.AddObjectList(std::make_unique<model::ObjectList>(*type));
    return 0;
}

// A name given by the caller stays. Without a connection the device gets a free default name,
// otherwise the text of its connection. A name that is still empty after this becomes "empty" in
// GUI_AddDevice.
void DeviceSystem::nameNewDevice(device::DeviceInfo& info)
{
    if (!info.UserName.empty())
        return;
    if (info.Con.Kind == device::ConNotSet) {
        if (!names_->GetFreeDeviceName(info.UserName))
            SV_LOG(base::LogWarning, "Sonvard3::GUI_AddDevice: no free default device name");
    } else {
        info.UserName = info.Con.Text;
    }
}

int DeviceSystem::GUI_AddDevice(device::DeviceInfo& info, bool isVirtual)
{
    device::CheckMainThread(services_.host.GetGuiExecutor(), "Sonvard3::GUI_AddDevice");
    // An id of -1 asks for a new list. A caller that brings its own id has its list in place
    // already, and a refusal must leave that list alone, so only a list registered here is removed
    // again.
    const bool ownList = info.devid == -1;
    if (ownList && registerTypeList(info) < 0)
        return -1;
    if (!models::HasModelHandler(info.Type)) {
        base::WriteLogLine(base::LogText("Sonvard3::GUI_AddDevice: ERROR not supported Type=", info.Type));
        // A refused device leaves no list behind.
        if (ownList) {
            hub_.RemoveObjectList(info.devid);
            info.devid = -1;
        }
        return -1;
    }
    nameNewDevice(info);
    auto handler = models::CreateModelHandler(info, &hub_, services_);
    // From enter on, other threads can find the handler through FindDeviceHandler or IsIpInUse, so
    // its services, name and physical state are set before that.
    if (auto* model = dynamic_cast<models::ModelHandler*>(handler.get())) {
        model->SetShellServices(this);
        model->SetLiveDataSettings(liveSettings_);
    }
    handler->SetFileServices(files_);
    handler->SetDeviceName(info.UserName, !isVirtual, false);
    if (!isVirtual)
        handler->SetPhysical();
    // Taken before the move empties the pointer. The handler object itself stays where it is, so
    // the reference remains good afterwards.
    device::CDeviceHandler& added = *handler;
    const int devid = info.devid;
    enter(devid, std::move(handler));

    // A device at link position 2 or higher gets no page, tab, tile or selection here, only its
    // map entry, InitDevice and its name. In manufacturer debug mode it takes the full path below
    // like any other device.
    if (info.LinkPosition > 1 && !modes_.isManufacturerDebugMode()) {
        if (info.UserName.empty()) {
            SV_LOG(base::LogWarning, "Sonvard3::GUI_AddDevice: NAME ERROR");
            info.UserName = "empty";
        }
        if (!isVirtual)
            added.SetUnplaced(false);
        added.InitDevice();
        added.SetDeviceName(info.UserName, true, false);
        return 0;
    }
    view_.SetPlanned(devid, isVirtual); // before its pages, which take their places by it
    view_.CreateDevGUI(info);
    if (info.UserName.empty()) {
        SV_LOG(base::LogWarning, "Sonvard3::GUI_AddDevice: NAME ERROR");
        info.UserName = "empty";
    }
    view_.AddDeviceTab(devid, info.UserName);
    GUI_SelectDevice(devid, false);
    added.InitDevice();
    added.SetDeviceName(info.UserName, true, false);

    // The device list holds the devices on the network: a planned device gets no tile there (its
    // tab caption and monitoring column tell it apart from a real device of the same name).
    if (isVirtual) {
        added.SetUnplaced(true);
        return 0;
    }
    if (auto* tile = added.AddControl(view_.DeviceIconName(info.DevName))) {
        view_.AddDeviceNode(devid, *tile);
        // GUI_SelectDevice above ran before this tile existed, so the tile has to be given its
        // selection separately.
        tile->SetSelected(selected_ == devid);
    }
    return 0;
}

void DeviceSystem::AddDeviceByMenu(device::NewBar_Group& entry)
{
    SV_LOG(base::LogDebug, "Sonvard3::AddDeviceByMenu: <<<<<<<<<<<<<<<<<<<");
    device::CheckMainThread(services_.host.GetGuiExecutor(), "Sonvard3::AddDeviceByMenu");
    const device::NewBar_Group copy(entry);
    device::DeviceInfo info(copy);
    if (GUI_AddDevice(info, true) != 0)
        return;
    // Written back only after success; a refused type leaves the entry with the id and name it
    // had.
    entry.devid = info.devid;
    entry.UserName = info.UserName;
}

// The type a found device is added as: its product's, or the unknown type for a name the table
// does not know.
int DeviceSystem::typeOfFound(const std::string& typeName) const
{
    const PRODUCTNAME* product = products_.Find(TrimRight(typeName));
    return product ? product->Type : device::kUnknownDeviceType;
}

int DeviceSystem::TypeOfStoredDevice(int type, const std::string& typeName) const
{
    const PRODUCTNAME* product = products_.Find(TrimRight(typeName));
    if (product && product->Type != type && device::IsStoredAsType(type, product->Type, hub_.GetTypeLists()))
        return product->Type;
    return type;
}

// Tests in advance what would make AddPhysicalDevice fail because of the type: no usable type
// outside debug mode, no model handler or no type list. Whether the connection is in use and
// whether the manufacturer fits is decided only when the device is added.
bool DeviceSystem::CanAddFound(const device::DeviceInfo& info) const
{
    const int type = typeOfFound(info.DevName);
    if (type <= 0 && !modes_.isDebugMode())
        return false;
    return models::HasModelHandler(type) && hub_.GetTypeLists().FindList(uint32_t(type)) != nullptr;
}

netscan::AddOutcome DeviceSystem::AddPhysicalDevice(const device::DeviceInfo& info, netscan::ProbeMap& probes)
{
    // Without a probe for this address the link is null; the device is still added, but not
    // connected.
    netscan::ScanC* probe = probes.Find(info.Con.Text);
    return AddPhysicalDevice(info, probe ? &probe->ComLink() : nullptr);
}

netscan::AddOutcome DeviceSystem::AddPhysicalDevice(device::DeviceInfo info, comm::ComClass* openLink)
{
    using netscan::AddOutcome;
    {
        // The block ends the shared lock before GUI_AddDevice, whose enter needs the same mutex
        // exclusively and would wait forever. Only physical devices are compared, so a planned
        // device with the same connection does not stop the real one.
        std::shared_lock lock(mapLock_);
        for (const Entry& entry : devices_) {
            if (entry.handler->IsPhysical() && SameConnection(entry.handler->GetDeviceInfo().Con, info.Con)) {
                SV_LOG(base::LogInfo, "Sonvard3::AddPhysicalDevice: Device already in use: ", info.Con.Text);
                return AddOutcome::AlreadyInUse;
            }
        }
    }
    // Kennung 1 passes whatever manufacturerId is set; other values must equal it. Debug mode lets
    // every value through.
    if (info.Kennung != 1 && info.Kennung != modes_.manufacturerId && !modes_.isDebugMode()) {
        SV_LOG(base::LogInfo, "Sonvard3::ScanBus: Device with wrong man_id found and reject");
        return AddOutcome::ForeignManufacturer;
    }
    // The names are trimmed before they are used: a user name of blanks only becomes empty here,
    // so nameNewDevice can replace it, and DevName later chooses the icon.
    info.DevName = TrimRight(info.DevName);
    info.UserName = TrimRight(info.UserName);
    info.Type = typeOfFound(info.DevName);
    if (info.Type <= 0 && !modes_.isDebugMode())
        return AddOutcome::NotAddable;
    // GUI_AddDevice returns -1 for two reasons. If the type does have a model handler, the missing
    // type list must have been the cause; without a model handler the answer is NotSupported, even
    // when the list is missing too.
    if (GUI_AddDevice(info, false) != 0)
        return models::HasModelHandler(info.Type) ? AddOutcome::NoDescription : AddOutcome::NotSupported;
    // info is this function's own copy, and GUI_AddDevice has written the new id into it.
    auto* model = dynamic_cast<models::ModelHandler*>(find(info.devid));
    if (!openLink || !model) {
        SV_LOG(base::LogWarning, "Sonvard3::AddPhysicalDevice: No Connection found for:", info.Con.Text);
        return AddOutcome::Added;
    }
    // The handler gets the link before the state change, so whatever reacts to the connected state
    // finds the link in place.
    model->Connection().PickConnection(*openLink);
    model->ChangeDeviceState(kStateConnected, 0);
    return AddOutcome::Added;
}

namespace {
// Whether the hardware address is the one a discovery reply gives ("02B4E9000B20", any case).
bool IsMac(const std::vector<uint8_t>& bytes, const std::string& text)
{
    std::string own = platform::MacText(bytes.data(), bytes.size());
    // With the colons gone, the two texts must have equal length before std::equal runs, since it
    // would read past a shorter text. Only the reply's text is raised to upper case, so the
    // comparison relies on MacText writing upper-case digits.
    std::erase(own, ':');
    return own.size() == text.size() && std::equal(own.begin(), own.end(), text.begin(), [](char a, char b) {
               return a == std::toupper(static_cast<unsigned char>(b));
           });
}
} // namespace

void DeviceSystem::FollowMovedDevice(const std::string& mac, const std::string& from, const std::string& to)
{
    device::CheckMainThread(services_.host.GetGuiExecutor(), "Sonvard3::FollowMovedDevice");
    std::vector<device::CDeviceHandler*> moved;
    {
        std::shared_lock lock(mapLock_);
        for (const Entry& entry : devices_) {
            const device::DeviceInfo info = entry.handler->GetDeviceInfo();
            // A device whose entry knows its hardware address follows only its own move.
            const bool sameDevice = info.Con.Mac.empty() || IsMac(info.Con.Mac, mac);
            // An entry without a hardware address matches by its old address alone, so more than
            // one handler can be collected.
            if (entry.handler->IsPhysical() && info.Con.Kind == device::ConEthernet && info.Con.GetAddress() == from
                && sameDevice)
                moved.push_back(entry.handler.get());
        }
    }
    // The handlers are called after the lock is released. Their pointers stay good because the map
    // changes only on the GUI thread, where this runs.
    for (device::CDeviceHandler* handler : moved) {
        SV_LOG(base::LogInfo, "Sonvard3::FollowMovedDevice: ", handler->GetUserName(), " moved from ", from, " to ", to);
        handler->FollowToAddress(to);
    }
}

void DeviceSystem::ReportReplacedDevice(int devid, const std::string& address, int oldSerial, int newSerial)
{
    device::DeviceInfo info;
    GetDeviceInfo(devid, info);
    SV_LOG(base::LogWarning, "Sonvard3::ReportReplacedDevice: ", info.UserName, " at ", address, ": serial ",
           newSerial, " answers in place of ", oldSerial);
    // With new serial 512, old serial 300 and the name Hall the note reads "serial 512 replaces
    // Hall (300)". For an unknown id the record stays at its defaults and the note is still made.
    view_.NoteNetworkDevice(address, "serial " + std::to_string(newSerial) + " replaces " + info.UserName + " ("
                                         + std::to_string(oldSerial) + ")");
}

void DeviceSystem::ReportReplacementEnded(int devid, const std::string& address)
{
    device::DeviceInfo info;
    GetDeviceInfo(devid, info);
    SV_LOG(base::LogWarning, "Sonvard3::ReportReplacementEnded: ", info.UserName, " at ", address, ": serial ",
           info.Serial, " answers again");
    view_.NoteNetworkDevice(address, {});
}

void DeviceSystem::AwaitReturn(int devid)
{
    if (device::CDeviceHandler* handler = find(devid))
        handler->AwaitReturn();
}

void DeviceSystem::ReportFirmwareVersion(int devid)
{
    device::DeviceInfo info;
    // An id that is no longer in the map ends here, so versionChanged_ hears only of devices that
    // can still be looked up.
    if (GetDeviceInfo(devid, info) != 0)
        return;
    SV_LOG(base::LogInfo, "Sonvard3::ReportFirmwareVersion: ", info.UserName, " runs V", info.HwVersion, ".",
           info.SwVersion);
    if (versionChanged_)
        versionChanged_(devid);
}

// Removing, closing, selecting ----------------------------------------------------------------------

void DeviceSystem::deleteDevice(int devid, int detach)
{
    // GUI_Detach runs while the handler is still in the map, so a lookup of its id during the
    // detach succeeds. The view calls at the end run for an unknown id too.
    if (auto* handler = find(devid))
        handler->GUI_Detach(detach != 0);
    takeOut(devid).reset();
    view_.RemoveMonitor(devid);
    view_.RemoveDesignerTile(devid);
}

void DeviceSystem::GUI_RemoveDevice(int devid, int detach)
{
    if (runOnGuiThread([=, this] { GUI_RemoveDevice(devid, detach); }))
        return;
    device::CheckMainThread(services_.host.GetGuiExecutor(), "Sonvard3::GUI_RemoveDevice");
    device::CDeviceHandler* handler = find(devid);
    if (!handler) {
        SV_LOG(base::LogWarning, "Sonvard3::RemoveDevice:ERROR no Device.Devid=", devid);
        return;
    }
    // The groups let go before the connection is looked at. A device that is still connected
    // passes here on every call, so the hook may get the same id more than once.
    if (leaveGroups_)
        leaveGroups_(devid);
    if (handler->IsConnected()) {
        // Nothing is deleted on this path; the device is only marked and told to disconnect. The
        // mark comes first because the state change may take effect within the call, and the
        // handler is not touched after it.
        handler->SetRemovePending(true);
        handler->ChangeDeviceState(kStateDisconnect, 0);
        return;
    }
    deleteDevice(devid, detach);
}

void DeviceSystem::RemoveDeviceFromSystem(int devid, int detach, bool progress, int clearGroup)
{
    if (progress && progressStep_)
        progressStep_("Remove Device=" + std::to_string(devid));
    if (device::CDeviceHandler* handler = find(devid); !handler) {
        SV_LOG(base::LogInfo, "Sonvard3::RemoveDeviceFromSystem:ERROR no Device. Devid=", devid);
    } else {
        SV_LOG(base::LogDebug, "Sonvard3::RemoveDeviceFromSystem: Devid=", devid);
        if (leaveGroups_)
            leaveGroups_(devid);
        // A real device is removed through its own handler, which also gets the clearGroup choice;
        // a planned one is deleted directly. The handler is not used after RemoveFromSystem, so it
        // may already be gone by then.
        if (handler->IsPhysical()) {
            handler->RemoveFromSystem(detach != 0, clearGroup != 0);
            view_.RemoveDesignerTile(devid);
        } else {
            deleteDevice(devid, detach);
        }
    }
    view_.RefreshDeviceTree();
}

void DeviceSystem::RemoveDeviceFromSystem(const std::vector<int>& ids)
{
    // Each id is tried as a device and then as a group. The id of a group therefore leaves a "no
    // Device" log line first, and removeGroup_ also receives the ids of devices.
    for (int id : ids) {
        RemoveDeviceFromSystem(id, 1, false, 0);
        if (removeGroup_)
            removeGroup_(id);
    }
}

void DeviceSystem::GUI_DeviceClose(int waitMs)
{
    base::WriteLogLine("Sonvard3::GUI_DeviceClose");
    device::CheckMainThread(services_.host.GetGuiExecutor(), "Sonvard3::GUI_DeviceClose");
    bool any = false;
    ForEachHandler([&any](device::CDeviceHandler& handler) {
        any = true;
        handler.ChangeDeviceState(kStateDisconnect, 0);
    });
    // The links get up to waitMs to drop; the wait ends as soon as none is connected.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    // Checks about every 10 ms, so a wait of 2000 ms makes at most some 200 rounds; without
    // devices it is skipped. The GUI thread sleeps here, so nothing queued for it runs until the
    // loop ends.
    while (any && std::chrono::steady_clock::now() < deadline) {
        bool connected = false;
        ForEachHandler([&connected](device::CDeviceHandler& handler) { connected |= handler.IsConnected(); });
        if (!connected)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Devices still connected at the deadline go as well. The ids are read anew each round because
    // the hooks in takeOut may change the map. GUI_Detach and the removal of monitor columns,
    // which deleteDevice does, are left out here.
    while (true) {
        const auto ids = GetDeviceIds();
        if (ids.empty())
            break;
        takeOut(ids.front()).reset();
    }
}

void DeviceSystem::GUI_SelectDevice(int devid, bool keepTab)
{
    if (runOnGuiThread([=, this] { GUI_SelectDevice(devid, keepTab); }))
        return;
    device::CheckMainThread(services_.host.GetGuiExecutor(), "Sonvard3::GUI_SelectDevice");
    // Set before the tab changes, so code that runs because of the change already reads the new
    // selection. The id is not checked against the map.
    selected_ = devid;
    if (!keepTab && view_.CurrentDeviceTab() != devid)
        view_.ShowDeviceTab(devid);
    // Every handler gets the id, not just the chosen one, so the one selected before learns that
    // it no longer is.
    ForEachHandler([devid](device::CDeviceHandler& handler) { handler.SelectDevice(devid); });
    // The rack designer follows once per selection; key -1 selects none there.
    if (devid != -1)
        services_.designer.SyncWithDevices({devid});
}

// Queries and fan-out ---------------------------------------------------------------------------------

int DeviceSystem::GetDeviceInfo(int devid, device::DeviceInfo& out) const
{
    const device::CDeviceHandler* handler = find(devid);
    if (!handler)
        return -1;
    out = handler->GetDeviceInfo();
    return 0;
}

int DeviceSystem::CollectDevices(std::vector<device::DeviceInfo>& out, bool physical) const
{
    std::shared_lock lock(mapLock_);
    for (const Entry& entry : devices_) {
        const bool placed = entry.handler->IsPlacedInRack();
        // With physical set, the real devices not yet placed in the rack are collected, otherwise
        // the planned ones that are placed. A placed real device and an unplaced planned one
        // appear in neither list. Entries are appended and the result is the whole size: two
        // already in out plus three found give 5.
        if (physical ? (entry.handler->IsPhysical() && !placed) : (!entry.handler->IsPhysical() && placed))
            out.push_back(entry.handler->GetDeviceInfo());
    }
    return static_cast<int>(out.size());
}

int DeviceSystem::IsConnStringFree(const device::ConnString& con, device::DeviceInfo& out)
{
    std::shared_lock lock(mapLock_);
    for (const Entry& entry : devices_) {
        // out is overwritten for every device looked at, so after -1 it holds the last one's
        // record, not a match. Use it only when the result is 0, which means the connection is
        // taken.
        out = entry.handler->GetDeviceInfo();
        if (entry.handler->IsPhysical() && SameConnection(out.Con, con))
            return 0;
    }
    return -1;
}

bool DeviceSystem::IsIpInUse(const std::string& ip, bool physicalOnly) const
{
    std::vector<int> parts;
    if (!model::ParseIPv4(ip, parts) || parts.size() != 4)
        return false;
    const uint32_t address = uint32_t(parts[0]) << 24 | uint32_t(parts[1]) << 16 | uint32_t(parts[2]) << 8 | uint32_t(parts[3]);
    std::shared_lock lock(mapLock_);
    for (const Entry& entry : devices_) {
        if (physicalOnly && !entry.handler->IsPhysical())
            continue;
        if (entry.handler->GetDeviceInfo().Con.Ip == address)
            return true;
    }
    return false;
}

bool DeviceSystem::HasSpeakerChanges(int devid)
{
    device::CDeviceHandler* handler = find(devid);
    return handler && handler->HasSpeakerChanges();
}

bool DeviceSystem::SetDeviceName(int devid, const std::string& name)
{
    device::CDeviceHandler* handler = find(devid);
    if (!handler) {
        SV_LOG(base::LogWarning, "Sonvard3::SetDeviceName: ERROR unkown device=", devid);
        return false;
    }
    handler->SetDeviceName(name, true, false);
    return true;
}

int DeviceSystem::MergeDevice(int virtualId, int realDevid)
{
    device::CDeviceHandler* real = find(realDevid);
    device::CDeviceHandler* planned = find(virtualId);
    if (!real || !planned)
        return -1;
    // The call goes to the real device with the planned one as its source. A missing device on
    // either side gives -1 before anything is changed.
    return real->MergeDevice(*planned);
}

void DeviceSystem::ChangeDevIdInGroups(int oldDevid, int newDevid)
{
    if (runOnGuiThread([=, this] { ChangeDevIdInGroups(oldDevid, newDevid); }))
        return;
    if (changeGroupIds_)
        changeGroupIds_(oldDevid, newDevid);
}

void DeviceSystem::SetMuteAll(int mute)
{
    ForEachHandler([mute](device::CDeviceHandler& handler) { handler.SetMute(mute != 0); });
}

void DeviceSystem::SendToHandlers(const std::array<int, 9>& v, int devid)
{
    ForEachHandler([&](device::CDeviceHandler& handler) {
        // -1 addresses every handler; any other value reaches only the handler with that key, or
        // none when it is not in the map.
        if (devid == -1 || handler.GetDeviceKey() == devid)
            handler.HandleMessage(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    });
}

void DeviceSystem::StoreDeviceParamCB(DeviceStoreRun::Finished finished)
{
    device::CheckMainThread(services_.host.GetGuiExecutor(), "Sonvard3::StoreDeviceParamCB");
    // Finished runs are cleared at the next start. If a finished callback starts that next run,
    // its own run is erased here while still executing, and the shared pointer held by its caller
    // keeps it alive.
    std::erase_if(storeRuns_, [](const auto& run) { return run->IsFinished(); });
    std::vector<DeviceStoreRun::Device> devices;
    ForEachHandler([&devices](device::CDeviceHandler& handler) {
        const device::DeviceInfo info = handler.GetDeviceInfo();
        devices.push_back({handler.GetDeviceKey(), info.UserName.empty() ? info.Con.Text : info.UserName});
    });
    auto start = [this](int devid, std::function<void(bool)> done) {
        // Looked up only when the store's turn comes, since a device waiting behind the first 50
        // may have left the map by then.
        device::CDeviceHandler* handler = find(devid);
        if (!handler) {
            done(false);
            return;
        }
        // Read now and copied into the completion, so the answer can be judged without touching
        // the handler again.
        const bool physical = handler->IsPhysical();
        handler->StoreGroupSetupThen([done = std::move(done), physical, devid](int result) {
            constexpr int kStored = 1;
            constexpr int kNotConnected = -3;
            // A result of -3 counts as stored for a planned device but as a failure for a real
            // one; any other result except 1 fails for both.
            const bool stored = result == kStored || (!physical && result == kNotConnected);
            if (!stored)
                SV_LOG(base::LogWarning, "Sonvard3::StoreDeviceParamCB: ERROR the device did not store its parameters devid=",
                       devid, " result=", result);
            done(stored);
        });
    };
    auto run = std::make_shared<DeviceStoreRun>(std::move(devices), kStoresAtOnce, std::move(start), std::move(finished));
    // This is the lasting reference to the run: completions hold it only weakly, so without it
    // later answers would find no run. It is entered before Run, which may already call back.
    storeRuns_.push_back(run);
    run->Run();
}

void DeviceSystem::BroadcastNotify(uint32_t low, uint32_t high)
{
    // The switch stops this fan-out only; SendToHandlers and SetMuteAll still reach the handlers.
    if (!notificationEnabled_)
        return;
    ForEachHandler([=](device::CDeviceHandler& handler) { handler.BroadcastNotify(low, high); });
}

} // namespace shell
