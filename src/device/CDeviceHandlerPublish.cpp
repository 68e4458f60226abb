// Device value publication of the device handler: the publishing helpers over the hub, list
// and range updates of GUI objects, names, and the identify flash with its device-list blink.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/WeakPtr.h"
#include "device/DeviceListView.h"
#include "device/GuiExecutor.h"
#include "device/HandlerHost.h"
#include "device/NetworkTreeView.h"
#include "model/CDispatchBase.h"
#include "model/DispatchFlags.h"
#include "model/StringHelpers.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace device {

using model::DispatchFlag::Force;
using model::DispatchFlag::SkipObjectSet;
using model::ObjectT;
namespace Dev = DeviceObject;

namespace {
// Changed keys up to this count are found by searching their list; more go into the set too.
constexpr std::size_t kSearchedChangedKeys = 32;

// The device-list row that blinks; one for the whole program.
std::atomic<int> gBlinkRow{-1};

// Copies the characters alone, with no terminating zero; an empty text gives an empty array.
std::vector<char> CharsOf(const std::string& text) { return std::vector<char>(text.begin(), text.end()); }
} // namespace

// Publishing helpers -------------------------------------------------------------------------

template <typename T>
int CDeviceHandler::Publish(int devid, Obj key, const std::vector<T>& values, int flags, bool skipSelf)
{
    if (!pDispatch)
        return -1;
    // Values of the own device must first be admitted by storedValues, which ApplyStoredSet also
    // tells what it is applying. A refused value returns 0 and never reaches the hub, while a
    // missing hub returns -1. Values for another device id are not checked.
    if (devid == GetDeviceKey() && !storedValues.Admit(key.Key()))
        return 0;
    const bool offGui = !Gui().IsGuiThread();
    // Off the GUI thread the flag goes along with the value, and the key is marked below so that
    // ReannounceChangedKeys passes it to the subscribers later. Keys of other devices are not
    // marked, because the list of changed keys belongs to this device alone.
    if (offGui)
        flags |= SkipObjectSet;
    const int result = pDispatch->PublishValue<T>(devid, key, values, flags, skipSelf ? this : nullptr);
    // Noted after storing, so that the next tick announces the new value.
    if (offGui && devid == GetDeviceKey())
        MarkObjectChanged(key.Key());
    return result;
}

// The template's body is in this source file, so callers elsewhere link against these three
// instances. A further element type needs its own line here.
template int CDeviceHandler::Publish<int>(int, Obj, const std::vector<int>&, int, bool);
template int CDeviceHandler::Publish<char>(int, Obj, const std::vector<char>&, int, bool);
template int CDeviceHandler::Publish<float>(int, Obj, const std::vector<float>&, int, bool);

int CDeviceHandler::NotifyI32(Obj key, int value, int flags, bool skipSelf)
{
    return Publish<int>(GetDeviceKey(), key, {value}, flags, skipSelf);
}

int CDeviceHandler::NotifyI32Array(Obj key, const std::vector<int>& values, int flags, bool skipSelf)
{
    return Publish<int>(GetDeviceKey(), key, values, flags, skipSelf);
}

int CDeviceHandler::NotifyI32OfDevice(int devid, Obj key, int value, int flags, bool skipSelf)
{
    return Publish<int>(devid, key, {value}, flags, skipSelf);
}

int CDeviceHandler::NotifyI32ArrayOfDevice(int devid, Obj key, const std::vector<int>& values, int flags,
                                           bool skipSelf)
{
    return Publish<int>(devid, key, values, flags, skipSelf);
}

int CDeviceHandler::NotifyFloat(Obj key, float value, int flags, bool skipSelf)
{
    return Publish<float>(GetDeviceKey(), key, {value}, flags, skipSelf);
}

int CDeviceHandler::NotifyCharArray(Obj key, const std::vector<char>& chars, int flags, bool skipSelf)
{
    return Publish<char>(GetDeviceKey(), key, chars, flags, skipSelf);
}

int CDeviceHandler::NotifyString(Obj key, const std::string& text, int flags, bool skipSelf)
{
    return Publish<char>(GetDeviceKey(), key, CharsOf(text), flags, skipSelf);
}

