// Construction, fixed properties, muting, the daisy-chain operations and the helpers of the
// model handlers.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "device/NetworkTreeView.h"
#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "model/ObjectList.h"
#include "models/BeamArray.h"
#include "models/CopyPasteTables.h"
#include "models/LiveStatusDecoder.h"
#include "models/PackedSelectors.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <tuple>

namespace models {

using device::HandlerFlag::FromDevice;
using model::Obj;

// Members initialise in the order the class declares them: traits_ must stay ahead of counts_, and
// counts_ ahead of liveStatus, because each of these initialisers reads the earlier member.
ModelHandler::ModelHandler(ModelFamily family, const device::DeviceInfo& info, model::CDispatchBase* hub,
                           const device::HandlerServices& services)
    : CDeviceHandler(info, hub, services)
    , traits_(TraitsOf(family))
    , counts_(CountsOf(traits_, info.DevName))
    , liveStatus(std::make_unique<LiveStatusDecoder>(family, counts_.inputs, counts_.outputs))
{
    // For None the selectors pointer stays null; ModelExtras tests the same trait before it packs
    // or unpacks anything.
    switch (traits_.selectors) {
    case SelectorKind::Kelo:
        selectors = std::make_unique<PackedSelectors>(*this, hub, PackedSnapshot::KeloGroup(), true);
        break;
    case SelectorKind::Kelo88:
        selectors = std::make_unique<PackedSelectors>(*this, hub, PackedSnapshot::Kelo88Group(), false);
        break;
    case SelectorKind::None:
        break;
    }
    if (traits_.beam) {
        // Exists for beam families alone, so code shared by the families tests beamArray_ before
        // using it, as the GLL export does.
        beamArray_ = std::make_unique<BeamArray>(*traits_.beam);
        // The device's list as its description made it: what the handler narrows later for the
        // pages does not change what the device holds.
        if (const auto list = hub ? hub->FindObjectList(GetDeviceKey()) : nullptr)
            beamValues_ = BeamValueCheck(*list, traits_.beam->beamId, traits_.beam->delayRate > 0);
    }
    SetClipboardTable();
    SetConstructorCounts(ConstructorSpeakers());
    // Before InitDevice, whose steps for a planned device the handler's own callbacks must hear.
    SubscribeToDevice();
}

// Shutdown has to run here, while this class's members and overrides still exist; by the time the
// base destructor runs they are gone.
ModelHandler::~ModelHandler() { Shutdown(); }

// Starting values only: DeviceObjectCallback replaces the group-slot count when object (100, 0)
// arrives.
void ModelHandler::SetConstructorCounts(int speakers)
{
    nPresetCount = 24;
    nSpeakerCount = speakers;
    nSpeakerListCount = speakers;
    nGroupSlotCount = 5;
    SizeSpeakerChanges(counts_.speakerMarks);
}

void ModelHandler::SetClipboardTable()
{
    // A table depends on the family and its channel counts only: each is built once and copied
    // into every clipboard (building checks every entry against the others).
    static std::mutex tablesLock;
    static std::map<std::tuple<int, int, int, int>, device::OBJECT2> tables;
    // Held over lookup, build and copy, so two handlers constructed at once cannot change the map
    // together.
    std::lock_guard lock(tablesLock);
    const ClipboardChannels& channels = counts_.clipboard;
    // The key has to name every input of BuildClipboardTable; with one left out, a handler could
    // get the table of a different channel layout.
    const auto key = std::make_tuple(int(traits_.family), channels.inputs, channels.outputs, channels.buses);
    auto found = tables.find(key);
    if (found == tables.end())
        found = tables.emplace(key, BuildClipboardTable(traits_.family, channels)).first;
    cp2.SetObjectTable(found->second);
}

bool ModelHandler::TypeIn(std::span<const int> types) const { return IsListed(types, deviceInfo.Type); }

bool ModelHandler::Has(const TypeSet& set)
{
    // HasSpeakers is passed as a callable because it may log warnings; it runs only if Contains
    // asks for it.
    return Contains(set, deviceInfo.Type, [this] { return HasSpeakers(); });
}

int ModelHandler::ConstructorSpeakers() { return Has(traits_.constructorSpeakers) ? 72 : 0; }

std::string ModelHandler::LogPrefix() const { return traits_.className; }

void ModelHandler::SetDeviceName(const std::string& name, bool notify, bool flag)
{
    CDeviceHandler::SetDeviceName(name, notify, flag);
}

// Muting --------------------------------------------------------------------------------------

void ModelHandler::PublishMuteList(const std::vector<std::pair<int, int>>& objects, int value)
{
    // Each value goes to the program's object and then to the device by its own write. The 0x200
    // bit in 0x300 keeps DeviceObjectCallback from mirroring the mute to a linked channel.
    for (const auto& [id, sid] : objects) {
        NotifyI32(Obj(uint16_t(id), uint16_t(sid)), value, 0x300, false);
        SendWriteI32(id, sid, value);
    }
}

namespace {
// Both ends are included; a last below first gives an empty list.
std::vector<std::pair<int, int>> Range(int id, int first, int last)
{
    std::vector<std::pair<int, int>> objects;
    for (int sid = first; sid <= last; ++sid)
        objects.emplace_back(id, sid);
    return objects;
}
} // namespace

void ModelHandler::SetMute(bool mute)
{
    const int value = mute ? 1 : 0;
    const MuteTraits& objects = traits_.mute;
    if (objects.beamInputs) {
        // Muting a beam model mutes its inputs; unmuting also clears every output mute.
        PublishMuteList({{100, 20}, {101, 20}}, value);
        // The last sid is used as given here, without the output-count fallback below, so a beam
        // family's row must state it.
        if (!mute)
            PublishMuteList(Range(22, objects.first, objects.last), 0);
        return;
    }
    // A negative last means one mute per output: if first were 10 with 4 outputs, the sids would
    // run from 10 to 13. With no outputs the range is empty.
    const int last = objects.last >= 0 ? objects.last : objects.first + GetOutputCount() - 1;
    PublishMuteList(Range(22, objects.first, last), value);
}

// Daisy chain ---------------------------------------------------------------------------------

int ModelHandler::SendDaisyChainToken(int token)
{
    // The 0 returned here means nothing was sent, so it does not show that a device took the
    // token.
    if (!traits_.answersDaisyChain)
        return 0;
    return SendWriteI32(7, 22, token);
}

// Three outcomes: a family that does not answer returns -1 and leaves result untouched; a good
// read fills every field and returns 0; a failed read returns its code with substitute words and
// the device key, while serial and name keep what the caller had in them.
int ModelHandler::GetDaisyChainResult(DaisyChainResult& result)
{
    if (!traits_.answersDaisyChain)
        return -1;
    std::vector<int> words;
    int read = GetObjValueI32Array(7, 23, words);
    // A shorter object than the six result words counts as unreadable.
    if (read == 0 && words.size() < 6)
        read = -1;
    if (read == 0) {
        std::copy_n(words.begin(), 6, result.words);
        result.devid = GetDeviceKey();
        const device::DeviceInfo info = GetDeviceInfo();
        result.serial = info.Serial;
        result.name = info.Name;
        return 0;
    }
    const int fallback[6] = {0, 0, 0, 0, 1, 0};
    std::copy_n(fallback, 6, result.words);
    result.devid = GetDeviceKey();
    return read;
}

// Beam arrays ---------------------------------------------------------------------------------

int ModelHandler::IsSlave() const
{
    const int role = nArrayRole.load();
    // Roles 0 and 1 give 0, role 2 gives 1 and role 3 gives 2, so callers can use the result as a
    // plain truth value.
    return role >= 2 ? role - 1 : 0;
}

std::vector<int> ModelHandler::GetLinkedUnits() const
{
    // The copy is made under the lock, so a caller such as MasterWarning can walk it and call
    // other handlers without holding the lock while DecideRole clears the list.
    std::lock_guard lock(csLinkedUnits);
    return linkedUnits;
}

void ModelHandler::SetTileWarning(bool warning)
{
    RunOnGuiThread([this, warning] {
        // The tile is looked up when the task runs on the GUI thread, not when it is posted, since
        // there may be none by then.
        if (device::DeviceTileView* tile = GetControl())
            tile->SetWarning(warning);
    });
}

void ModelHandler::ShowReplacingDevice(int serial)
{
    RunOnGuiThread([this, serial] {
        if (device::DeviceTileView* tile = GetControl())
            tile->SetReplacingSerial(serial, GetDeviceInfo().Serial);
    });
}

// Device traffic helpers ------------------------------------------------------------------------

void ModelHandler::SendPreamble()
{
    // The order is part of the preamble: the closing steps go out after the output level reads.
    ReadPreamble(traits_.preamble.steps);
    ReadOutputLevels(traits_.preamble.outputLevels);
    ReadPreamble(traits_.preamble.closing);
}

void ModelHandler::ReadPreamble(std::span<const PreambleStep> steps)
{
    for (const PreambleStep& step : steps) {
        // Only 'W' writes; any other kind is sent as a read and its value is ignored.
        if (step.kind == 'W')
            Write(step.id, step.sid, step.value);
        else
            Read(step.id, step.sid);
    }
}

void ModelHandler::ReadOutputLevels(int outputs)
{
    // Output 0 reads (8, 20) and (8, 22), output 1 reads (8, 30) and (8, 32); a count of 0 reads
    // nothing.
    for (int c = 0; c < outputs; ++c) {
        Read(8, 10 * c + 20);
        Read(8, 10 * c + 22);
    }
}

// With a type list the device type alone decides; a speaker count that disagrees is logged but
// does not change the answer. A family with an empty list leaves the decision to the base class.
bool ModelHandler::HasSpeakers()
{
    const std::span<const int> types = traits_.speakerTypes;
    if (types.empty())
        return CDeviceHandler::HasSpeakers();
    if (TypeIn(types)) {
        if (GetSpeakerCount() <= 0)
            SV_LOG(base::LogNone, traits_.className, "::HasSpeakers:WARNING GetSpeakerCount() should be >0");
        return true;
    }
    if (GetSpeakerCount() != 0)
        SV_LOG(base::LogNone, traits_.className, "::HasSpeakers:WARNING GetSpeakerCount() should be 0");
    return false;
}

void ModelHandler::Read(int id, int sid) { com.SendReadI32(id, sid, false); }

void ModelHandler::Write(int id, int sid, int value) { WriteObjectInt32(com, id, sid, value, false); }

int ModelHandler::StoreSpeakerToDiskDlg(int channel)
{
    // Families without this trait return 0 and never reach the base class's dialog.
    if (!traits_.storesSpeakerToDisk)
        return 0;
    return CDeviceHandler::StoreSpeakerToDiskDlg(channel);
}


} // namespace models
