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

bool IsVariant1(Family family)
{
    return family == Family::Kelo12 || family == Family::Kelo44 || family == Family::Kelo24
           || family == Family::Kelo2S;
}

ModelHandler::ModelHandler(const ModelTraits& traits, const device::DeviceInfo& info, model::CDispatchBase* hub,
                           const device::HandlerServices& services)
    : CDeviceHandler(info, hub, services)
    , traits_(traits)
    , liveStatus(std::make_unique<LiveStatusDecoder>(traits.family, traits.inputs, traits.outputs))
{
    switch (traits.family) {
    case Family::Kelo44:
    case Family::Kelo24:
    case Family::KELO3:
        selectors = std::make_unique<PackedSelectors>(*this, hub, PackedSnapshot::KeloGroup(), true);
        break;
    case Family::KELO88:
        selectors = std::make_unique<PackedSelectors>(*this, hub, PackedSnapshot::Kelo88Group(), false);
        break;
    default:
        break;
    }
    if (const BeamTraits* beam = BeamTraitsOf(traits.family))
        beamArray_ = std::make_unique<BeamArray>(*beam);
}

ModelHandler::~ModelHandler() { Shutdown(); }

void ModelHandler::SetConstructorCounts(int speakers)
{
    nPresetCount = 24;
    nSpeakerCount = speakers;
    nSpeakerListCount = speakers;
    nGroupSlotCount = 5;
    SizeSpeakerChanges(traits_.speakerMarks);
}

void ModelHandler::SetClipboardTable()
{
    // A table depends on the family and its channel counts only: each is built once and copied
    // into every clipboard (building checks every entry against the others).
    static std::mutex tablesLock;
    static std::map<std::tuple<int, int, int, int>, device::OBJECT2> tables;
    std::lock_guard lock(tablesLock);
    const auto key = std::make_tuple(int(traits_.family), traits_.clipInputs, traits_.clipOutputs, traits_.clipBuses);
    auto found = tables.find(key);
    if (found == tables.end())
        found = tables
                    .emplace(key, BuildClipboardTable(traits_.family, traits_.clipInputs, traits_.clipOutputs,
                                                      traits_.clipBuses))
                    .first;
    cp2.SetObjectTable(found->second);
}

bool ModelHandler::TypeIn(std::initializer_list<int> types) const
{
    return std::find(types.begin(), types.end(), deviceInfo.Type) != types.end();
}

std::string ModelHandler::LogPrefix() const { return traits_.className; }

void ModelHandler::SetDeviceName(const std::string& name, bool notify, bool flag)
{
    CDeviceHandler::SetDeviceName(name, notify, flag);
}

// Muting --------------------------------------------------------------------------------------

void ModelHandler::PublishMuteList(const std::vector<std::pair<int, int>>& objects, int value)
{
    for (const auto& [id, sid] : objects) {
        NotifyI32(Obj(uint16_t(id), uint16_t(sid)), value, 0x300, false);
        SendWriteI32(id, sid, value);
    }
}

namespace {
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
    switch (traits_.family) {
    case Family::Kelo12:
        PublishMuteList(Range(22, 10, 10), value);
        return;
    case Family::Kelo44:
        PublishMuteList(Range(22, 10, 13), value);
        return;
    case Family::Kelo24:
        PublishMuteList(Range(22, 10, 11), value);
        return;
    case Family::Kelo2S:
    case Family::KELO3:
        PublishMuteList(Range(22, 14, 17), value);
        return;
    case Family::KELO88:
    case Family::Z6:
        PublishMuteList(Range(22, 14, 21), value);
        return;
    case Family::KELO3JUV:
    case Family::Morra:
    case Family::VORQ:
        // Muting a beam model mutes its inputs; unmuting also clears every output mute.
        PublishMuteList({{100, 20}, {101, 20}}, value);
        if (!mute)
            PublishMuteList(Range(22, 14, traits_.family == Family::KELO3JUV ? 21 : 29), 0);
        return;
    case Family::RWB:
        if (GetOutputCount() > 0)
            PublishMuteList(Range(22, 40, 40 + GetOutputCount() - 1), value);
        return;
    }
}

// Daisy chain ---------------------------------------------------------------------------------

int ModelHandler::SendDaisyChainToken(int token)
{
    if (!AnswersDaisyChain(traits_.family))
        return 0;
    return SendWriteI32(7, 22, token);
}

int ModelHandler::GetDaisyChainResult(DaisyChainResult& result)
{
    if (!AnswersDaisyChain(traits_.family))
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
    return role >= 2 ? role - 1 : 0;
}

std::vector<int> ModelHandler::GetLinkedUnits() const
{
    std::lock_guard lock(csLinkedUnits);
    return linkedUnits;
}

void ModelHandler::SetTileWarning(bool warning)
{
    RunOnGuiThread([this, warning] {
        if (device::DeviceTileView* tile = GetControl())
            tile->SetWarning(warning);
    });
}

// Device traffic helpers ------------------------------------------------------------------------

void ModelHandler::ReadPreamble(std::initializer_list<PreambleStep> steps)
{
    for (const PreambleStep& step : steps) {
        if (step.kind == 'W')
            Write(step.id, step.sid, step.value);
        else
            Read(step.id, step.sid);
    }
}

void ModelHandler::ReadOutputLevels(int outputs)
{
    for (int c = 0; c < outputs; ++c) {
        Read(8, 10 * c + 20);
        Read(8, 10 * c + 22);
    }
}

void ModelHandler::SendProcessorPreamble(int outputs)
{
    ReadPreamble({{'R', 5, 1}, {'R', 5, 4}, {'R', 5, 5}, {'R', 100, 0}, {'R', 24, 1}, {'R', 24, 2}, {'W', 10, 9, 0},
                  {'W', 10, 15, 1}, {'R', 8, 1}, {'R', 8, 2}, {'R', 8, 3}});
    ReadOutputLevels(outputs);
    Write(6, 1, 1);
    Write(18, 1, 0);
}

bool ModelHandler::HasSpeakers()
{
    const std::span<const int> types = SpeakerTypes(traits_.family);
    if (types.empty())
        return CDeviceHandler::HasSpeakers();
    if (std::find(types.begin(), types.end(), deviceInfo.Type) != types.end()) {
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

// Model operations that a later stage gives the models their own form of ------------------------

int ModelHandler::StoreSpeakerToDiskDlg(int channel)
{
    const Family family = traits_.family;
    if (family == Family::Kelo12 || family == Family::Kelo2S || family == Family::RWB)
        return 0;
    return CDeviceHandler::StoreSpeakerToDiskDlg(channel);
}


} // namespace models