int CDeviceHandler::NotifyStringOfDevice(int devid, Obj key, const std::string& text, int flags, bool skipSelf)
{
    return Publish<char>(devid, key, CharsOf(text), flags, skipSelf);
}

// Goes to the hub directly rather than through Publish: storedValues is not asked, and the key is
// marked on any thread, the GUI thread included. Mind the sense of external: true names no sender,
// false names this handler, which is the reverse of skipSelf.
int CDeviceHandler::NotifyI32Mode(Obj key, int value, bool force, bool external)
{
    if (!pDispatch)
        return -1;
    const int flags = HandlerFlag::Mode | (force ? Force : 0);
    const int result = pDispatch->PublishValue<int>(GetDeviceKey(), key, {value}, flags, external ? nullptr : this);
    MarkObjectChanged(key.Key());
    return result;
}

int CDeviceHandler::NotifyCharsMode(Obj key, const std::vector<char>& chars, bool force, bool external)
{
    if (!pDispatch)
        return -1;
    const int flags = HandlerFlag::ModeChars | (force ? Force : 0);
    const int result = pDispatch->PublishValue<char>(GetDeviceKey(), key, chars, flags, external ? nullptr : this);
    MarkObjectChanged(key.Key());
    return result;
}

// Common path of the DeviceData_Change overloads. Bit 0 of mode forces the publication, bit 1
// leaves out the sender so that this handler is not named as the source. Mode 1 thus forces and
// names the handler, mode 3 forces without naming it. A call on the GUI thread is only logged and
// still carried out.
template <typename T>
int CDeviceHandler::PublishData(Obj key, const std::vector<T>& values, int flags, int mode)
{
    if (!pDispatch)
        return -1;
    if (Gui().IsGuiThread())
        SV_LOG(base::LogNote, "CDeviceHandler::DeviceData_Change: Achtung Aufruf sollte nicht aus Mainthread sein");
    if (mode & 1)
        flags |= Force;
    const int result = pDispatch->PublishValue<T>(GetDeviceKey(), key, values, flags, (mode & 2) ? nullptr : this);
    MarkObjectChanged(key.Key());
    return result;
}

int CDeviceHandler::DeviceData_Change(Obj key, const std::vector<char>& chars, int mode)
{
    return PublishData<char>(key, chars, HandlerFlag::DataChars, mode);
}

int CDeviceHandler::DeviceData_Change(Obj key, const std::vector<int>& values, int mode)
{
    return PublishData<int>(key, values, HandlerFlag::DataInts, mode);
}

// Floats go out with the same flags as ints; chars alone have flags of their own.
int CDeviceHandler::DeviceData_Change(Obj key, const std::vector<float>& values, int mode)
{
    return PublishData<float>(key, values, HandlerFlag::DataInts, mode);
}

int CDeviceHandler::DeviceData_Change(Obj key, int value, int mode)
{
    return PublishData<int>(key, {value}, HandlerFlag::DataInts, mode);
}

int CDeviceHandler::DeviceData_ChangeString(Obj key, const std::string& text, int mode)
{
    return DeviceData_Change(key, CharsOf(text), mode);
}

// Sends many values in one hub call and marks their keys under one lock, where single calls would
// take the lock once per value. The mode bits mean the same as in PublishData, and the keys are
// marked whatever the hub returns.
int CDeviceHandler::DeviceData_ChangeEach(const std::vector<model::KeyedValue>& values, int mode)
{
    if (!pDispatch)
        return -1;
    if (Gui().IsGuiThread())
        SV_LOG(base::LogNote, "CDeviceHandler::DeviceData_Change: Achtung Aufruf sollte nicht aus Mainthread sein");
    const int flags = HandlerFlag::DataInts | ((mode & 1) ? Force : 0);
    const int result = pDispatch->PublishEach(GetDeviceKey(), values, flags, (mode & 2) ? nullptr : this);
    markEachChanged(values);
    return result;
}

int CDeviceHandler::NotifyI32ModeEach(const std::vector<model::KeyedValue>& values, bool force, bool external)
{
    if (!pDispatch)
        return -1;
    const int flags = HandlerFlag::Mode | (force ? Force : 0);
    const int result = pDispatch->PublishEach(GetDeviceKey(), values, flags, external ? nullptr : this);
    markEachChanged(values);
    return result;
}

