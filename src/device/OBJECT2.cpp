/*
 * Builds and searches a table that ties parameter positions to object addresses. The bulk adders
 * spread a base address over channels and bands by the byte steps of a stride word and pass each
 * result to Add, which refuses duplicates through the index and keeps the order of adding. Their
 * loops run up to ChannelCount, so inputs, outputs and buses must be set before they are called.
 * FindAll and MakeTemplateTable then read the entries in that order.
 */
#include "device/OBJECT2.h"

#include "base/Log.h"
#include "device/EffectCodes.h"
#include "model/StringHelpers.h"

#include <algorithm>

namespace device {

namespace {
struct Steps {
    int channelId;
    int channelSub;
    int bandId;
    int bandSub;
};

// A stride of 0x01000002 gives an id step of 2 per channel and a sub-id step of 1 per band, the
// other two being 0. Steps lie between 0 and 255, so addresses cannot run downwards.
Steps StepsOf(int stride)
{
    const uint32_t s = uint32_t(stride);
    return {int(s & 0xFF), int((s >> 8) & 0xFF), int((s >> 16) & 0xFF), int((s >> 24) & 0xFF)};
}
} // namespace

// Packs section (4 bits), channel, parameter and band (8 bits each) and number (4 bits) into one
// word. Higher bits are cut off: channel 256 would read as channel 0. The effect is left out, so
// the same address and position under another effect counts as a duplicate.
uint32_t OBJECT2::Entry::Position() const
{
    return uint32_t(section & 0xF) | (uint32_t(channel & 0xFF) << 4) | (uint32_t(param & 0xFF) << 12)
           | (uint32_t(band & 0xFF) << 20) | (uint32_t(no & 0xF) << 28);
}

bool EffectListTakes(const std::vector<int>& effects, int effect)
{
    return std::any_of(effects.begin(), effects.end(),
                       [effect](int e) { return e == E_UNUSED || e == effect; });
}

int OBJECT2::ChannelCount(int section) const
{
    switch (section) {
    case S_IN:
        return inputs;
    case S_OUT:
        return outputs;
    case S_BUS:
        return buses;
    default:
        return 0;
    }
}

int OBJECT2::Add(int effect, int id, int sub, int section, int channel, int param, int band, int no)
{
    const Entry entry{id, sub, effect, section, channel, no, band, param};
    // The index decides before the entry is stored, so a refusal leaves both containers as they
    // were.
    if (!index_.insert(IndexKey(entry)).second) {
        SV_LOG(base::LogWarning, "OBJECT2::Add: ERROR Obj(", id, ",", sub, ")");
        return -1;
    }
    entries_.push_back(entry);
    return 0;
}

int OBJECT2::AddPerChannel(int effect, int id, int sub, int section, int stride, int no)
{
    const Steps s = StepsOf(stride);
    int refused = 0;
    for (int c = 0; c < ChannelCount(section); ++c)
        refused += Add(effect, id + c * s.channelId, sub + c * s.channelSub, section, c, 0, 0, no) < 0;
    return refused;
}

// With id 100 and id steps of 4 per channel and 1 per band, band 3 of channel 2 gets id 100 + 3 +
// 8 = 111.
int OBJECT2::AddPerChannelBand(int effect, int id, int section, const std::vector<int>& subs,
                               int stride, int bands, int no)
{
    const Steps s = StepsOf(stride);
    int refused = 0;
    for (int c = 0; c < ChannelCount(section); ++c)
        for (int b = 0; b < bands; ++b)
            for (size_t j = 0; j < subs.size(); ++j)
                refused += Add(effect, id + b * s.bandId + c * s.channelId,
                               subs[j] + b * s.bandSub + c * s.channelSub, section, c, int(j), b, no)
                           < 0;
    return refused;
}

int OBJECT2::AddTable(int effect, int section, const std::vector<TableRecord>& table, int bands, int no)
{
    int refused = 0;
    for (int c = 0; c < ChannelCount(section); ++c)
        for (int b = 0; b < bands; ++b)
            for (size_t k = 0; k < table.size(); ++k) {
                // Rows step independently, and a row's index in the table becomes its parameter
                // index.
                const Steps s = StepsOf(table[k].stride);
                refused += Add(effect, table[k].id + b * s.bandId + c * s.channelId,
                               table[k].sub + b * s.bandSub + c * s.channelSub, section, c, int(k), b,
                               no)
                           < 0;
            }
    return refused;
}

// Several addresses may share one position, because the index key also holds the address; no match
// gives an empty list.
std::vector<int> OBJECT2::FindAll(int effect, int section, int channel, int param, int band, int no) const
{
    std::vector<int> found;
    for (size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.effect == effect && e.section == section && e.channel == channel && e.param == param
            && e.band == band && e.no == no)
            found.push_back(int(i));
    }
    return found;
}

int OBJECT2::MakeTemplateTable(OBJECT2& out, int flags, const std::vector<int>& effects, int channel) const
{
    SV_LOG(base::LogDebug, "OBJECT2::MakeTemplateTable; effects=", model::IntsToText(effects));
    // Collecting apart from out lets out be this very table. The channel counts of result stay 0
    // and replace those of out as well.
    OBJECT2 result;
    for (const Entry& e : entries_) {
        if (!SectionSelected(e.section, flags))
            continue;
        if (!(flags & CopyFlag::AllChannels) && e.channel != channel)
            continue;
        if (!EffectListTakes(effects, e.effect))
            continue;
        result.Add(e.effect, e.id, e.sub, e.section, e.channel, e.param, e.band, e.no);
    }
    // Spares building the text of the whole table when debug logging is off.
    if (base::LogEnabled(base::LogDebug))
        SV_LOG(base::LogDebug, "OBJECT2::MakeTemplateTable: objects=", result.Dump());
    out.Assign(result);
    return 0;
}

std::string OBJECT2::Dump() const
{
    std::string text = "OBJECT2: \n";
    for (const Entry& e : entries_)
        text += AddressToString(e);
    return text;
}

std::string OBJECT2::AddressToString(const Entry& e)
{
    return ObjToString(e) + " Effect=" + EffectName(e.effect) + " Section=" + SectionName(e.section)
           + " Channel=" + std::to_string(e.channel) + " Band=" + std::to_string(e.band)
           + " Parameter=" + std::to_string(e.param) + " No=" + std::to_string(e.no) + "\n";
}

std::string OBJECT2::ObjToString(const Entry& e)
{
    return "Obj(" + std::to_string(e.id) + "," + std::to_string(e.sub) + ")";
}

} // namespace device
