/*
 * Decides for one call of the cycle which objects to read. Step runs the two countdowns, takes the
 * live blocks chosen once in the constructor, then adds the ranges that the family's traits list
 * for the long and the short batch. Where both are due in one call, the long reads go before the
 * short ones. CountReconnectCall keeps a counter of its own and does not depend on Step.
 */
#include "models/LivePoller.h"

#include "models/FamilyTraits.h"


namespace models {

using model::Obj;

namespace {

constexpr uint16_t kLiveId = 48;
constexpr uint16_t kLevelsSid = 100;
constexpr uint16_t kConvertedSid = 101;
constexpr uint16_t kStatusWordSid = 102;
constexpr uint16_t kSummaryWordSid = 103;
constexpr uint16_t kReadingsSid = 104;

void AddRange(std::vector<Obj>& reads, uint16_t id, int first, int last)
{
    // An int index, so that a last of 65535 ends the loop instead of wrapping to 0.
    for (int sid = first; sid <= last; ++sid)
        reads.push_back(Obj(id, uint16_t(sid)));
}

// Runs a countdown counter: true when its batch is due in this call.
bool Due(int& counter, int period)
{
    // The counters start at their period: from 10, nine calls give false, the tenth gives true and
    // reloads.
    if (--counter > 0)
        return false;
    counter = period;
    return true;
}

} // namespace

LivePoller::LivePoller(ModelFamily family) : family_(family), liveBlocks_(LiveBlocks(family)) {}

// Every family decodes its levels from (48, 100); the converted block (48, 101) fills the same
// meters and is read only where it carries values of its own (KELO3's amplifier meters).
std::vector<Obj> LivePoller::LiveBlocks(ModelFamily family)
{
    std::vector<Obj> blocks{Obj(kLiveId, kLevelsSid)};
    if (family == ModelFamily::KELO3)
        blocks.push_back(Obj(kLiveId, kConvertedSid));
    for (uint16_t sid : {kStatusWordSid, kSummaryWordSid, kReadingsSid})
        blocks.push_back(Obj(kLiveId, sid));
    return blocks;
}

void LivePoller::AddLongReads(std::vector<Obj>& reads) const
{
    for (const LiveRead& read : TraitsOf(family_).longReads)
        AddRange(reads, uint16_t(read.id), read.first, read.last);
}

void LivePoller::AddShortReads(std::vector<Obj>& reads) const
{
    for (const LiveRead& read : TraitsOf(family_).shortReads)
        AddRange(reads, uint16_t(read.id), read.first, read.last);
}

bool LivePoller::HasCountdown() const { return TraitsOf(family_).beam == nullptr; }

LivePoller::Batch LivePoller::Step(bool connected, bool libraryUpdating, bool watched, bool readingsDue)
{
    Batch batch;
    // Returning before Due leaves both counters where they are, so the batches resume where they
    // stopped.
    if (libraryUpdating || (TraitsOf(family_).beam && !connected))
        return batch;
    const bool longDue = Due(longCounter_, kLongPeriod);
    const bool shortDue = Due(shortCounter_, kShortPeriod);
    // Set before the link is checked, so a family without a beam counts down while disconnected
    // too.
    batch.countdown = shortDue && HasCountdown();
    if (!connected)
        return batch;
    batch.readings = watched || longDue || readingsDue;
    if (batch.readings)
        batch.reads = liveBlocks_;
    if (longDue)
        AddLongReads(batch.reads);
    if (shortDue)
        AddShortReads(batch.reads);
    if (shortDue && batch.reads.empty())
        batch.reads.push_back(Obj(kLiveId, kStatusWordSid));
    return batch;
}

bool LivePoller::CountReconnectCall()
{
    if (++calls_ < kReconnectPeriod)
        return false;
    calls_ = 0;
    return true;
}

} // namespace models