void CDeviceHandler::MarkObjectChanged(uint32_t key)
{
    std::lock_guard lock(csChangedKeys);
    markChangedLocked(key);
}

void CDeviceHandler::markEachChanged(const std::vector<model::KeyedValue>& values)
{
    std::lock_guard lock(csChangedKeys);
    for (const model::KeyedValue& value : values)
        markChangedLocked(value.key.Key());
}

// The caller must hold csChangedKeys. Each key stands in the list once, in the order of its first
// change, however often it changes before the tick.
void CDeviceHandler::markChangedLocked(uint32_t key)
{
    // Between two ticks a device changes a handful of values: a short list is searched, which
    // costs no hashing and no node per key. The set takes over once the list grows long (a
    // device's whole load) and holds its keys until the tick.
    if (changedKeys.size() < kSearchedChangedKeys) {
        if (std::find(changedKeys.begin(), changedKeys.end(), key) != changedKeys.end())
            return;
        changedKeys.push_back(key);
        // The set must know the whole list from the moment the limit is reached, since later calls
        // ask only the set. The 32nd key copies all 32 into it; a 33rd is appended only if the set
        // did not hold it yet.
        if (changedKeys.size() == kSearchedChangedKeys)
            changedKeySet.insert(changedKeys.begin(), changedKeys.end());
        return;
    }
    if (changedKeySet.insert(key).second)
        changedKeys.push_back(key);
}

std::vector<uint32_t> CDeviceHandler::GetChangedKeys() const
{
    std::lock_guard lock(csChangedKeys);
    return changedKeys;
}

// Takes the changed keys and has the hub notify their subscribers, returning how many were taken.
// The lock is released during the notification, so values changed by other threads or by a
// subscriber can still be marked; they go into the new list and wait for the next call.
int CDeviceHandler::ReannounceChangedKeys()
{
    std::vector<uint32_t> keys;
    {
        std::lock_guard lock(csChangedKeys);
        if (changedKeys.empty())
            return 0;
        // The list of the tick and a spare one change places, so that neither allocates again
        // once grown.
        keys.swap(changedKeys);
        // The spare list was stored empty, so the new list starts with no keys but with room from
        // an earlier tick.
        changedKeys.swap(spareChangedKeys);
        // A shorter list never filled the set, so there is nothing to clear.
        if (keys.size() >= kSearchedChangedKeys)
            changedKeySet.clear();
    }
    const int taken = int(keys.size());
    // Most keys have no page or meter that shows them: those cost a look at their subscribers.
    if (pDispatch)
        pDispatch->NotifyOwnSubscribers(GetDeviceKey(), keys, HandlerFlag::Reannounce);
    keys.clear();
    // The emptied list goes back as the spare if it has more room than the present one. It was
    // cleared before this, as leftover keys would come back as changed on a later tick.
    std::lock_guard lock(csChangedKeys);
    if (keys.capacity() > spareChangedKeys.capacity())
        spareChangedKeys.swap(keys);
    return taken;
}

// Whole objects ---------------------------------------------------------------------------------

int CDeviceHandler::SetObjectFromTyped(const ObjectO& object)
{
    // An object that is not writeable gives -1 and publishes nothing. For the rest the casts find
    // the element type, which decides the form of Publish; an object of none of the three types
    // returns 0.
    if (!object.IsWriteable())
        return -1;
    const Obj key = object.Address();
    if (const auto* ints = dynamic_cast<const ObjectT<int>*>(&object))
        return Publish<int>(GetDeviceKey(), key, ints->data, Force, false);
    if (const auto* floats = dynamic_cast<const ObjectT<float>*>(&object))
        return Publish<float>(GetDeviceKey(), key, floats->data, Force, false);
    if (const auto* chars = dynamic_cast<const ObjectT<char>*>(&object))
        return Publish<char>(GetDeviceKey(), key, chars->data, Force, false);
    return 0;
}

