// Initialisation of a model handler after construction: the device's own counts, the preset
// and speaker tables of the pages, library names and page resets for a planned device, the
// speaker-count choices of a beam array, and the group-slot table.

#include "models/ModelHandler.h"

#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "model/SubscriberViews.h"

#include <cctype>

namespace models {

using device::HandlerFlag::Level;
using model::Obj;
namespace Dev = device::DeviceObject;

namespace {
const Obj kPresetTable(Dev::kHandlerControl, 100);
const Obj kSpeakerTable(Dev::kHandlerControl, 110);
const std::string kNoName = "--------";

Obj Key(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)); }
} // namespace

// The names follow the presets in the name objects (9, 10..); a name not given yet shows as a row
// of dashes.
void ModelHandler::ShowLibraryTables()
{
    const int devid = GetDeviceKey();
    const auto nameOf = [this, devid](int entry) {
        std::vector<char> chars;
        GetObjValueChars(devid, Dev::kNameId, entry + 9, chars);
        const std::string name = model::BytesToString(chars);
        return name.empty() ? kNoName : name;
    };
    const int presets = GetPresetCount();
    ChangeArrayCtrl(kPresetTable, presets, 2);
    for (int r = 0; r < presets; ++r) {
        ChangeArrayCtrl(kPresetTable, r, 0, std::to_string(r + 1));
        ChangeArrayCtrl(kPresetTable, r, 1, nameOf(r + 1));
    }
    const int speakers = GetSpeakerCount();
    const int firstSpeaker = SpeakersAfterPresets() ? presets + 1 : 1;
    ChangeArrayCtrl(kSpeakerTable, speakers, 2);
    for (int r = 0; r < speakers; ++r) {
        ChangeArrayCtrl(kSpeakerTable, r, 0, std::to_string(firstSpeaker + r));
        ChangeArrayCtrl(kSpeakerTable, r, 1, nameOf(presets + 1 + r));
    }
}

void ModelHandler::InitDevice()
{
    const InitTraits& plan = traits_.init;
    // Asked before the device's own counts replace the constructor's.
    const bool speakerChoices = Has(plan.speakerChoices);
    const int devid = GetDeviceKey();
    const bool planned = !IsPhysical();
    int value = 0;
    if (GetObjValueI32(devid, Dev::kPresetId, 4, value) == 0)
        nPresetCount = value;
    if (GetObjValueI32(devid, Dev::kPresetId, 5, value) == 0)
        nSpeakerCount = value;
    if (GetObjValueI32(devid, 100, 0, value) == 0)
        nGroupSlotCount = value;

    ShowLibraryTables();

    if (planned) {
        if (plan.presetNames)
            GetPresetNameFromLibrary();
        if (Has(plan.speakerNames))
            GetSpeakerNameFromLibrary();
        if (plan.sevenReset)
            for (int k = 0; k < 4; ++k)
                pDispatch->NotifyObject(devid, Key(7, 70 + k), model::ValueDef, 0, nullptr);
        if (plan.stepDownFirst && plan.stepDown)
            StepDown();
        ResetOutputsForPlanned(plan.outputResets >= 0 ? plan.outputResets : GetOutputCount());
        if (!plan.stepDownFirst && plan.stepDown)
            StepDown();
        if (plan.arrayBase != 0)
            SetUpArray(plan.arrayBase, plan.arraySpeakers >= 0 ? plan.arraySpeakers : SpeakersFromTypeName());
    }
    if (speakerChoices)
        UpdateSpeakerDropList(1);
    if (plan.clearSpeakerCountWithoutChoices && !speakerChoices)
        nSpeakerCount = 0;

    CDeviceHandler::InitDevice();
    if (plan.linkAfterBase)
        LinkSlaveDevices();
    if (plan.groupSlots.size() == 4)
        InitGroupSlots(plan.groupSlots[0], plan.groupSlots[1], plan.groupSlots[2], plan.groupSlots[3]);
    if (plan.linkAfterGroups)
        LinkSlaveDevices();
}

void ModelHandler::ResetOutputsForPlanned(int outputs)
{
    for (int i = 0; i < outputs; ++i) {
        pDispatch->NotifyObject(GetDeviceKey(), Key(61034, 10 + 10 * i), model::ValueDef, 0, nullptr);
        pDispatch->NotifyObject(GetDeviceKey(), Key(61034, 90 + 10 * i), model::ValueDef, 0, nullptr);
    }
}

// The first integer control bound to (7, 70) steps down once and sends its value.
void ModelHandler::StepDown()
{
    std::vector<model::ValueRangeView<int>*> controls;
    pDispatch->GetIntSubscribers(GetDeviceKey(), Key(7, 70), controls);
    if (!controls.empty() && controls.front())
        controls.front()->StepDown();
}

// The number of speakers of a beam array from the end of its type name: the last two
// characters when the second-to-last is a digit, else the last one.
int ModelHandler::SpeakersFromTypeName() const
{
    const std::string& name = deviceInfo.DevName;
    if (name.size() < 3)
        return 0;
    const bool twoDigits = std::isdigit(static_cast<unsigned char>(name[name.size() - 2])) != 0;
    const std::string tail = name.substr(name.size() - (twoDigits ? 2 : 1));
    int n = 0;
    for (char c : tail) {
        if (!std::isdigit(static_cast<unsigned char>(c)))
            break;
        n = n * 10 + (c - '0');
    }
    return n;
}

void ModelHandler::SetUpArray(int base, int speakers)
{
    NotifyI32(Key(15, 21), speakers, Level, false);
    FillElementCountList(0, speakers);
    FillElementCountList(1, speakers - 4);
    NotifyI32(Key(base, 16), speakers, Level, false);
    NotifyI32(Key(base, 26), 0, Level, false);
    SetObjectMax(Key(base, 16), speakers);
    SetObjectMax(Key(base, 26), speakers);
}

} // namespace models
