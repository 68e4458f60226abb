/*
 * Turns a channel number into the ordered list of object keys that make up its DSP blocks, and
 * resets those objects through the hub by notifying each with ValueDef. The key functions only
 * build lists, and give an empty one for a channel that has no such block. Both classes end in
 * ResetObjects: OutputResetHelpers uses the standard layout, while ChannelResets picks between
 * that and RWB's own objects by the family's mixerLayout trait. Neither class changes any state of
 * its own after construction.
 */
#include "models/OutputResetHelpers.h"

#include "model/CDispatchBase.h"
#include "models/OutputBlocks.h"

namespace models {

namespace L = layout;
using model::Obj;

namespace {

constexpr int kFilterValuesPerBand = 4;
constexpr int kRwbEqBands = 4;
constexpr int kRwbLimiterValues = 8;
// RWB's own output objects: equaliser (85 + c), compressor (37, 10c + p), delay (24, 100 + c),
// gain (26, 10 + c), mute (22, 40 + c).
constexpr int kRwbOutputEqBase = 85;
constexpr int kRwbOutputCompressorId = 37;
constexpr int kRwbOutputDelaySid = 100;
constexpr int kRwbOutputGainSid = 10;
constexpr int kRwbOutputMuteSid = 40;

// Appends (id, sub) when both fit the 16-bit fields.
void Push(KeyList& keys, int id, int sub)
{
    // Without the range test the casts would wrap, so that 65536 became 0 and another object was
    // addressed.
    if (id >= 0 && id <= 0xFFFF && sub >= 0 && sub <= 0xFFFF)
        keys.push_back(Obj(uint16_t(id), uint16_t(sub)));
}

void PushRange(KeyList& keys, int id, int firstSub, int lastSub)
{
    for (int s = firstSub; s <= lastSub; ++s)
        Push(keys, id, s);
}

void Append(KeyList& keys, const KeyList& more) { keys.insert(keys.end(), more.begin(), more.end()); }

KeyList FilterKeys(int id, int bands)
{
    KeyList keys;
    // Band b takes sub-ids 10 + 4b to 13 + 4b, and the range includes both ends: ten bands give 10
    // to 49, RWB's four give 10 to 25.
    PushRange(keys, id, 10, 10 + kFilterValuesPerBand * bands - 1);
    return keys;
}

} // namespace

KeyList OutputEqKeys(int c)
{
    if (!L::HasRoom(c, L::kIdBlockChannels))
        return {};
    return FilterKeys(L::kOutputEqBase + c, L::kOutputEqBands);
}

KeyList OutputXoverKeys(int c)
{
    if (!L::HasRoom(c, L::kIdBlockChannels))
        return {};
    const uint16_t id = uint16_t(L::kXoverBase + c);
    // The order counts, since ResetObjects works through the list from the front: the second value
    // of both bands, 11 and 15, goes before the first, 10 and 14. The other two values of each
    // band stay as they are.
    return {Obj(id, 11), Obj(id, 15), Obj(id, 10), Obj(id, 14)};
}

KeyList OutputLimiterKeys(int limiterId, int c)
{
    if (!L::HasRoom(c, L::kLimiterChannels))
        return {};
    KeyList keys;
    // Channel 7 gets 80, 82, 83 and 160, 162, 163. Channel 8 would start at 90, which is channel
    // 0's peak limiter, hence the room test above.
    for (int s : {10, 12, 13, 90, 92, 93})
        Push(keys, limiterId, 10 * c + s);
    return keys;
}

KeyList OutputDynEqKeys(int c)
{
    if (!L::HasRoom(c, L::kIdBlockChannels))
        return {};
    KeyList keys;
    PushRange(keys, L::kDynEqBase + c, 1, 7); // sub-id 8 holds a reading, not a setting
    PushRange(keys, L::kDynEqBase + c, 9, 17);
    return keys;
}

KeyList OutputChannelKeys(int limiterId, int c)
{
    // A negative channel has to stop here, because Push would accept it: -1 gives delay sub-id 13,
    // which fits 16 bits.
    if (c < 0)
        return {};
    KeyList keys = OutputEqKeys(c);
    Append(keys, OutputXoverKeys(c));
    Append(keys, OutputLimiterKeys(limiterId, c));
    Append(keys, OutputDynEqKeys(c));
    // These single objects have no upper channel limit, so channel 8 has no limiter keys but still
    // gets its delay at (24, 22).
    Push(keys, L::kOutputDelayId, 14 + c);
    Push(keys, L::kOutputGainId, 10 * c + 10);
    Push(keys, L::kOutputGainId, 10 * c + 11);
    Push(keys, L::kOutputMuteId, 14 + c);
    Push(keys, L::kOutputSumId, 10 + c);
    Push(keys, L::kOutputModeId, 10 + c);
    return keys;
}

void ResetObjects(model::CDispatchBase* hub, int device, const KeyList& keys)
{
    if (!hub)
        return;
    for (const Obj key : keys)
        hub->NotifyObject(device, key, model::ValueDef, 0, nullptr);
}

// OutputResetHelpers ---------------------------------------------------------------------------

OutputResetHelpers::OutputResetHelpers(model::CDispatchBase* hub, int device, int limiterId)
    : hub_(hub), device_(device), limiterId_(limiterId)
{
}

void OutputResetHelpers::ResetOutputEq(int c) const { ResetObjects(hub_, device_, OutputEqKeys(c)); }

void OutputResetHelpers::ResetOutputXover(int c) const { ResetObjects(hub_, device_, OutputXoverKeys(c)); }

void OutputResetHelpers::ResetOutputLimiters(int c) const
{
    ResetObjects(hub_, device_, OutputLimiterKeys(limiterId_, c));
}

void OutputResetHelpers::ResetOutputDynEq(int c) const { ResetObjects(hub_, device_, OutputDynEqKeys(c)); }

void OutputResetHelpers::ResetOutputChannel(int c) const
{
    ResetObjects(hub_, device_, OutputChannelKeys(limiterId_, c));
}

// ChannelResets --------------------------------------------------------------------------------

ChannelResets::ChannelResets(ModelFamily family, int rwbOutputs)
    : traits_(TraitsOf(family)), outputs_(traits_.mixerLayout ? rwbOutputs : traits_.resetOutputs)
{
}

KeyList ChannelResets::EqKeys(int c) const
{
    if (traits_.mixerLayout)
        return c < 0 ? KeyList{} : FilterKeys(kRwbOutputEqBase + c, kRwbEqBands);
    return OutputEqKeys(c);
}

KeyList ChannelResets::LimiterKeys(int c) const
{
    if (!traits_.mixerLayout)
        return OutputLimiterKeys(traits_.limiterId, c);
    KeyList keys;
    // Channel 3 gets sub-ids 30 to 37 of object 37.
    if (c >= 0)
        PushRange(keys, kRwbOutputCompressorId, 10 * c, 10 * c + kRwbLimiterValues - 1);
    return keys;
}

KeyList ChannelResets::InputEqKeys(int c) const
{
    if (traits_.mixerLayout)
        return c < 0 ? KeyList{} : FilterKeys(L::kInputEqBase + c, kRwbEqBands);
    if (!L::HasRoom(c, L::kIdBlockChannels))
        return {};
    return FilterKeys(L::kInputEqBase + c, L::kInputEqBands);
}

KeyList ChannelResets::ChannelKeys(int c) const
{
    if (!traits_.mixerLayout)
        return OutputChannelKeys(traits_.limiterId, c);
    if (c < 0)
        return {};
    KeyList keys = EqKeys(c);
    Append(keys, LimiterKeys(c));
    Push(keys, L::kOutputDelayId, kRwbOutputDelaySid + c);
    Push(keys, L::kOutputGainId, kRwbOutputGainSid + c);
    Push(keys, L::kOutputMuteId, kRwbOutputMuteSid + c);
    return keys;
}

std::optional<KeyList> ChannelResets::KeysFor(int kind, int c) const
{
    switch (kind) {
    // Known kinds with nothing to reset give an empty list, not nullopt, so Request reports 0 for
    // them. The same holds for the crossover on RWB.
    case 0:
    case 3:
        return KeyList{};
    case 1: {
        KeyList keys;
        for (int channel = 0; channel < outputs_; ++channel)
            Append(keys, ChannelKeys(channel));
        return keys;
    }
    case 2:
        return ChannelKeys(c);
    case 4:
        return traits_.mixerLayout ? KeyList{} : OutputXoverKeys(c);
    case 9:
        return LimiterKeys(c);
    case 10:
        return EqKeys(c);
    case 11:
        return InputEqKeys(c);
    default:
        return std::nullopt;
    }
}

int ChannelResets::Request(model::CDispatchBase* hub, int device, int kind, int c) const
{
    const std::optional<KeyList> keys = KeysFor(kind, c);
    // Only an unknown kind fails; a channel out of range or a null hub resets nothing and still
    // returns 0.
    if (!keys)
        return -1;
    ResetObjects(hub, device, *keys);
    return 0;
}

} // namespace models