// The whole key set is announced before the first value, and each key again just before its own
// publication, so Applying has to stay ahead of publish. Both guards are named locals because they
// must live until the loop ends: as unnamed temporaries they would be destroyed at once and the
// values would go out without them.
void CDeviceHandler::ApplyStoredSet(const std::vector<uint32_t>& held, const std::vector<const ObjectO*>& objects,
                                    const std::function<void(const ObjectO&)>& publish)
{
    const auto applying = storedValues.Begin(held);
    const auto stored = speakerChanges.WritingStoredValues();
    for (const ObjectO* object : objects) {
        storedValues.Applying(object->Key());
        publish(*object);
    }
}

// Copies one object from a list to the same address of this device. It returns -2 if the source
// lacks the key, and 0 with a log entry if the type is unknown. Unlike SetObjectFromTyped it does
// not ask whether the object is writeable, and chars are sent with the Fit flag as well.
int CDeviceHandler::ChangeCopyObject(uint32_t key, const model::ObjectList& source)
{
    const ObjectO* object = source.FindObject(key);
    if (!object)
        return -2;
    const Obj address = Obj::FromKey(key);
    if (const auto* ints = dynamic_cast<const ObjectT<int>*>(object))
        return Publish<int>(GetDeviceKey(), address, ints->data, Force, false);
    if (const auto* floats = dynamic_cast<const ObjectT<float>*>(object))
        return Publish<float>(GetDeviceKey(), address, floats->data, Force, false);
    if (const auto* chars = dynamic_cast<const ObjectT<char>*>(object))
        return Publish<char>(GetDeviceKey(), address, chars->data, Force | model::DispatchFlag::Fit, false);
    SV_LOG(base::LogWarning, "CDeviceHandler::ChangeCopyObject: ERROR unkown type devid=", GetDeviceKey(),
           " Object=(", address.id, ",", address.sid, ")");
    return 0;
}

bool CDeviceHandler::RenotifyObject(const ObjectO& object, int kind)
{
    return pDispatch
           && pDispatch->NotifyObject(GetDeviceKey(), object.Address(), kind, HandlerFlag::Renotify, nullptr);
}

// List controls and ranges (on the GUI thread) ----------------------------------------------------

namespace {
// Slots of the coalesced display updates: what they show, and of which object or cell.
enum class GuiSlot : uint64_t { DropList = 1, RowValue, CellText, IntMax, FloatMax, FloatMin };

// Packs kind, key, row and column into separate bit ranges: column in bits 0 to 3, row in 4 to 19,
// key in 20 to 51, kind from 56 up. Updates that must not replace each other need different slots.
// Only 4 bits of the column count, so column 17 would share the slot of column 1, and row 65536
// that of row 0.
uint64_t SlotOf(GuiSlot kind, Obj key, int row = 0, int column = 0)
{
    return (uint64_t(kind) << 56) ^ (uint64_t(key.Key()) << 20) ^ (uint64_t(uint16_t(row)) << 4) ^ uint64_t(column & 0xF);
}
} // namespace

// The entries are copied now and shown as they were at this call. Use the overload with a builder
// where the texts may change before the GUI thread gets to them.
void CDeviceHandler::ChangeDropList(Obj key, const DropListEntries& entries, bool select)
{
    ChangeDropList(key, [entries] { return entries; }, select);
}

// The builder runs on the GUI thread when the list is shown, so it reads the values of that
// moment, and whatever it captures must still be alive then. The result is remembered for
// RefillDropLists.
void CDeviceHandler::ChangeDropList(Obj key, std::function<DropListEntries()> build, bool select)
{
    RunOnGuiThreadCoalesced(SlotOf(GuiSlot::DropList, key), [this, key, build = std::move(build), select] {
        const DropListEntries entries = build();
        shownDropLists.Remember(key.Key(), entries, select);
        showDropList(key, entries, select);
    });
}

// Shows the remembered entries again without calling the builders, so names changed since then do
// not appear. It touches the controls directly and therefore belongs on the GUI thread.
void CDeviceHandler::RefillDropLists()
{
    shownDropLists.ForEach([this](uint32_t key, const DropListEntries& entries, bool select) {
        showDropList(Obj::FromKey(key), entries, select);
    });
}

