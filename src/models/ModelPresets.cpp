// Presets of the models: the preset chosen, loaded, stored and shown on the device page, the
// speaker store of the speaker manager, and RWB's own preset files and effect-selection
// clipboard. A planned device loads and stores on the program's copy of its parameters.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "models/CopyPasteTables.h"

namespace models {

using model::Obj;
namespace Dev = device::DeviceObject;

namespace {

// Length of a preset name in bytes, padded with zeros; a name of 16 characters fills it whole and
// has no terminator.
constexpr size_t kNameSize = 16;
constexpr int kFitFlags = 0x2000100;      // the device holds it; cut or padded to the object
constexpr int kNoWriteFlags = 0x100;
constexpr int kForcedFlags = 0x100100;
constexpr uint16_t kLastPresetSid = 20;
constexpr uint16_t kChosenPresetSid = 21;
constexpr uint16_t kNameEntrySid = 22;
constexpr uint16_t kShownNameSid = 28;
// This number and the next are used under Dev::kPresetId, while the sids above them go through
// Handler() and so belong to Dev::kHandlerControl.
constexpr uint16_t kLoadedNumberSid = 11;
constexpr uint16_t kStoreSid = 12;
constexpr const char* kNoPresetChosen = "Choose the preset to store to first";

// The resize both pads and cuts: "Rock" becomes four letters and twelve zeros, while a text of 20
// characters keeps its first 16.
std::vector<char> FixedName(const std::string& text)
{
    std::vector<char> name(text.begin(), text.end());
    name.resize(kNameSize, '\0');
    return name;
}

const std::vector<char>& Placeholder()
{
    static const std::vector<char> placeholder = FixedName("-------------");
    return placeholder;
}

// A zero in the first place makes a name empty, whatever follows it; a name of blanks is not
// empty.
bool IsEmptyName(const std::vector<char>& name) { return name.empty() || name.front() == '\0'; }

Obj Handler(uint16_t sid) { return Obj(Dev::kHandlerControl, sid); }
// Presets count from 1 and their names start at sid 10, so the name of preset 3 is at sid 12.
Obj NameOf(int number) { return Obj(Dev::kNameId, uint16_t(number + 9)); }

} // namespace

std::vector<char> ModelHandler::PresetName(int number) const
{
    std::vector<char> name;
    GetObjValueChars(GetDeviceKey(), Dev::kNameId, number + 9, name);
    return name;
}

void ModelHandler::ShowName(uint16_t sid, const std::vector<char>& name)
{
    NotifyCharArray(Handler(sid), name, kFitFlags, false);
}

// Follows a preset number: one in range becomes the last preset and its name is shown. Zero clears
// the display on a planned device only, a negative number is logged, and one above the count
// changes nothing. The result is 0 in each case.
int ModelHandler::ObjectCallback(int preset)
{
    if (preset >= 1 && preset <= GetPresetCount()) {
        const std::vector<char> name = PresetName(preset);
        SetLastPreset(preset, name);
        ShowName(kShownNameSid, name);
    }
    // Numbers in range leave here too, so only a planned device with preset 0 reaches the
    // placeholder below.
    if (IsPhysical() || preset != 0) {
        if (preset < 0) {
            const char* logClass = traits_.invalidPresetLogClass ? traits_.invalidPresetLogClass : traits_.className;
            SV_LOG(base::LogWarning, logClass,
                   "::ObjectCallback: Invalid Preset Nr: ", preset);
        }
        return 0;
    }
    ShowName(kShownNameSid, Placeholder());
    SetLastPreset(0);
    return 0;
}

// Fills the name entry that StorePreset later reads its name from.
int ModelHandler::ShowPresetName(int preset)
{
    // Kept before the range check, so a number without a name to show is remembered as well;
    // LoadPreset falls back on it when called with a number below 1.
    nShownPreset = preset;
    if (preset >= 1 && preset <= GetPresetCount())
        ShowName(kNameEntrySid, PresetName(preset));
    else if (!IsPhysical() && preset == 0)
        ShowName(kNameEntrySid, Placeholder());
    return 0;
}

int ModelHandler::LoadPreset(int preset)
{
    if (preset >= 1)
        nShownPreset = preset;
    else
        preset = nShownPreset;
    // This sets object (5, 10) and writes the number to the device, so it has to come before the
    // command that follows for a real device.
    ChangeDeviceState(device::CDS_LOADPRESET, preset);
    if (IsPhysical()) {
        CControl(device::CtlCommand101);
        return 0;
    }
    // A planned device takes the preset's values from the preset library.
    const int last = nShownPreset;
    SetLastPreset(last);
    ApplyLibraryValues(last);
    NotifyI32(Handler(kLastPresetSid), last, kFitFlags, false);
    NotifyI32(Obj(Dev::kPresetId, kLoadedNumberSid), last, kForcedFlags, false);
    // The last preset can be 0 or negative here only when the argument was below 1 and
    // nShownPreset was too; a negative one shows an empty name.
    ShowName(kShownNameSid, last > 0 ? PresetName(last) : last == 0 ? Placeholder() : std::vector<char>());
    return 0;
}

// Stores under the name in the name entry. Both refusals return 0, as a successful store does, and
// send nothing to the device.
int ModelHandler::StorePreset(int preset)
{
    if (preset > 0)
        nShownPreset = preset;
    std::vector<char> name;
    GetObjValueChars(GetDeviceKey(), Dev::kHandlerControl, kNameEntrySid, name);
    int number = nShownPreset;
    int chosen = 0;
    // A chosen preset that can be read takes precedence over the argument: StorePreset(3) with 5
    // chosen stores to preset 5.
    if (GetObjValueI32(GetDeviceKey(), Dev::kHandlerControl, kChosenPresetSid, chosen) == 0)
        number = chosen;
    nShownPreset = number;
    // Without a preset to store to, the device would get only the end of the store command.
    if (number < 1) {
        if (pFiles)
            pFiles->Exclamation(pFiles->Translate(kNoPresetChosen));
        return 0;
    }
    if (IsEmptyName(name)) {
        if (pFiles) {
            const std::string text = "no empty name allowed";
            pFiles->Exclamation(traits_.translatesEmptyName ? pFiles->Translate(text) : text);
        }
        return 0;
    }
    // SendWrite gets the vector as it is, so the name is brought to its full 16 bytes first.
    name.resize(kNameSize, '\0');
    NotifyCharArray(NameOf(number), name, kFitFlags, false);
    SendWrite(Dev::kNameId, number + 9, name);
    ShowName(kShownNameSid, name);
    NotifyI32(Obj(Dev::kPresetId, kStoreSid), number, kNoWriteFlags, false);
    // The number starts the store and the zero ends it, so the order matters; the name was sent
    // before them. The program's own object keeps the number.
    SendWriteI32(Dev::kPresetId, kStoreSid, number);
    SendWriteI32(Dev::kPresetId, kStoreSid, 0);
    if (!IsPhysical()) {
        SetLastPreset(number);
        NotifyI32(Handler(kLastPresetSid), number, kNoWriteFlags, false);
    }
    return 0;
}

// A model without this trait ignores the call and returns 0. A planned device changes only the
// program's copy of the name.
int ModelHandler::RenamePreset(int index, int number, const std::string& text)
{
    if (!traits_.renamesPresets)
        return 0;
    const std::vector<char> name = FixedName(text.substr(0, kNameSize));
    if (!IsPhysical()) {
        NotifyCharArray(NameOf(number), name, kNoWriteFlags, false);
        return 0;
    }
    NotifyCharArray(NameOf(number), name, kFitFlags, false);
    SendWrite(Dev::kNameId, number + 9, name);
    NotifyI32(Obj(Dev::kPresetId, kStoreSid), number, kNoWriteFlags, false);
    SendWriteI32(Dev::kPresetId, kStoreSid, 0);
    // The index selects the object that receives the preset number: index 2 with preset 7 writes 7
    // to sid 32.
    SendWriteI32(Dev::kPresetId, 30 + index, number);
    // Reads the device's values again, after which the choice lists are rebuilt with the names
    // read. A device that has not answered on its link skips this, and the result is not passed
    // on.
    ChangeDeviceState(device::CDS_RELOAD, 0);
    return 0;
}

// The channel serves as the index, so it decides which sid from 30 on receives the number.
int ModelHandler::StoreChannelSpeaker(int channel, int number, const std::string& name)
{
    return RenamePreset(channel, number, name);
}

// RWB preset files -----------------------------------------------------------------------------

int ModelHandler::StorePresetToDiskDlg()
{
    // Models without the mixer layout keep the base class's dialog. Otherwise -1 means no file
    // service or a cancelled choice.
    if (!traits_.mixerLayout)
        return CDeviceHandler::StorePresetToDiskDlg();
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseSaveFile(DeviceFileSelector(device::DeviceFileKind::PresetWide, true));
    if (path.empty())
        return -1;
    SV_LOG(base::LogDebug, traits_.className, "::StorePresetToDiskDlg: STORING Z6-EQ");
    return StoreDeviceFile(device::DeviceFileKind::PresetWide, 0, path);
}

int ModelHandler::LoadPresetFromDiskDlg()
{
    if (!traits_.mixerLayout)
        return CDeviceHandler::LoadPresetFromDiskDlg();
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseOpenFile(DeviceFileSelector(device::DeviceFileKind::PresetWide, false));
    return path.empty() ? -1 : LoadDeviceFile(device::DeviceFileKind::PresetWide, path);
}

// RWB effect selections ------------------------------------------------------------------------

// The effects of the selection mask and the clipboard code of their section; -10 unless the
// values are a mask and a channel, -1 when the mask selects no effect of a known section.
int ModelHandler::EffectSelection(const std::vector<int>& values, std::vector<int>& effects) const
{
    if (values.size() != 2)
        return -10;
    // Unsigned, so that bit 31 can be tested like the others.
    const uint32_t mask = uint32_t(values[0]);
    int section = 0;
    for (int k = 0; k < 32; ++k) {
        const uint32_t bit = 1u << k;
        if (!(mask & bit))
            continue;
        // The first row with the bit counts. Bits are taken in ascending order, so the section
        // left at the end is that of the highest bit found in the table.
        for (const RwbSelectionRow& row : RwbEffectSelection())
            if (row.bit == bit) {
                effects.push_back(row.Effect() & 0xFF);
                section = row.Section() & 0xFF;
                break;
            }
    }
    switch (section) {
    case 1:
        return 0x1010;
    case 2:
        return 0x1020;
    case 3:
        return 0x1040;
    default:
        // Nothing of a known section selected: nothing to copy or paste.
        SV_LOG(base::LogNote, "RWBxxxDeviceHandler::Copy: no effect selected, mask=", values[0]);
        return -1;
    }
}

int ModelHandler::CopySelection(int devid, const std::vector<int>& values)
{
    if (!traits_.mixerLayout)
        return CDeviceHandler::CopySelection(devid, values);
    std::vector<int> effects;
    const int code = EffectSelection(values, effects);
    // A negative code goes straight back to the caller, before cp2 is touched.
    if (code < 0)
        return code;
    // The source is this handler's own device; devid matters only to the base class.
    return cp2.CopyByObjectTable(pDispatch, GetDeviceKey(), code, effects, values[1]);
}

int ModelHandler::PasteSelection(int devid, const std::vector<int>& values)
{
    if (!traits_.mixerLayout)
        return CDeviceHandler::PasteSelection(devid, values);
    std::vector<int> effects;
    const int code = EffectSelection(values, effects);
    if (code < 0)
        return code;
    // Here devid names the target, unlike in CopySelection; values[1] is the channel.
    return cp2.Paste(pDispatch, devid, code, effects, values[1]);
}

} // namespace models
