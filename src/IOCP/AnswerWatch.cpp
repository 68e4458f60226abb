#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>

namespace iocp {

namespace {

// How much slower a peer may have grown since its answers last told its pace.
constexpr std::int64_t kPaceGrowth = 2;

std::uint32_t Later(std::uint32_t a, std::uint32_t b) { return platform::TickDiff(a, b) >= 0 ? a : b; }
std::uint32_t Earlier(std::uint32_t a, std::uint32_t b) { return platform::TickDiff(a, b) <= 0 ? a : b; }

} // namespace

AnswerWatch::AnswerWatch(int limitMs) : limitMs_(limitMs) {}

std::uint32_t AnswerWatch::ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid)
{
    std::lock_guard guard(lock_);
    return loads_.ExpectCommand(ObjectKey(id, sid));
}

std::uint32_t AnswerWatch::ExpectWritesAnswered(std::uint64_t first)
{
    std::lock_guard guard(lock_);
    return loads_.ExpectWrites(first);
}

void AnswerWatch::WritesEnd(std::uint32_t load, std::uint64_t last)
{
    std::lock_guard guard(lock_);
    loads_.WritesEnd(load, last);
}

AnswerWatch::LoadOutcome AnswerWatch::LoadOutcomeOf(std::uint32_t load) const
{
    std::lock_guard guard(lock_);
    return loads_.OutcomeOf(load, position_);
}

std::optional<std::uint32_t> AnswerWatch::ReadInPlaceOf(std::uint32_t key)
{
    std::lock_guard guard(lock_);
    return pushed_.ReadInPlaceOf(key);
}

void AnswerWatch::ReadNotPlaced(std::uint32_t key)
{
    std::lock_guard guard(lock_);
    pushed_.Done(key);
}

bool AnswerWatch::Pushes(std::uint32_t key) const
{
    std::lock_guard guard(lock_);
    return pushed_.Contains(key);
}

void AnswerWatch::RequestsSent(const std::uint8_t* frame, std::uint32_t now)
{
    std::lock_guard guard(lock_);
    ++frames_;
    AspForEachPacket(frame, [&](const ASPPacket& packet) { Append(packet, now, frames_); });
    PublishSent();
}

void AnswerWatch::Append(const ASPPacket& packet, std::uint32_t now, std::uint32_t frame)
{
    const std::uint32_t key = KeyOf(packet);
    Kind kind = Kind::Write;
    if (packet.Kind() == AspKindRead)
        kind = OfObjectZero(key) ? Kind::NetworkRead : Kind::Read;
    else if (loads_.WriteLeaves(key, position_ + owed_.size()))
        kind = Kind::LoadAll;
    if (kind == Kind::Read)
        pushed_.Left(key);
    // The peer owed nothing: it turns to this request when it gets it.
    if (owed_.empty())
        start_ = now;
    owed_.push_back({key, now, frame, kind, State::Owed});
}

void AnswerWatch::Take(const ASPPacket& packet, std::uint32_t now)
{
    const std::uint32_t key = KeyOf(packet);
    const int kind = packet.Kind();
    const bool value = kind == AspKindData || kind == AspKindWrite;
    const bool error = kind == AspKindError || kind == AspKindError2;
    if (owed_.empty() && value)
        pushed_.Note(key);
    else if (owed_.empty())
        return;
    else if (OfObjectZero(key) && (value || error))
        TakeNetworkAnswer(key, now);
    else if (value)
        TakeValue(key, now);
    else if (error || kind == AspKindAck)
        TakeNamed(key, error, now);
}

template <typename Match>
std::optional<std::size_t> AnswerWatch::Find(Match&& match) const
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i)
        if (match(owed_[i]))
            return i;
    return std::nullopt;
}

// A value answers the first read owed of its object, when the peer never pushed that object and
// only writes or reads answered ahead lie before it; a value the load at the position has not
// brought yet is the load's, unless the peer pushes its object.
void AnswerWatch::TakeValue(std::uint32_t key, std::uint32_t now)
{
    if (pushed_.Contains(key)) {
        if (LoadingAtHead() && !load_.values.Contains(key))
            load_.pushes.Add(key); // perhaps the load's value of it
        return;
    }
    const auto passable = [&](const Entry& entry) {
        return entry.state == State::AnsweredAhead || entry.kind == Kind::Write
               || (entry.state == State::Loading && load_.values.Contains(key));
    };
    const std::optional<std::size_t> at = Find([&](const Entry& entry) { return !passable(entry); });
    if (at && owed_[*at].state == State::Loading)
        TakeLoadValue(*at, key, now);
    else if (at && owed_[*at].kind == Kind::Read && owed_[*at].key == key)
        Answered(*at, now);
    else
        pushed_.Note(key);
}