void CDeviceHandler::showDropList(Obj key, const DropListEntries& entries, bool select)
{
    std::vector<model::DropListView*> lists;
    pDispatch->GetDropListSubscribers(GetDeviceKey(), key, lists);
    for (model::DropListView* list : lists) {
        if (!list) {
            SV_LOG(base::LogWarning, "CDeviceHandler::ChangeDropList: BUG: no ref");
            continue;
        }
        // Read before the entries are cleared and set again once the new ones are in, so that a
        // refill keeps what each list had selected.
        const int value = list->GetHeldValue();
        list->ClearEntries();
        for (const auto& [entryKey, text] : entries)
            list->AddEntry(entryKey, text);
        list->SetValue(value, select);
    }
}

namespace {
// Calls apply for every table subscriber of the object; null ones are logged.
void ForEachTable(CDispatchBase* hub, int devid, Obj key, const std::function<void(model::ArrayCtrlView&)>& apply)
{
    std::vector<model::ArrayCtrlView*> tables;
    hub->GetArrayCtrlSubscribers(devid, key, tables);
    for (model::ArrayCtrlView* table : tables) {
        if (!table) {
            SV_LOG(base::LogWarning, "CDeviceHandler::ChangeArrayCtrl: BUG: no ref");
            continue;
        }
        apply(*table);
    }
}

// Sets a bound of the device's object, at once on any thread.
template <typename T>
void StoreRange(CDispatchBase* hub, int devid, Obj key, T bound, bool isMax)
{
    // The bound is set while the list's value lock is held; the lock is a named local so that it
    // lasts through the change. If the device has no list, or no object of type T is found under
    // the key, nothing happens.
    if (const auto list = hub->FindObjectList(devid)) {
        const auto lock = list->LockValues();
        if (auto* object = list->FindObjectT<T>(key.Key()))
            isMax ? object->SetMax(bound) : object->SetMin(bound);
    }
}

// Sets the bound of every value object bound to the device's object (GUI thread).
template <typename T>
void ShowRange(CDispatchBase* hub, int devid, Obj key, T bound, bool isMax)
{
    std::vector<model::ValueRangeView<T>*> views;
    // The two hub calls take different vector types, so the choice has to be made at compile time;
    // with a plain if, both branches would have to compile for each T.
    if constexpr (std::is_same_v<T, int>)
        hub->GetIntSubscribers(devid, key, views);
    else
        hub->GetFloatSubscribers(devid, key, views);
    for (auto* view : views)
        isMax ? view->SetMax(bound) : view->SetMin(bound);
}
} // namespace

void CDeviceHandler::ChangeArrayCtrl(Obj key, int row, int value)
{
    RunOnGuiThreadCoalesced(SlotOf(GuiSlot::RowValue, key, row), [this, key, row, value] {
        ForEachTable(pDispatch, GetDeviceKey(), key, [&](model::ArrayCtrlView& t) { t.SetRowValue(row, value); });
    });
}

// Row and column are both part of the slot, so filling number and name of one row keeps both
// updates. The text is captured by value because the caller's string may be gone when the update
// runs.
void CDeviceHandler::ChangeArrayCtrl(Obj key, int row, int column, const std::string& text)
{
    RunOnGuiThreadCoalesced(SlotOf(GuiSlot::CellText, key, row, column), [this, key, row, column, text] {
        ForEachTable(pDispatch, GetDeviceKey(), key,
                     [&](model::ArrayCtrlView& t) { t.SetCellText(row, column, text); });
    });
}

// Works in two steps: the stored object gets its bound at once on the calling thread, the bound
// controls follow on the GUI thread. Code that reads the object right after this call thus finds
// the new limit, even if the display still lags.
void CDeviceHandler::SetObjectMax(Obj key, int max)
{
    StoreRange<int>(pDispatch, GetDeviceKey(), key, max, true);
    RunOnGuiThreadCoalesced(SlotOf(GuiSlot::IntMax, key),
                            [this, key, max] { ShowRange<int>(pDispatch, GetDeviceKey(), key, max, true); });
}

void CDeviceHandler::SetObjectMax(Obj key, float max)
{
    StoreRange<float>(pDispatch, GetDeviceKey(), key, max, true);
    RunOnGuiThreadCoalesced(SlotOf(GuiSlot::FloatMax, key),
                            [this, key, max] { ShowRange<float>(pDispatch, GetDeviceKey(), key, max, true); });
}

