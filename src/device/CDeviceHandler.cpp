/*
 * Joins one device's connection, its objects in the dispatch hub and its presence in the GUI.
 * Answers from the connection enter through the functions set in BindAnswers, and stored values
 * are read back from the hub through ReadTyped. Work for the GUI goes through RunOnGuiThread, or
 * through RunOnGuiThreadCoalesced when only the newest update of a slot matters. InitDevice
 * subscribes and AddControl makes the tile; DetachFromGui undoes both. Destruction runs Shutdown
 * first, so that jobs and dispatch have ended before the connection and the GUI parts are taken
 * down.
 */
#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/WeakPtr.h"
#include "device/DaisyChainResult.h"
#include "device/DeviceDialogs.h"
#include "device/DeviceListView.h"
#include "device/GuiExecutor.h"
#include "device/HandlerHost.h"
#include "device/NetworkTreeView.h"
#include "device/RackDesignerLink.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/StringHelpers.h"

#include <cassert>
#include <utility>

namespace device {

using model::ObjectT;

namespace {
constexpr int kAddressSid = 45; // (60001, 45): the address text the device's pages show
} // namespace

CDeviceHandler::CDeviceHandler(const DeviceInfo& info, CDispatchBase* dispatch, const HandlerServices& mainWindow_)
    : model::CDispatchObject<int>(this)
    , model::CDispatchObject<char>(this)
    , model::CDispatchObject<float>(this)
    , pDispatch(dispatch)
    , mainWindow(mainWindow_)
    , deviceInfo(info)
    , com(mainWindow.host.GetIOCPPool(), mainWindow.host.GetGuiExecutor())
    , jobs(std::make_unique<comm::JobQueue>())
{
    SetDispatcher(dispatch);
    BindAnswers();
}

// The connection's answer functions reach the handler only while it lives: each call pins it,
// and Shutdown waits for pinned calls before the model's members go.
void CDeviceHandler::BindAnswers()
{
    // Each function below keeps its own copy of this weak pointer, not a bare this, so an answer
    // that comes too late finds an empty pin and is dropped.
    const base::WeakPtr<CDeviceHandler> self(this);
    com.SetConChangeFunction([self](comm::ComClass::_CON_CHANGE mode) {
        if (auto pin = self.Pin())
            pin->OnConChange(mode);
    });
    com.SetIntFunction([self](int id, int sid, const std::vector<int>& values) {
        if (auto pin = self.Pin())
            pin->OnReadI32(id, sid, values);
    });
    com.SetFloatFunction([self](int id, int sid, const std::vector<float>& values) {
        if (auto pin = self.Pin())
            pin->OnReadFloat(id, sid, values);
    });
    com.SetCharFunction([self](int id, int sid, const std::vector<char>& chars) {
        if (auto pin = self.Pin())
            pin->OnReadBytes(id, sid, chars);
    });
    com.SetErrorFunction([self](int id, int sid, int code) {
        if (auto pin = self.Pin())
            pin->OnError(id, sid, code);
    });
    com.SetAckFunction([self](int id, int sid) {
        if (auto pin = self.Pin())
            pin->OnAck(id, sid);
    });
}

void CDeviceHandler::Shutdown()
{
    // A device that goes does not wait for its queued work, only for the job that is running;
    // a job waiting for a call on the GUI thread gives up.
    bShuttingDown = true;
    // Shutdown may run more than once, as the destructor calls it again; by then the queue is
    // already gone and jobs is null.
    if (jobs)
        jobs->CancelPending();
    jobs.reset();
    StopDispatch();
}

CDeviceHandler::~CDeviceHandler()
{
    Shutdown();
    // A handler is expected to be disconnected by now. A connection still open is closed here and
    // logged.
    if (IsConnected()) {
        com.Disconnect(false);
        SV_LOG(base::LogWarning, "CDeviceHandler::~CDeviceHandler: ERROR still connected");
    }
    StopBlink();
    // If GUI_Detach ran earlier, these steps run a second time, so each of them must bear being
    // repeated.
    DetachFromGui();
}

GuiExecutor& CDeviceHandler::Gui() const { return mainWindow.host.GetGuiExecutor(); }

void CDeviceHandler::RunOnGuiThread(std::function<void()> function)
{
    // On the GUI thread the function has finished when this returns. From any other thread it is
    // only posted, so the caller must not count on its effects yet.
    if (Gui().IsGuiThread()) {
        function();
        return;
    }
    // The handler may be destroyed before the posted call runs. The function is then skipped,
    // which is what lets callers capture this in it.
    const base::WeakPtr<CDeviceHandler> self(this);
    Gui().Post(0, [self, function = std::move(function)] {
        if (self.Get())
            function();
    });
}

// Keeps one waiting function for each slot. If another thread calls this three times for slot 7
// before the GUI thread gets to it, there is one post and only the third function runs.
void CDeviceHandler::RunOnGuiThreadCoalesced(uint64_t slot, std::function<void()> function)
{
    if (Gui().IsGuiThread()) {
        // An update of this slot still waiting is older than this one: run after it, it would
        // undo it.
        dropWaitingGuiWork(slot);
        function();
        return;
    }
    bool post = false;
    {
        std::lock_guard guard(csGuiWork);
        // try_emplace leaves function unmoved when the slot is already there, so the else branch
        // can still move it. A replaced function keeps the slot's first place in the order.
        auto [at, added] = guiWork.try_emplace(slot, std::move(function));
        if (added)
            guiWorkOrder.push_back(slot);
        else
            at->second = std::move(function);
        // exchange returns the old flag, so only the first update since the last run asks for a
        // post; later ones ride along with it.
        post = !std::exchange(bGuiWorkPosted, true);
    }
    // Posted after csGuiWork is released, so the lock is not held during the call into the
    // executor.
    if (post)
        RunOnGuiThread([this] { RunCoalescedGuiWork(); });
}

void CDeviceHandler::RunCoalescedGuiWork()
{
    std::vector<uint64_t> order;
    std::unordered_map<uint64_t, std::function<void()>> work;
    {
        // The work is taken and the flag cleared under one lock. An update added before this point
        // runs in this round, and one added after it finds the flag down and makes its own post.
        std::lock_guard guard(csGuiWork);
        order.swap(guiWorkOrder);
        work.swap(guiWork);
        bGuiWorkPosted = false;
    }
    // Runs without the lock, because a function may itself call RunOnGuiThreadCoalesced, which
    // takes csGuiWork. Slots run in the order in which they were first queued.
    for (uint64_t slot : order)
        if (const auto at = work.find(slot); at != work.end())
            at->second();
}

void CDeviceHandler::dropWaitingGuiWork(uint64_t slot)
{
    std::lock_guard guard(csGuiWork);
    // The slot must leave both containers. Left in guiWorkOrder, it would be listed twice after
    // the next update, and that update would run twice. The posted flag stays up, since the posted
    // call still comes, even if it finds nothing to do.
    if (guiWork.erase(slot) != 0)
        std::erase(guiWorkOrder, slot);
}

// Attachment ----------------------------------------------------------------------------------

void CDeviceHandler::SubscribeToDevice()
{
    // Makes repeated calls harmless. DetachFromGui lowers the flag, so a detached handler can
    // subscribe again.
    if (bSubscribed)
        return;
    bSubscribed = true;
    Subscribe(GetDeviceKey(), model::kAllObjects.id, model::kAllObjects.sid);
}

void CDeviceHandler::InitDevice()
{
    SubscribeToDevice();
    bInitialised = true;
    // Only a device that is not physical goes on to show the names of its planned speakers.
    if (IsPhysical())
        return;
    for (int i = 0; i < GetOutputCount(); ++i) {
        // Channel i = 2 reads sid kPlannedSpeakerSidBase + 2. A channel without such an object
        // yields 0 and is skipped.
        const int speaker = ObjectValueOr(DeviceObject::kPresetId, DeviceObject::kPlannedSpeakerSidBase + i, 0);
        if (speaker > 0)
            ShowChannelSpeakerName(GetDeviceKey(), i, speaker);
    }
}

DeviceTileView* CDeviceHandler::AddControl(const std::string& icon)
{
    // A second call returns the existing tile and ignores the icon passed.
    if (pDeviceCtrl) {
        SV_LOG(base::LogNote, "CDeviceHandler::AddControl: ERROR already have control");
        return pDeviceCtrl.get();
    }
    pDeviceCtrl = mainWindow.networkTree.CreateDeviceTile(*this);
    assert(pDeviceCtrl);
    // The assert vanishes in builds with NDEBUG, so a null tile is also handled here, before the
    // status changes.
    if (!pDeviceCtrl)
        return nullptr;
    nStatus &= ~uint32_t(StatusUnplaced);
    pDeviceCtrl->SetIcon(icon);
    pDeviceCtrl->Refresh();
    return pDeviceCtrl.get();
}

// Steps shared by GUI_Detach and the destructor: tile, lists, subscriptions, device list.
void CDeviceHandler::DetachFromGui()
{
    pDeviceCtrl.reset();
    const int devid = GetDeviceKey();
    mainWindow.deviceList.RemoveDeviceListEntry(devid);
    mainWindow.deviceList.RefreshDeviceList();
    mainWindow.deviceList.RemovePerDeviceEntries(devid);
    // Must name the same key and objects as SubscribeToDevice.
    Unsubscribe(devid, model::kAllObjects.id, model::kAllObjects.sid);
    bSubscribed = false;
    // The hub may be null; the readers further down test for that as well.
    if (pDispatch) {
        pDispatch->RemoveDevice(devid);
        pDispatch->RemoveObjectList(devid);
    }
}

void CDeviceHandler::GUI_Detach(bool removeListEntry)
{
    // Without removeListEntry the tree row stays and blinking is not stopped. A negative row means
    // the device has none in the tree.
    if (removeListEntry) {
        StopBlink();
        const int row = mainWindow.networkTree.FindTreeRow(GetDeviceKey());
        if (row >= 0)
            mainWindow.networkTree.RemoveTreeRow(row);
    }
    DetachFromGui();
}

void CDeviceHandler::RemoveFromSystem(bool removeListEntry, bool clearGroups)
{
    // A device that is not physical is detached completely, and clearGroups has no effect on it. A
    // physical one keeps its tile, lists and subscription; it loses the unplaced mark and, if
    // asked, its group parameters.
    if (!IsPhysical()) {
        GUI_Detach(removeListEntry);
        return;
    }
    nStatus &= ~uint32_t(StatusUnplaced);
    if (clearGroups)
        ClearGroupParam();
}

bool CDeviceHandler::TakeOverFrom(CDeviceHandler& other)
{
    // The old key comes first: what the designer holds for the other device is moved to this one's
    // key.
    mainWindow.designer.UpdateCtrlDevice(other.GetDeviceKey(), GetDeviceKey());
    Groups().Assign(other.Groups());
    return true;
}

void CDeviceHandler::SelectDevice(int devid)
{
    // Any other device's key deselects the tile, so passing one devid to all handlers leaves just
    // that device selected.
    if (pDeviceCtrl)
        pDeviceCtrl->SetSelected(devid == GetDeviceKey());
}

void CDeviceHandler::EditDevice() { mainWindow.dialogs.EditDevice(GetDeviceKey()); }

void CDeviceHandler::SetPhysical() { nStatus &= ~uint32_t(StatusVirtual); }

void CDeviceHandler::SetUnplaced(bool on)
{
    if (on)
        nStatus |= StatusUnplaced;
    else
        nStatus &= ~uint32_t(StatusUnplaced);
}

void CDeviceHandler::SetConnectionAndSerial(const ConnString& con, int32_t serial)
{
    UpdateDeviceInfo([&](DeviceInfo& info) {
        info.Con = con;
        info.Serial = serial;
    });
}

bool CDeviceHandler::FollowToAddress(const std::string& address)
{
    std::vector<int> parts;
    // Works on a copy, so an address that cannot be parsed or set returns false with the device
    // info and the connection unchanged.
    ConnString con = GetDeviceInfo().Con;
    if (!model::ParseIPv4(address, parts) || con.Ethernet(parts) != 0)
        return false;
    // Stored before PublishAddress runs, so that the address it sends out is the new one.
    UpdateDeviceInfo([&con](DeviceInfo& info) { info.Con = con; });
    com.MoveTo(con.IpToString());
    // The pages show the new address at once, whatever the model publishes when it is back.
    PublishAddress();
    AwaitReturn();
    if (pDeviceCtrl)
        pDeviceCtrl->Refresh();
    return true;
}

void CDeviceHandler::PublishAddress()
{
    NotifyString(Obj(DeviceObject::kHandlerControl, kAddressSid), GetConnection().GetAddress(),
                 HandlerFlag::FromDevice | model::DispatchFlag::Fit, false);
}

// Queries ---------------------------------------------------------------------------------------

bool CDeviceHandler::IsPlacedInRack() const { return mainWindow.designer.IsPlacedInRack(GetDeviceKey()); }

int CDeviceHandler::GetAuxCount()
{
    // The unit count of a linked array: the master and its linked units.
    const int units = deviceInfo.LinkCount;
    // Four units give 3. Counts of 0 and 1 both give 0, so an unlinked device does not come out as
    // -1.
    return units < 2 ? 0 : units - 1;
}

int CDeviceHandler::GetActualPreset()
{
    // A result of 0 can mean a stored 0 or that there is no such object.
    return ObjectValueOr(DeviceObject::kPresetId, DeviceObject::kActualPresetSid, 0);
}

int CDeviceHandler::GetActualSpeaker(int channel)
{
    // The channel is not checked; one without an object gives 0.
    return ObjectValueOr(DeviceObject::kPresetId, channel + DeviceObject::kSpeakerSidBase, 0);
}

std::vector<int> CDeviceHandler::GetGroupVerifyInfo()
{
    std::vector<int> values;
    GetObjValueI32Array(DeviceObject::kGroupVerifyId, 1, values);
    return values;
}

void CDeviceHandler::SetDaisyChain(const std::vector<int>& chain)
{
    std::lock_guard lock(daisyChainLock);
    daisyChain = chain;
}

std::vector<int> CDeviceHandler::GetDaisyChain()
{
    std::lock_guard lock(daisyChainLock);
    // The copy is made before the lock is released, so the caller can use it while another thread
    // sets a new chain.
    return daisyChain;
}

std::string CDeviceHandler::DumpDevice()
{
    const std::string line = "==========================================\n";
    return line + "Class CDeviceHandler\n" + GetDeviceInfo().ToString() + line;
}

bool CDeviceHandler::HasSpeakers()
{
    // The answer is false whatever the count says; a count other than 0 is only logged.
    if (GetSpeakerCount() != 0)
        SV_LOG(base::LogNone, "CDeviceHandler::HasSpeakers:WARNING GetSpeakerCount() should be 0");
    return false;
}

int CDeviceHandler::MergeDevice(CDeviceHandler&) { return -1; }

void CDeviceHandler::SizeSpeakerChanges(int channels) { speakerChanges.Size(channels); }

int CDeviceHandler::GetSpeakerChanges(int channel) const { return speakerChanges.Get(channel); }

void CDeviceHandler::ResetSpeakerChange(int channel) { speakerChanges.Clear(channel); }

bool CDeviceHandler::HasSpeakerChanges()
{
    // Goes by the output count, not by the size given to SizeSpeakerChanges, and stops at the
    // first channel with a change.
    for (int c = 0; c < GetOutputCount(); ++c)
        if (GetSpeakerChanges(c) > 0)
            return true;
    return false;
}

// Readers ---------------------------------------------------------------------------------------

namespace {
// The values of the device's ObjectT<T> (id, sid), copied under the list's value lock.
template <typename T>
bool ReadTyped(const CDispatchBase* hub, int devid, int id, int sid, std::vector<T>& out)
{
    const auto list = hub ? hub->FindObjectList(devid) : nullptr;
    // Ids and sids are cut to 16 bits, so -1 would look up 65535. A missing hub or list gives
    // false.
    return list && list->ReadValues(Obj(uint16_t(id), uint16_t(sid)).Key(), out);
}

template <typename T>
int ReadFirst(const CDispatchBase* hub, int devid, int id, int sid, T& out)
{
    std::vector<T> values;
    // On -1, for a failed read or an object without values, out is left as it was. ObjectValueOr
    // depends on this.
    if (!ReadTyped(hub, devid, id, sid, values) || values.empty())
        return -1;
    out = values.front();
    return 0;
}
} // namespace

int CDeviceHandler::GetObjValueI32(int devid, int id, int sid, int& out) const
{
    return ReadFirst(pDispatch, devid, id, sid, out);
}

int CDeviceHandler::GetObjValueFloat(int devid, int id, int sid, float& out) const
{
    return ReadFirst(pDispatch, devid, id, sid, out);
}

int CDeviceHandler::GetObjValueChars(int devid, int id, int sid, std::vector<char>& out) const
{
    // An empty array is not turned into an error here, unlike in ReadFirst, so callers must check
    // the size before they use an element.
    return ReadTyped(pDispatch, devid, id, sid, out) ? 0 : -1;
}

int CDeviceHandler::GetObjValueI32Array(int id, int sid, std::vector<int>& out) const
{
    return ReadTyped(pDispatch, GetDeviceKey(), id, sid, out) ? 0 : -1;
}

int CDeviceHandler::ObjectValueOr(int id, int sid, int fallback) const
{
    // Preset with the fallback, which survives a failed read; that is why the return code can be
    // ignored.
    int value = fallback;
    GetObjValueI32(GetDeviceKey(), id, sid, value);
    return value;
}

bool CDeviceHandler::HasObject(int id, int sid) const
{
    const auto list = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    // Asks for the object alone, whatever its value type. True therefore does not promise that
    // GetObjValueI32 succeeds: the object may hold another type or no values.
    return list && list->FindObject(Obj(uint16_t(id), uint16_t(sid)).Key());
}

// Operations the models may provide -------------------------------------------------------------

int CDeviceHandler::RenamePreset(int, const std::string&) { return 0; }
// The arguments are ignored and -1 is returned, the value the readers above give when they have no
// result.
int CDeviceHandler::CopySelection(int, const std::vector<int>&) { return -1; }
int CDeviceHandler::PasteSelection(int, const std::vector<int>&) { return -1; }
int CDeviceHandler::SelectionCommand(int, const std::vector<int>&) { return -1; }
int CDeviceHandler::HandleMessage(int, int, int, int, int, int, int, int, int) { return -1; }
void CDeviceHandler::SetChainMode(int) {}

// Leaves the result object untouched, so a caller must look at the return value before reading it.
int CDeviceHandler::GetDaisyChainResult(DaisyChainResult&) { return -1; }
void CDeviceHandler::OnSpeakerManagerFill() {}

} // namespace device
