// Merging a planned (virtual) device into the real one found on the network, and the upload of
// the program's stored settings into a device.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/DeviceConstants.h"
#include "device/GuiExecutor.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "model/ObjectT.h"

#include <chrono>
#include <thread>

namespace models {

using model::Obj;
namespace Flag = model::ObjectFlag;

namespace {

constexpr Obj kLastPreset(60001, 20);
constexpr Obj kPresetNumber(5, 10);
constexpr Obj kDeviceName(9, 8);
constexpr uint8_t kSpecialMark = 2;   // a system parameter only a manufacturer's merge takes
constexpr uint8_t kSpeakerMark = 4;
constexpr int kPauseEvery = 25;
constexpr auto kMergePause = std::chrono::milliseconds(50);
constexpr auto kUploadPause = std::chrono::milliseconds(1);
constexpr uint32_t kMergedStatus = 8;

int FirstInt(const model::ObjectList& list, Obj key)
{
    const auto* ints = dynamic_cast<const model::ObjectT<int>*>(list.FindObject(key.Key()));
    return ints && !ints->data.empty() ? ints->data.front() : 0;
}

} // namespace

// The device types a model merges, and those whose merge ends with the output-preset command.
ModelHandler::MergeCheck ModelHandler::CheckMergeType() const
{
    const MergeTypes& merge = traits_.merge;
    if (!merge.checked || TypeIn(merge.plain))
        return MergeCheck::Plain;
    return TypeIn(merge.withCommand) ? MergeCheck::WithCommand : MergeCheck::Refused;
}

bool ModelHandler::TakesOverInMerge(const device::ObjectO& object, int lastPreset) const
{
    // The merge reads the virtual flag in the flag set and in the mark alike: objects marked 4
    // (speaker parameters) stay with the planned device too.
    if (object.HasAny(Flag::isvirtual) || (object.GetMark() & Flag::isvirtual))
        return false;
    if (object.HasAny(Flag::issysparam))
        return true;
    if (lastPreset != 0)
        return object.Address() == kPresetNumber;
    return object.HasAny(Flag::preset) && !(object.GetMark() & kSpeakerMark);
}

int ModelHandler::MergeDevice(device::CDeviceHandler& other)
{
    const char* name = traits_.className;
    const int virtualId = other.GetDeviceKey();
    if (traits_.mergeLogsOwnId)
        SV_LOG(base::LogDebug, ">>>>>>>>>>>>>>>>>", name, "::MergeDevice: DevId=", GetDeviceKey(), " virt-devid=",
               virtualId);
    else
        SV_LOG(base::LogDebug, ">>>>>>>>>>>>>>>>>", name, "::MergeDevice: virt-devid=", virtualId);
    if (!IsPhysical()) {
        SV_LOG(base::LogNote, name, "::MergeDevice: Error: no real device", GetDeviceKey());
        return -1;
    }
    if (other.IsPhysical() || &other == this) {
        SV_LOG(base::LogNote, name, "::MergeDevice: Error: source not a virtual device", virtualId);
        return -1;
    }
    const auto planned = pDispatch ? pDispatch->FindObjectList(virtualId) : nullptr;
    if (!planned) {
        SV_LOG(base::LogNote, name, "::MergeDevice: Error: source not a virtual device", virtualId);
        return -1;
    }
    // The type is checked before anything is marked or the device is asked to load a preset, so
    // that a refused merge leaves both devices as they were.
    const MergeCheck check = CheckMergeType();
    if (check == MergeCheck::Refused) {
        SV_LOG(base::LogNote, name, traits_.misspeltMergeError ? "::MergeDevice: Error: unkown Type" : "::MergeDevice: Error: unknown Type",
               virtualId);
        return -1;
    }

    model::ObjectList source;
    {
        const auto lock = planned->LockValues();
        planned->SetDirty(-1, 1);
        source = *planned;
    }
    const int lastPreset = FirstInt(source, kLastPreset);
    if (lastPreset != 0) {
        SV_LOG(base::LogInfo, name, "::MergeDevice: dev=", GetDeviceKey(), " LoadPreset ", lastPreset,
               " lastpreset=", GetLastPreset());
        LoadOutputPresetForMerge(lastPreset);
    }
    SV_LOG(base::LogInfo, name, "::MergeDevice: dev=", GetDeviceKey(), " Dump Input");
    if (!traits_.mergeLogsOwnId)
        SV_LOG(base::LogDebug, name, "::MergeDevice: Merging With Preset: ", lastPreset);

    const bool special = pShell && pShell->MergeSpecialParameters();
    // The planned values go in as one load: what they derive is written once, after the last.
    loadGate_.BeginPush();
    int index = 0;
    for (const device::ObjectO& object : source) {
        const int i = index++;
        if (!object.IsDirty())
            continue;
        if (object.HasAny(Flag::issysparam) && (object.GetMark() & kSpecialMark) && !special)
            continue;
        if (TakesOverInMerge(object, lastPreset)) {
            ExportMergingTest(object, 0, false);
            ChangeCopyObject(object.Key(), source);
        }
        if (i % kPauseEvery == kPauseEvery - 1)
            std::this_thread::sleep_for(kMergePause);
    }
    if (check == MergeCheck::WithCommand)
        CControl(device::CtlLoadOutputPreset);
    ChangeCopyObject(kDeviceName.Key(), source);
    if (loadGate_.EndPush())
        EndArrayLoad();
    // A load that ended while the planned values went in ends now.
    EndLoadsOnGui();
    TakeOverFrom(other);
    SetStatusFlag(kMergedStatus, true);
    if (pShell)
        pShell->ChangeDevIdInGroups(virtualId, GetDeviceKey());
    UpdateGroupValuesFromTable();
    if (pShell)
        pShell->GUI_SelectDevice(GetDeviceKey(), false);
    SV_LOG(base::LogDebug, "<<<<<<<<<<<<<<<<<<", name, "::MergeDevice: DONE virt-devid=", virtualId);
    // The planned device goes once the merge has returned.
    if (ModelShellServices* shell = pShell)
        Gui().Post(1, [shell, virtualId] { shell->GUI_RemoveDevice(virtualId, 0); });
    return 0;
}

int ModelHandler::UploadData(int)
{
    const auto own = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    if (!own)
        return 0;
    model::ObjectList list;
    {
        const auto lock = own->LockValues();
        list = *own;
    }
    const bool onGui = Gui().IsGuiThread();
    for (const device::ObjectO& object : list) {
        const Obj key = object.Address();
        const bool speaker = key.id == 5 && key.sid >= 14 && key.sid <= 21;
        if (!(key == kPresetNumber || speaker || object.HasAny(Flag::issysparam)))
            continue;
        SV_LOG(base::LogDebug, traits_.className, "::UploadData: Uploading Obj=(", key.id, ",", key.sid, ")");
        SendObject0(object, list);
        // The pause paces the writes of a state machine run by a worker. The GUI thread does not
        // stall for it: the frame builder gathers the writes of 20 ms into one frame anyway.
        if (!onGui)
            std::this_thread::sleep_for(kUploadPause);
    }
    return 0;
}

} // namespace models