void AnswerWatch::TakeLoadValue(std::size_t at, std::uint32_t key, std::uint32_t now)
{
    if (load_.values.Size() < kMaxLoadValues)
        load_.values.Add(key);
    // The time since the load's value before tells its pace when nothing pushed came between.
    if (lastWasLoadValue_ && load_.pushes.Size() == 0)
        load_.paceMs = std::min<std::int64_t>(load_.paceMs.value_or(limitMs_),
                                              std::max(platform::TickDiff(now, *lastAnswerAt_), 0));
    load_.pushes.Clear();
    Answered(at, now, true);
}

// An acknowledge names the first write owed of its object, an error the first request owed of it;
// an acknowledged load command makes the peer owe the load's values.
void AnswerWatch::TakeNamed(std::uint32_t key, bool error, std::uint32_t now)
{
    const std::optional<std::size_t> at = Find([&](const Entry& entry) {
        return entry.key == key && (error ? entry.state != State::AnsweredAhead
                                          : entry.state == State::Owed
                                                && (entry.kind == Kind::Write || entry.kind == Kind::LoadAll));
    });
    if (!at)
        return;
    Entry& entry = owed_[*at];
    const std::uint64_t request = position_ + *at;
    if (entry.kind == Kind::Write && error)
        loads_.WriteRefused(request);
    const bool loadBegins = entry.kind == Kind::LoadAll && !error;
    if (entry.kind == Kind::LoadAll)
        loads_.CommandAnswered(request, error);
    if (loadBegins) {
        entry.state = State::Loading;
        load_ = {};
    }
    Answered(*at, now, loadBegins);
}

// The answers naming object 0 are those a hung peer's network side may still send: one answers
// the oldest such read of its object, and proves only when that read is at the position (the
// load's end marker: behind the load under way).
void AnswerWatch::TakeNetworkAnswer(std::uint32_t key, std::uint32_t now)
{
    const std::optional<std::size_t> at = Find([&](const Entry& entry) {
        return entry.key == key && entry.kind == Kind::NetworkRead && entry.state == State::Owed;
    });
    if (!at)
        return;
    const bool behindLoad = key != 0 && owed_.front().state == State::Loading;
    if (FirstNotAhead(behindLoad ? 1 : 0) == *at) {
        Answered(*at, now);
        return;
    }
    owed_[*at].state = State::AnsweredAhead;
    NoteAnswered(position_ + *at);
}

std::size_t AnswerWatch::FirstNotAhead(std::size_t from) const
{
    while (from < owed_.size() && owed_[from].state == State::AnsweredAhead)
        ++from;
    return from;
}

void AnswerWatch::Answered(std::size_t at, std::uint32_t now, bool continues)
{
    // Those before it were passed unanswered: the peer turned to each when it left, or when it was
    // through with the one before, but not after now.
    std::uint32_t start = start_;
    for (std::size_t i = 1; i <= at; ++i)
        start = Earlier(Later(owed_[i].left, start), now);
    // Its answer took the time since the answer before it, or since it left if that came earlier.
    const Entry& entry = owed_[at];
    const std::int64_t took =
        std::max(platform::TickDiff(now, lastAnswerAt_ ? Later(*lastAnswerAt_, entry.left) : entry.left), 0);
    const bool loadValue = continues && entry.state == State::Loading;
    const bool backToBack = lastAnswerAt_ && entry.frame == lastAnswerFrame_;
    // The first request of a frame the peer turned to as it left: a read shows the path's round
    // trip, and a write of the next frame its own time beyond it.
    const bool fresh = at == 0 && !backToBack && start == entry.left;
    const std::int64_t roundTrip = platform::TickDiff(now, entry.left);
    if (fresh && entry.kind == Kind::Write && lastRoundTripMs_)
        writeOwnMs_ = std::max<std::int64_t>(roundTrip - *lastRoundTripMs_, 0);
    if (!backToBack)
        lastRoundTripMs_.reset();
    if (fresh && entry.kind == Kind::Read)
        lastRoundTripMs_ = roundTrip;
    const std::int64_t work = WorkOf(at, now, took, backToBack, loadValue);
    lastAnswerAt_ = now;
    lastAnswerFrame_ = entry.frame;
    lastWasLoadValue_ = loadValue;
    NoteAnswered(position_ + at);
    // The peer is through with it that much after it turned to it; the rest is the path's.
    std::uint32_t through = start + static_cast<std::uint32_t>(work);
    lagMs_ = std::max(platform::TickDiff(now, through), 0);
    for (std::size_t i = 0; i < at + (continues ? 0 : 1); ++i)
        Pop();
    while (!continues && !owed_.empty() && owed_.front().state == State::AnsweredAhead) {
        through = Earlier(Later(owed_.front().left, through), now);
        Pop();
    }
    if (!owed_.empty())
        start_ = Earlier(continues ? through : Later(owed_.front().left, through), now);
}