// Minimum and maximum have slots of their own. If they shared one, setting both in a row could
// lose the first on the display.
void CDeviceHandler::SetObjectMin(Obj key, float min)
{
    StoreRange<float>(pDispatch, GetDeviceKey(), key, min, false);
    RunOnGuiThreadCoalesced(SlotOf(GuiSlot::FloatMin, key),
                            [this, key, min] { ShowRange<float>(pDispatch, GetDeviceKey(), key, min, false); });
}

// Preset and speaker lists, names ------------------------------------------------------------------

// The name lists read the names when they are shown: device answers change them on other threads.
void CDeviceHandler::UpdatePresetDropList(int)
{
    ChangeDropList(Obj(Dev::kHandlerControl, 21), [this] { return presetDropListEntries(); }, true);
}

// The entry for 0 comes first and exists only for devices that are not physical. The others read
// like "3:Name", with 3 as the entry's key and the name taken from sid 12.
CDeviceHandler::DropListEntries CDeviceHandler::presetDropListEntries()
{
    DropListEntries entries;
    if (!IsPhysical())
        entries.emplace_back(0, "-----------");
    for (int i = 1; i <= GetPresetCount(); ++i) {
        std::vector<char> name;
        GetObjValueChars(GetDeviceKey(), Dev::kNameId, i + 9, name);
        entries.emplace_back(i, std::to_string(i) + ":" + model::BytesToString(name));
    }
    return entries;
}

// Without speakers the lists are left as they are, not emptied. Each output has three lists with
// the same entries, and the builder runs for each of them; only the one at kSpeakerControl, sid 11
// for channel 1, is set with select true.
void CDeviceHandler::UpdateSpeakerDropList(int)
{
    if (GetSpeakerCount() <= 0)
        return;
    const auto build = [this] { return speakerDropListEntries(); };
    for (int c = 0; c < GetOutputCount(); ++c) {
        ChangeDropList(Obj(Dev::kSpeakerControl, uint16_t(c + 10)), build, true);
        ChangeDropList(Obj(Dev::kPresetId, uint16_t(c + Dev::kSpeakerSidBase)), build, false);
        ChangeDropList(Obj(Dev::kPresetId, uint16_t(c + Dev::kPlannedSpeakerSidBase)), build, false);
    }
}

// Uses the numbering of GetSpeakerNameFromLibrary: with 20 presets the first speaker has key 21,
// its name at sid 30 and the text "21:Name".
CDeviceHandler::DropListEntries CDeviceHandler::speakerDropListEntries()
{
    const int presets = GetPresetCount();
    DropListEntries entries;
    for (int k = 0; k < GetSpeakerCount(); ++k) {
        std::vector<char> name;
        GetObjValueChars(GetDeviceKey(), Dev::kNameId, presets + 10 + k, name);
        entries.emplace_back(presets + 1 + k, std::to_string(presets + 1 + k) + ":" + model::BytesToString(name));
    }
    return entries;
}

// The speaker is given by its number across presets and speakers, so the name is at sid speaker +
// 9. A number outside that range or an empty name leaves the shown name untouched. The result is 0
// on every path and tells nothing about success.
int CDeviceHandler::ShowChannelSpeakerName(int devid, int channel, int speaker)
{
    if (speaker <= 0 || speaker > GetPresetCount() + GetSpeakerCount())
        return 0;
    std::vector<char> name;
    GetObjValueChars(devid, Dev::kNameId, speaker + 9, name);
    if (name.empty())
        return 0;
    const Obj key(Dev::kSpeakerControl, uint16_t(channel + 100));
    // PublishData logs a note when called on the GUI thread, so there the hub is called directly.
    // On other threads the value is forced by mode 1 and its key is marked for the next tick.
    if (Gui().IsGuiThread())
        pDispatch->PublishValue<char>(devid, key, name, 0, this);
    else
        DeviceData_Change(key, name, 1);
    return 0;
}

// An empty name is still stored in the device info, but the display keeps the old one. The task
// holds its own copy of the name, as it may run after this call has returned.
void CDeviceHandler::SetUserName(const std::string& name)
{
    UpdateDeviceInfo([&name](DeviceInfo& info) { info.UserName = name; });
    if (name.empty())
        return;
    // Only the display is the GUI thread's.
    RunOnGuiThread([this, name] {
        mainWindow.deviceList.SetDeviceListName(GetDeviceKey(), name);
        if (pDeviceCtrl)
            pDeviceCtrl->Refresh();
    });
}

