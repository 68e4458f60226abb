// Names of the presets and speakers a device holds, filled from the default libraries of its
// type, and the lists other dialogs show.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "model/DeviceObjectMap.h"
#include "model/StringHelpers.h"

namespace device {

namespace {
constexpr Obj kLastPreset(60001, 20);
constexpr Obj kPresetTable(60001, 100);
constexpr Obj kSpeakerTable(60001, 110);
// The selected speaker of channel c is held at sid 10 + c, so channel 2 is read from sid 12.
// UpdateSpeakerDropList fills the drop list of the same object.
constexpr int kSelectedSpeakerSidBase = 10;
constexpr int kNameFlags = 0x2000000;

std::string NameText(const std::vector<char>& chars)
{
    return model::BufferToString({reinterpret_cast<const uint8_t*>(chars.data()), chars.size()}, false);
}
} // namespace

// Entries count only if their number n lies in 1 to the device's preset count; others are logged
// and skipped, so one bad entry does not stop the rest. Entry 3 stores its name at sid 12 and
// fills table row 2, the rows being counted from 0. With no library the names stay as held and
// only the drop list is refreshed. Either way the last preset is then published as 0 and the load
// state is set.
void CDeviceHandler::GetPresetNameFromLibrary()
{
    const auto library = pFiles ? pFiles->FindDefaultPresetLibrary(deviceInfo.DevName) : nullptr;
    if (library) {
        const int presets = GetPresetCount();
        for (int i = 0; i < library->GetCount(); ++i) {
            const model::ObjectList& entry = (*library)[i];
            const int n = LibraryEntryNumber(entry);
            if (n < 1 || n > presets) {
                if (n == 0)
                    SV_LOG(base::LogDebug, "CDeviceHandler::GetPresetNameFromLibrary: Preset 0");
                else
                    SV_LOG(base::LogWarning, "CDeviceHandler::GetPresetNameFromLibrary: ERROR on PresetLib");
                continue;
            }
            NotifyString(Obj(DeviceObject::kNameId, uint16_t(n + 9)), entry.listname, kNameFlags, false);
            ChangeArrayCtrl(kPresetTable, n - 1, 0, std::to_string(n));
            ChangeArrayCtrl(kPresetTable, n - 1, 1, entry.listname);
        }
    } else {
        UpdatePresetDropList(0);
    }
    NotifyI32(kLastPreset, 0, HandlerFlag::FromDevice, false);
    ChangeDeviceState(CDS_LOADPRESET, 0);
}

// Speakers are numbered on after the presets, so n is the number across both and k the place among
// the speakers. With 20 presets and 10 speakers, entry 23 gives k = 3: name at sid 32, table row
// 2, shown number 23. Entry 20 gives k = 0 and is skipped, as it is a preset's number. Without a
// library nothing changes.
void CDeviceHandler::GetSpeakerNameFromLibrary()
{
    const auto library = pFiles ? pFiles->FindDefaultSpeakerLibrary(deviceInfo.DevName) : nullptr;
    if (!library)
        return;
    const int presets = GetPresetCount();
    const int speakers = GetSpeakerCount();
    for (int i = 0; i < library->GetCount(); ++i) {
        const model::ObjectList& entry = (*library)[i];
        const int n = LibraryEntryNumber(entry);
        const int k = n - presets;
        if (base::IsNull(n) || k < 1 || k > speakers) {
            SV_LOG(base::LogWarning, "CDeviceHandler::GetSpeakerNameFromLibrary: ERROR PresetNr=", n, " idx=", k,
                   " Max=", speakers);
            continue;
        }
        NotifyString(Obj(DeviceObject::kNameId, uint16_t(n + 9)), entry.listname, kNameFlags, false);
        ChangeArrayCtrl(kSpeakerTable, k - 1, 0, std::to_string(n));
        ChangeArrayCtrl(kSpeakerTable, k - 1, 1, entry.listname);
    }
}

// Keys and objects are gathered first because ApplyStoredSet wants the whole key set before the
// first value goes out. The loop does not stop at a match: if two entries carry the same number,
// both are applied in library order and the later one wins.
void CDeviceHandler::ApplyLibraryValues(int preset)
{
    const auto library = pFiles ? pFiles->FindDefaultPresetLibrary(deviceInfo.DevName) : nullptr;
    if (!library)
        return;
    for (int i = 0; i < library->GetCount(); ++i) {
        const model::ObjectList& entry = (*library)[i];
        if (LibraryEntryNumber(entry) != preset)
            continue;
        // The preset's values are taken as stored: the dBu thresholds applied after the device
        // units must not derive other units from this device's amplifier values.
        std::vector<const ObjectO*> objects;
        std::vector<uint32_t> keys;
        for (const ObjectO& object : entry)
            if (object.HasAny(model::ObjectFlag::preset) &&
                !object.HasAny(model::ObjectFlag::isvirtual | model::ObjectFlag::SPKLIB)) {
                objects.push_back(&object);
                keys.push_back(object.Key());
            }
        // The callback hands over the key, and ChangeCopyObject looks the object up again in this
        // entry and publishes it by its element type.
        ApplyStoredSet(keys, objects, [this, &entry](const ObjectO& object) { ChangeCopyObject(object.Key(), entry); });
    }
}

// Pairs each preset number with its bare name. Unlike presetDropListEntries it adds no leading
// entry for 0 and no number in front of the text.
CDeviceHandler::DropListEntries CDeviceHandler::GetPresetList()
{
    DropListEntries list;
    for (int i = 1; i <= GetPresetCount(); ++i) {
        std::vector<char> chars;
        GetObjValueChars(GetDeviceKey(), DeviceObject::kNameId, i + 9, chars);
        list.push_back({i, NameText(chars)});
    }
    return list;
}

CDeviceHandler::DropListEntries CDeviceHandler::GetSpeakerList()
{
    DropListEntries list;
    const int presets = GetPresetCount();
    for (int j = 0; j < GetSpeakerCount(); ++j) {
        // Must match the numbering used when the names were stored: with 20 presets, j = 0 gives
        // number 21 and sid 30.
        const int n = presets + j + 1;
        std::vector<char> chars;
        GetObjValueChars(GetDeviceKey(), DeviceObject::kNameId, n + 9, chars);
        list.push_back({n, NameText(chars)});
    }
    return list;
}

std::vector<std::pair<int, int>> CDeviceHandler::GetChannelSpeakers()
{
    std::vector<std::pair<int, int>> speakers;
    for (int c = 0; c < GetOutputCount(); ++c)
        speakers.push_back({c, ObjectValueOr(DeviceObject::kPresetId, DeviceObject::kSpeakerSidBase + c, 0)});
    return speakers;
}

int CDeviceHandler::GetSelectedSpeaker(int channel)
{
    return ObjectValueOr(DeviceObject::kSpeakerControl, kSelectedSpeakerSidBase + channel, 0);
}

// The last preset ---------------------------------------------------------------------------------

void CDeviceHandler::SetLastPreset(int preset)
{
    std::lock_guard lock(csActualPreset);
    nActualPreset = preset;
}

// Number and name change under one lock, so no other holder of the lock meets the new number with
// the old name. The overload without a name leaves the old name in place.
void CDeviceHandler::SetLastPreset(int preset, std::vector<char> name)
{
    std::lock_guard lock(csActualPreset);
    nActualPreset = preset;
    actualPresetName = std::move(name);
}

int CDeviceHandler::GetLastPreset() const
{
    std::lock_guard lock(csActualPreset);
    return nActualPreset;
}

// Takes a name only for the preset that is still the last one. If preset 4 is set and a name for 3
// arrives, it returns false and keeps the old name; while the number is 0 every name is refused.
// Test and store share one lock, so SetLastPreset cannot slip in between.
bool CDeviceHandler::TakeLastPresetName(int preset, const std::vector<char>& name)
{
    std::lock_guard lock(csActualPreset);
    if (nActualPreset == 0 || preset != nActualPreset)
        return false;
    actualPresetName = name;
    return true;
}

} // namespace device