// Answers to one frame's requests, or a load's values, come back to back: their time is the peer's
// work, and tells its pace for that kind of request (a load's values may be mixed with pushes of new
// objects, and tell none). Another answer is work up to twice the pace of each request it dealt
// with; the rest is the path's delay, which a growing delay shows in.
std::int64_t AnswerWatch::WorkOf(std::size_t at, std::uint32_t now, std::int64_t took, bool backToBack, bool loadValue)
{
    const std::int64_t perRequest = took / static_cast<std::int64_t>(at + 1);
    Pace& pace = PaceOf(owed_[at].kind);
    // Answers that reached the program together tell no gap: a starved reader takes many at once.
    const bool together = lastAnswerAt_ && *lastAnswerAt_ == now;
    if (backToBack) {
        if (!together) {
            workPace_.Note(perRequest);
            if (!loadValue && !lastWasLoadValue_)
                pace.Note(perRequest);
        }
        return took;
    }
    if (!pace.Ms()) {
        pace.Note(perRequest);
        return took;
    }
    std::int64_t allowance = 0;
    for (std::size_t i = 0; i <= at; ++i)
        allowance += PaceMsOf(owed_[i].kind);
    return std::min(took, allowance);
}

// A keep-alive is a read, and queues behind the peer's slowest work. A write's own time holds while
// the path shows no delay beside it.
std::int64_t AnswerWatch::PaceMsOf(Kind kind) const
{
    const auto twice = [](const Pace& pace) { return kPaceGrowth * pace.Ms().value_or(0); };
    if (kind == Kind::Read)
        return twice(readPace_);
    if (kind == Kind::NetworkRead)
        return std::max(twice(workPace_), twice(readPace_));
    const bool ownHolds = writeOwnMs_ && 2 * lagMs_ < *writeOwnMs_;
    return ownHolds ? std::max(twice(writePace_), *writeOwnMs_) : twice(writePace_);
}

void AnswerWatch::NoteAnswered(std::uint64_t request)
{
    if (request > answeredSeen_.load(std::memory_order_relaxed))
        answeredSeen_.store(request);
}

// Answers may reach the program a few at once, however the peer sent them: the pace is the longest
// of the last gaps, looked for again only when the longest leaves them.
void AnswerWatch::Pace::Note(std::int64_t gapMs)
{
    const std::int64_t leaving = gaps_[noted_ % gaps_.size()];
    gaps_[noted_++ % gaps_.size()] = gapMs;
    if (!ms_ || gapMs >= *ms_)
        ms_ = gapMs;
    else if (noted_ > gaps_.size() && leaving == *ms_)
        ms_ = *std::max_element(gaps_.begin(), gaps_.end());
}

void AnswerWatch::Pop()
{
    if (owed_.front().kind == Kind::Read)
        pushed_.Done(owed_.front().key);
    if (owed_.front().kind == Kind::LoadAll)
        loads_.CommandAnswered(position_, false); // passed without an error
    owed_.pop_front();
    ++position_;
}

void AnswerWatch::PublishPosition()
{
    positionSeen_.store(position_);
    anyOwed_.store(!owed_.empty(), std::memory_order_release);
}

void AnswerWatch::PublishSent()
{
    nextSeen_.store(position_ + owed_.size());
    PublishPosition();
}

// A load's value of an object the peer pushes cannot be seen: each such object since the load's last
// value waits the load's pace (a read's, until the load told it; the bound, until a read did).
std::int64_t AnswerWatch::UnseenMs() const
{
    if (!LoadingAtHead())
        return 0;
    const std::int64_t pace = load_.paceMs.value_or(readPace_.Ms().value_or(limitMs_));
    return static_cast<std::int64_t>(load_.pushes.Size()) * pace;
}

bool AnswerWatch::LoadingAtHead() const
{
    const std::optional<std::size_t> head =
        Find([](const Entry& entry) { return entry.kind != Kind::Write && entry.state != State::AnsweredAhead; });
    return head && owed_[*head].state == State::Loading;
}

std::optional<int> AnswerWatch::MsLeft(std::uint32_t now) const
{
    if (!anyOwed_.load(std::memory_order_acquire))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (owed_.empty())
        return std::nullopt;
    const std::int64_t bound = limitMs_ + UnseenMs();
    return static_cast<int>(std::clamp<std::int64_t>(bound - platform::TickDiff(now, start_), 0, bound));
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
