/*
 * Builds the table that leads from a clipboard address to the device object behind it.
 * BuildClipboardTable first stores the channel counts in the table, then adds either the mixer
 * rows or the standard input and output rows. A row gives a first id, its sub-ids and a stride
 * word, from which the objects of further channels and bands follow. The counts must be in place
 * before rows are added, because WithRoom lowers them for a block and puts them back.
 */
#include "models/CopyPasteTables.h"

#include "device/EffectCodes.h"
#include "models/OutputBlocks.h"

#include <algorithm>

namespace models {

using device::OBJECT2;
using namespace device; // effect and section codes
namespace L = layout;

namespace {

// Stride words: id step per channel (byte 0), sub-id step per channel (byte 1), id step per band
// (byte 2), sub-id step per band (byte 3).
constexpr int kIdPerChannel = 0x1;
constexpr int kSubPerChannel = 0x100;
// The 0x0A in byte 1 is a step of ten: from first sub-id 10, channels 0, 1 and 2 have 10, 20 and
// 30.
constexpr int kSub10PerChannel = 0xA00;
constexpr int kSub4PerChannel = 0x400;
// Channels step the id by 1 and bands the sub-id by 4: from a first object (50, 10), channel 2 and
// band 3, both counted from 0, lead to (52, 22).
constexpr int kIdPerChannelSub4PerBand = 0x04000001;
constexpr int kIdPerChannelSub20PerBand = 0x14000001;
constexpr int kIdPerChannelSub10PerBand = 0x0A000001;
// Without a step each channel leads to the same object, as the inputs' E_48V does at (6, 8).
constexpr int kShared = 0x0;

// Four sub-ids, as many as the band step of 4: band 0 has 10 to 13 and band 1 goes on at 14.
const std::vector<int> kFilterSubs{10, 11, 12, 13};
const std::vector<int> kXoverSubs{10, 11};
const std::vector<int> kRmsLimiterSubs{19, 12, 13, 14};
const std::vector<int> kPeakLimiterSubs{99, 92, 93, 94};
const std::vector<int> kDynEqSubs{1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16, 17};
const std::vector<int> kBeamSubs{10, 11};
const std::vector<int> kCompressorSubs{0, 1, 2, 3, 4, 5, 6, 7, 8};

// Runs add with the section's channel count cut to the block's room.
template <typename AddRows>
void WithRoom(OBJECT2& table, int section, int room, AddRows add)
{
    // A section other than S_IN changes the output count, so this serves inputs and outputs but
    // not buses.
    int32_t& count = section == S_IN ? table.inputs : table.outputs;
    const int32_t all = count;
    count = std::min(all, int32_t(room));
    add();
    // The full count must be back before the next row, or later blocks with room for more channels
    // would be cut too.
    count = all;
}

void AddStandardInputs(OBJECT2& t)
{
    WithRoom(t, S_IN, L::kIdBlockChannels, [&] {
        t.AddPerChannel(E_GAIN, L::kInputBase, 10, S_IN, kIdPerChannel, 0);
        t.AddPerChannel(E_MUTE, L::kInputBase, 20, S_IN, kIdPerChannel, 0);
        t.AddPerChannel(E_DELAY, L::kInputBase, 30, S_IN, kIdPerChannel, 0);
        t.AddPerChannelBand(E_IIR, L::kInputEqBase, S_IN, kFilterSubs, kIdPerChannelSub4PerBand, L::kInputEqBands,
                            0);
        t.AddTable(E_FIR, S_IN, {{L::kInputFirBase, 100, kIdPerChannel}, {L::kNameId, 210, kSubPerChannel}}, 1, 0);
    });
}

void AddStandardOutputs(OBJECT2& t, const FamilyTraits& traits)
{
    const int limiter = traits.limiterId;
    t.AddPerChannel(E_DELAY, L::kOutputDelayId, 14, S_OUT, kSubPerChannel, 0);
    // Gain and phase share an id and lie side by side: output 0 has sub-ids 10 and 11, output 1
    // has 20 and 21.
    t.AddPerChannel(E_GAIN, L::kOutputGainId, 10, S_OUT, kSub10PerChannel, 0);
    t.AddPerChannel(E_PHASE, L::kOutputGainId, 11, S_OUT, kSub10PerChannel, 0);
    // Both limiters share one id. The RMS sub-ids of channel 8, counted from 0, would be 99, 92,
    // 93 and 94, which are the peak sub-ids of channel 0, so room for more than eight channels
    // would make them overlap.
    WithRoom(t, S_OUT, L::kLimiterChannels, [&] {
        t.AddPerChannelBand(E_RMSLIM, limiter, S_OUT, kRmsLimiterSubs, kSub10PerChannel, 1, 0);
        t.AddPerChannelBand(E_PEAKLIM, limiter, S_OUT, kPeakLimiterSubs, kSub10PerChannel, 1, 0);
    });
    t.AddPerChannel(E_OUTSUM, L::kOutputSumId, 10, S_OUT, kSubPerChannel, 0);
    WithRoom(t, S_OUT, L::kIdBlockChannels, [&] {
        t.AddPerChannelBand(E_XOVER, L::kXoverBase, S_OUT, kXoverSubs, kIdPerChannelSub4PerBand, L::kXoverBands, 0);
        t.AddPerChannelBand(E_IIR, L::kOutputEqBase, S_OUT, kFilterSubs, kIdPerChannelSub4PerBand,
                            L::kOutputEqBands, 0);
        t.AddTable(E_FIR, S_OUT, {{L::kOutputFirBase, 100, kIdPerChannel}, {L::kNameId, 200, kSubPerChannel}}, 1,
                   0);
    });
    t.AddPerChannel(E_MUTE, L::kOutputMuteId, 14, S_OUT, kSubPerChannel, 0);
    WithRoom(t, S_OUT, L::kIdBlockChannels, [&] {
        t.AddPerChannelBand(E_DYNEQ, L::kDynEqBase, S_OUT, kDynEqSubs, kIdPerChannelSub20PerBand, 1, 0);
    });
    // The pointer is null for families without a beam array, which get no beam rows.
    if (traits.beam)
        t.AddPerChannelBand(E_BEAM, traits.beam->beamId, S_OUT, kBeamSubs, kIdPerChannelSub10PerBand, 1, 0);
}

void AddRwbRows(OBJECT2& t)
{
    t.AddPerChannel(E_GAIN, 28, 10, S_IN, kSubPerChannel, 0);
    t.AddPerChannel(E_MUTE, 22, 10, S_IN, kSubPerChannel, 0);
    t.AddPerChannel(E_DELAY, 24, 10, S_IN, kSubPerChannel, 0);
    t.AddPerChannel(E_MICGAIN, 20, 10, S_IN, kSub4PerChannel, 0);
    // The id blocks lie close together: with 24 inputs the input filters take ids 50 to 73, the
    // bus filters start at 75 and the output filters at 85.
    t.AddPerChannelBand(E_IIR, 50, S_IN, kFilterSubs, kIdPerChannelSub4PerBand, 4, 0);
    t.AddPerChannel(E_48V, 6, 8, S_IN, kShared, 0);
    // Names share id 9. With 24 inputs, 12 outputs and 8 buses they fill it without a gap: inputs
    // 200 to 223, outputs 224 to 235, buses 236 to 243.
    t.AddPerChannel(E_NAME, 9, 200, S_IN, kSubPerChannel, 0);
    t.AddPerChannel(E_MODE, 35, 10, S_IN, kSubPerChannel, 0);
    t.AddPerChannelBand(E_COMP, 29, S_IN, kCompressorSubs, kSub10PerChannel, 1, 0);
    t.AddPerChannel(E_GAIN, 27, 10, S_BUS, kSubPerChannel, 0);
    t.AddPerChannelBand(E_IIR, 75, S_BUS, kFilterSubs, kIdPerChannelSub4PerBand, 10, 0);
    t.AddPerChannel(E_NAME, 9, 236, S_BUS, kSubPerChannel, 0);
    t.AddPerChannel(E_DELAY, 24, 100, S_OUT, kSubPerChannel, 0);
    t.AddPerChannel(E_GAIN, 26, 10, S_OUT, kSubPerChannel, 0);
    t.AddPerChannelBand(E_COMP, 37, S_OUT, kCompressorSubs, kSub10PerChannel, 1, 0);
    t.AddPerChannelBand(E_IIR, 85, S_OUT, kFilterSubs, kIdPerChannelSub4PerBand, 4, 0);
    t.AddPerChannel(E_MUTE, 22, 40, S_OUT, kSubPerChannel, 0);
    t.AddPerChannel(E_NAME, 9, 224, S_OUT, kSubPerChannel, 0);
}

} // namespace

ClipboardChannels ClipboardChannelsOf(ModelFamily family, std::string_view typeName)
{
    return CountsOf(TraitsOf(family), typeName).clipboard;
}

OBJECT2 BuildClipboardTable(ModelFamily family, const ClipboardChannels& channels)
{
    OBJECT2 table;
    table.inputs = channels.inputs;
    table.outputs = channels.outputs;
    table.buses = channels.buses;
    const FamilyTraits& traits = TraitsOf(family);
    if (traits.mixerLayout) {
        AddRwbRows(table);
    } else {
        AddStandardInputs(table);
        AddStandardOutputs(table, traits);
    }
    return table;
}

const std::vector<RwbSelectionRow>& RwbEffectSelection()
{
    // The section goes into the upper 16 bits and the effect into the lower 16, the halves that
    // RwbSelectionRow's Section and Effect take apart again.
    constexpr int kIn = S_IN << 16;
    constexpr int kOut = S_OUT << 16;
    constexpr int kBus = S_BUS << 16;
    static const std::vector<RwbSelectionRow> rows{
        {0x1, kIn + E_MUTE},       {0x2, kIn + E_GAIN},        {0x4, kIn + E_DELAY},
        {0x8, kIn + E_MODE},       {0x10, kIn + E_NAME},       {0x20, kIn + E_BUS},
        {0x40, kIn + E_IIR},       {0x80, kIn + E_COMP},       {0x100, kIn + E_MICGAIN},
        {0x200, kIn + E_48V},      {0x400, kOut + E_MUTE},     {0x800, kOut + E_GAIN},
        {0x1000, kOut + E_DELAY},  {0x2000, kOut + E_NAME},    {0x4000, kOut + E_IIR},
        {0x8000, kOut + E_BUS},    {0x10000, kOut + E_COMP},   {0x20000, kBus + E_MUTE},
        {0x40000, kBus + E_GAIN},  {0x80000, kBus + E_IIR},    {0x100000, kBus + E_NAME},
    };
    return rows;
}

} // namespace models