std::string CDeviceHandler::GetUserName() const
{
    std::lock_guard lock(csDeviceInfo);
    return deviceInfo.UserName;
}

// Returns a copy made under the lock, so the caller can read several fields that belong together
// without holding it.
DeviceInfo CDeviceHandler::GetDeviceInfo() const
{
    std::lock_guard lock(csDeviceInfo);
    return deviceInfo;
}

ConnString CDeviceHandler::GetConnection() const
{
    std::lock_guard lock(csDeviceInfo);
    return deviceInfo.Con;
}

// The change runs with csDeviceInfo held. It should be short and must not call GetDeviceInfo,
// GetConnection or GetUserName, which take the same lock.
void CDeviceHandler::UpdateDeviceInfo(const std::function<void(DeviceInfo&)>& change)
{
    std::lock_guard lock(csDeviceInfo);
    change(deviceInfo);
}

// The name goes to the user name, the device's name object and the shown name. With send both
// publications are forced, and the one for the name object names no sender; without it they are
// unforced and both name this handler as sender. The objects get kNameLength bytes, while the user
// name keeps the whole text.
void CDeviceHandler::SetDeviceName(const std::string& name, bool send, bool)
{
    SetUserName(name);
    const std::vector<char> bytes = model::StringToFixedBytes(name, kNameLength);
    const Obj deviceName(Dev::kNameId, Dev::kDeviceNameSid);
    const Obj shownName(Dev::kHandlerControl, 15);
    if (send) {
        Publish<char>(GetDeviceKey(), deviceName, bytes, Force, false);
        Publish<char>(GetDeviceKey(), shownName, bytes, Force, true);
        return;
    }
    Publish<char>(GetDeviceKey(), deviceName, bytes, 0, true);
    Publish<char>(GetDeviceKey(), shownName, bytes, 0, true);
}

void CDeviceHandler::RenameDevice(const std::string& name) { SetDeviceName(name, true, true); }

int CDeviceHandler::SetDeviceTypeName(const std::string& typeName)
{
    Publish<char>(GetDeviceKey(), Obj(Dev::kNameId, Dev::kDeviceTypeNameSid),
                  model::StringToFixedBytes(typeName, kNameLength), Force | model::DispatchFlag::Fit, false);
    Publish<int>(GetDeviceKey(), Obj(Dev::kPresetId, 12), {0}, Force, false);
    return 0;
}

void CDeviceHandler::Dante_UpdateSubscription(int channel, const std::string& subscription)
{
    SV_LOG(base::LogDebug, "CDeviceHandler::Dante_UpdateSubscription: CH=", channel, " Subscription=", subscription);
    Publish<char>(GetDeviceKey(), Obj(Dev::kDante, uint16_t(channel)), CharsOf(subscription), Force, true);
}

// Identify flash and blink --------------------------------------------------------------------------

void CDeviceHandler::BroadcastNotify(uint32_t macLow, uint32_t macHigh)
{
    // The flash is handled on the GUI thread and for physical devices only; any other call ends
    // here without effect.
    if (!Gui().IsGuiThread() || !IsPhysical())
        return;
    const std::vector<uint8_t> mac = GetConnection().Mac;
    if (mac.size() != 6)
        return;
    // Both sides are brought into one 48-bit number, the first byte highest. Bytes 1 to 6 give
    // 0x010203040506, which matches macHigh 0x0102 and macLow 0x03040506. The mask drops the upper
    // half of macHigh, which has no place in six bytes.
    const uint64_t wanted = (uint64_t(macHigh & 0xFFFF) << 32) | macLow;
    uint64_t own = 0;
    for (uint8_t byte : mac)
        own = (own << 8) | byte;
    if (own != wanted)
        return;
    SV_LOG(base::LogDebug, "CDeviceHandler::BroadcastNotify: 1");
    nNotifyTime = kNotifyTimeMs;
    NotifyI32(Obj(Dev::kIdentify, Dev::kIdentifySid), 1, HandlerFlag::FromDevice, false);
    StartBlink(mainWindow.networkTree.FindTreeRow(GetDeviceKey()));
}

