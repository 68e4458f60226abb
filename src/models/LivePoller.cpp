#include "models/LivePoller.h"

namespace models {

using model::Obj;

namespace {

constexpr uint16_t kLiveId = 48;
constexpr uint16_t kLevelsSid = 100;
constexpr uint16_t kConvertedSid = 101;
constexpr uint16_t kStatusWordSid = 102;
constexpr uint16_t kSummaryWordSid = 103;
constexpr uint16_t kReadingsSid = 104;
constexpr uint16_t kStatusId = 6;
constexpr uint16_t kLevelsId = 8;
constexpr uint16_t kStateSid = 4;

void AddRange(std::vector<Obj>& reads, uint16_t id, int first, int last)
{
    for (int sid = first; sid <= last; ++sid)
        reads.push_back(Obj(id, uint16_t(sid)));
}

// Runs a countdown counter: true when its batch is due in this call.
bool Due(int& counter, int period)
{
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
    switch (family_) {
    case ModelFamily::Kelo12:
    case ModelFamily::Kelo2S:
        reads.push_back(Obj(kStatusId, kStateSid));
        break;
    case ModelFamily::Kelo44:
    case ModelFamily::Kelo24:
    case ModelFamily::KELO3:
        AddRange(reads, kStatusId, 80, 88);
        reads.push_back(Obj(kStatusId, kStateSid));
        break;
    case ModelFamily::KELO3JUV:
        AddRange(reads, kStatusId, 80, 88);
        AddRange(reads, kLevelsId, 12, 19);
        reads.push_back(Obj(kStatusId, kStateSid));
        break;
    case ModelFamily::Morra:
    case ModelFamily::VORQ:
        reads.push_back(Obj(kStatusId, 81));
        AddRange(reads, kStatusId, 83, 88);
        reads.push_back(Obj(kLevelsId, 10));
        break;
    case ModelFamily::KELO88:
    case ModelFamily::Z6:
    case ModelFamily::RWB:
        break;
    }
}

void LivePoller::AddShortReads(std::vector<Obj>& reads) const
{
    switch (family_) {
    case ModelFamily::Kelo12:
        AddRange(reads, kLevelsId, 12, 13);
        break;
    case ModelFamily::Kelo44:
    case ModelFamily::Kelo24:
    case ModelFamily::KELO3:
        reads.push_back(Obj(kStatusId, 90));
        AddRange(reads, kLevelsId, 12, 15);
        break;
    default:
        break;
    }
}

bool LivePoller::HasCountdown() const { return !IsBeamFamily(family_); }

LivePoller::Batch LivePoller::Step(bool connected, bool libraryUpdating, bool watched)
{
    Batch batch;
    if (libraryUpdating || (IsBeamFamily(family_) && !connected))
        return batch;
    const bool longDue = Due(longCounter_, kLongPeriod);
    const bool shortDue = Due(shortCounter_, kShortPeriod);
    if (connected && (watched || longDue))
        batch.reads = liveBlocks_;
    if (connected && longDue)
        AddLongReads(batch.reads);
    if (connected && shortDue)
        AddShortReads(batch.reads);
    batch.countdown = shortDue && HasCountdown();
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