void CDeviceHandler::BroadcastNotify(const std::string& macText)
{
    if (!Gui().IsGuiThread() || !IsPhysical())
        return;
    const std::vector<uint8_t> mac = GetConnection().Mac;
    if (mac.size() != 6)
        return;
    // Six pairs of digits and five colons make 17 characters, plus the terminating zero. The
    // digits are lower case and the comparison is exact, so a text in upper case does not match.
    // This form starts the flash but no blink.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    if (macText != text)
        return;
    SV_LOG(base::LogDebug, "CDeviceHandler::BroadcastNotify: 1");
    nNotifyTime = kNotifyTimeMs;
    NotifyI32(Obj(Dev::kIdentify, Dev::kIdentifySid), 1, HandlerFlag::FromDevice, false);
}

void CDeviceHandler::TickIdentify(int elapsedMs)
{
    if (nNotifyTime.load() <= 0)
        return;
    // Subtracting and testing use the one result of the atomic operation. With 100 ms left and 150
    // elapsed it gives -50: the time is set to 0 and the end is published once, as the check above
    // stops the following ticks.
    if ((nNotifyTime -= elapsedMs) > 0)
        return;
    nNotifyTime = 0;
    NotifyI32(Obj(Dev::kIdentify, Dev::kIdentifySid), 0, HandlerFlag::FromDevice, false);
}

void CDeviceHandler::StartBlink(int row)
{
    if (row < 0 || mainWindow.host.IsClosing() || !mainWindow.host.IsShown() || !mainWindow.networkTree.IsValidTreeRow(row))
        return;
    // While this handler blinks, a call for the row in gBlinkRow only renews the time, and one for
    // another row is ignored. No second chain of ticks is started, which would count the time down
    // twice as fast.
    if (nBlinkTime.load() != 0) {
        if (row == gBlinkRow.load())
            nBlinkTime = kBlinkTimeMs;
        return;
    }
    gBlinkRow = row;
    nBlinkTime = kBlinkTimeMs;
    mainWindow.networkTree.SetTreeRowHighlight(row, true);
    mainWindow.networkTree.RefreshTree();
    // The handler may be destroyed before the tick is due, so the task holds a weak pointer and
    // does nothing if it is gone. It also carries the generation, by which BlinkTick recognises a
    // blink that was stopped meanwhile.
    const base::WeakPtr<CDeviceHandler> self(this);
    const uint64_t generation = blinkGeneration.load();
    Gui().Post(kBlinkTickMs, [self, row, generation] {
        if (CDeviceHandler* handler = self.Get())
            handler->BlinkTick(row, generation);
    });
}

void CDeviceHandler::BlinkTick(int row, uint64_t generation)
{
    if (generation != blinkGeneration.load())
        return;
    if (row < 0 || mainWindow.host.IsClosing() || !mainWindow.host.IsShown()) {
        StopBlink();
        return;
    }
    if (!mainWindow.networkTree.IsValidTreeRow(row))
        return;
    // The time is capped, then reduced by one tick. If 1000 ms were left and a tick were 500, this
    // call would post another and the next would reach 0 and end the blink. StartBlink can raise
    // the time in between, which simply adds ticks.
    int left = std::min(nBlinkTime.load(), kBlinkTimeCapMs);
    if (left > 0)
        left -= kBlinkTickMs;
    nBlinkTime = left;
    if (left > 0) {
        const base::WeakPtr<CDeviceHandler> self(this);
        Gui().Post(kBlinkTickMs, [self, row, generation] {
            if (CDeviceHandler* handler = self.Get())
                handler->BlinkTick(row, generation);
        });
        return;
    }
    // The time has run out: the highlight is removed and the identify value returns to 0. No
    // further tick was posted, so this is the end of the chain.
    mainWindow.networkTree.SetTreeRowHighlight(row, false);
    mainWindow.networkTree.RefreshTree();
    nBlinkTime = 0;
    NotifyI32(Obj(Dev::kIdentify, Dev::kIdentifySid), 0, HandlerFlag::FromDevice, false);
}

// Cancels by number: the tick already posted carries the old generation, finds it changed and
// returns without posting another.
void CDeviceHandler::StopBlink() { ++blinkGeneration; }

} // namespace device
