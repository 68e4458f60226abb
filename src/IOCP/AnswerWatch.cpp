#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>
#include <limits>

namespace iocp {

namespace {

constexpr std::uint32_t kKeepAliveKey = 0;
// Probes read (0, 1) and on: no device holds object 0, so each is answered with an error.
constexpr std::uint16_t kFirstProbeSid = 1;
constexpr std::uint16_t kLastProbeSid = 15;
// How much slower a peer may have grown since its answers last told its pace.
constexpr std::int64_t kPaceGrowth = 2;

std::uint32_t Later(std::uint32_t a, std::uint32_t b) { return platform::TickDiff(a, b) >= 0 ? a : b; }
std::uint32_t Earlier(std::uint32_t a, std::uint32_t b) { return platform::TickDiff(a, b) <= 0 ? a : b; }

} // namespace

AnswerWatch::AnswerWatch(int limitMs)
    : limitMs_(limitMs)
    , position_(1)
    , positionSeen_(1)
    , nextSeen_(1)
{
}

bool AnswerWatch::IsProbeKey(std::uint32_t key)
{
    const std::uint32_t sid = key >> 16;
    return (key & 0xFFFF) == 0 && sid >= kFirstProbeSid && sid <= kLastProbeSid;
}

std::uint32_t AnswerWatch::ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid)
{
    std::lock_guard guard(lock_);
    const std::uint32_t number = ++loadsExpected_;
    loads_.push_back({number, 0, static_cast<std::uint32_t>(id) | static_cast<std::uint32_t>(sid) << 16,
                      LoadOutcome::Pending});
    if (loads_.size() > kLoadsKept)
        loads_.pop_front();
    return number;
}

std::uint32_t AnswerWatch::ExpectWritesAnswered(std::uint64_t first)
{
    std::lock_guard guard(lock_);
    const std::uint32_t number = ++loadsExpected_;
    loads_.push_back({number, first, 0, LoadOutcome::Pending, true, std::numeric_limits<std::uint64_t>::max()});
    if (loads_.size() > kLoadsKept)
        loads_.pop_front();
    return number;
}

void AnswerWatch::WritesEnd(std::uint32_t load, std::uint64_t last)
{
    std::lock_guard guard(lock_);
    for (Load& entry : loads_)
        if (entry.number == load && entry.push) {
            entry.lastRequest = last;
            if (last < entry.request) // nothing written
                entry.outcome = LoadOutcome::Answered;
        }
}

AnswerWatch::LoadOutcome AnswerWatch::LoadOutcomeOf(std::uint32_t load) const
{
    std::lock_guard guard(lock_);
    for (const Load& entry : loads_)
        if (entry.number == load)
            return OutcomeOf(entry);
    return LoadOutcome::Unknown;
}

// A push is dealt with once the peer passed its last request.
AnswerWatch::LoadOutcome AnswerWatch::OutcomeOf(const Load& load) const
{
    if (!load.push || load.outcome != LoadOutcome::Pending || position_ <= load.lastRequest)
        return load.outcome;
    return load.writes > 0 && load.refused == load.writes ? LoadOutcome::Refused : LoadOutcome::Answered;
}

AnswerWatch::Load* AnswerWatch::LoadAt(std::uint64_t request)
{
    for (Load& load : loads_)
        if (!load.push && load.request == request)
            return &load;
    return nullptr;
}

void AnswerWatch::NoteWrite(std::uint64_t request, std::uint32_t Load::*count)
{
    for (Load& load : loads_)
        if (load.push && load.request <= request && request <= load.lastRequest)
            ++(load.*count);
}

std::optional<std::uint32_t> AnswerWatch::ProbeAfterFrame(const ASPPacket& last) const
{
    const std::uint32_t key = KeyOf(last);
    if (last.Kind() != AspKindRead || key == kKeepAliveKey || IsProbeKey(key))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (!IsPushed(key))
        return std::nullopt;
    return ProbeKey();
}

void AnswerWatch::RequestsSent(const std::uint8_t* frame, std::uint32_t now)
{
    std::unique_lock<std::mutex> guard;
    AspForEachPacket(frame, [&](const ASPPacket& packet) {
        if (!guard.owns_lock()) {
            guard = std::unique_lock(lock_);
            ++frames_;
        }
        Append(packet, now, frames_);
    });
    if (guard.owns_lock())
        PublishSent();
}

void AnswerWatch::Append(const ASPPacket& packet, std::uint32_t now, std::uint32_t frame)
{
    const std::uint64_t request = position_ + owed_.size();
    const std::uint32_t key = KeyOf(packet);
    Kind kind = Kind::Write;
    if (packet.Kind() == AspKindRead) {
        kind = key == kKeepAliveKey ? Kind::KeepAlive : Kind::Read;
        probesOwed_ += IsProbeKey(key);
    } else {
        for (Load& load : loads_)
            if (!load.push && load.request == 0 && load.writeKey == key) {
                kind = Kind::LoadAll;
                load.request = request;
                break;
            }
    }
    if (kind == Kind::Write)
        NoteWrite(request, &Load::writes);
    // The peer owed nothing: it turns to this request when it gets it.
    if (owed_.empty())
        start_ = reached_ = now;
    owed_.push_back({key, now, frame, kind, State::Owed});
}

void AnswerWatch::Take(const ASPPacket& packet, std::uint32_t now)
{
    if (owed_.empty()) {
        if (packet.Kind() == AspKindData || packet.Kind() == AspKindWrite)
            NotePushed(KeyOf(packet));
        return;
    }
    const std::uint32_t key = KeyOf(packet);
    switch (packet.Kind()) {
    case AspKindData:
    case AspKindWrite:
        TakeValue(key, now);
        break;
    case AspKindAck:
        TakeAcknowledge(key, now);
        break;
    case AspKindError:
    case AspKindError2:
        if (key == kKeepAliveKey)
            TakeKeepAliveError(now);
        else
            TakeError(key, now);
        break;
    default:
        break;
    }
}

// A value answers the first read owed of its object, when that object was never pushed and only
// reads of pushed objects (which the peer may have answered unseen) or keep-alives answered ahead
// lie before it; it is a load's when the load is the first owed.
void AnswerWatch::TakeValue(std::uint32_t key, std::uint32_t now)
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        const Entry& entry = owed_[i];
        if (entry.state == State::AnsweredAhead)
            continue;
        if (entry.kind == Kind::LoadAll) {
            TakeLoadValue(i, key, now);
            return;
        }
        if (entry.kind != Kind::Read)
            break;
        if (entry.key == key) {
            if (IsPushed(key))
                MayHaveAnswered(i, now);
            else
                Answered(i, now);
            return;
        }
        if (!IsPushed(entry.key))
            break;
    }
    // Owed further on, it may be that read's answer, behind something the peer swallowed.
    if (!ReadOwed(key))
        NotePushed(key);
}

void AnswerWatch::TakeLoadValue(std::size_t load, std::uint32_t key, std::uint32_t now)
{
    Entry& entry = owed_[load];
    if (IsPushed(key)) {
        if (load == 0 && entry.state == State::Loading)
            MayHaveAnswered(0, now); // perhaps its value: it may go on a pace later
        return;
    }
    if (entry.state == State::Loading && loadValues_.Contains(key)) {
        // Sent again: the answer of the read that follows the load, or pushed.
        const std::optional<std::size_t> next = FirstOwed(load + 1);
        if (next && owed_[*next].kind == Kind::Read && owed_[*next].key == key)
            Answered(*next, now);
        else
            NotePushed(key);
        return;
    }
    if (entry.state == State::Owed) {
        // Values without the command's acknowledge: the peer reached it and does not acknowledge.
        entry.state = State::Loading;
        loadValues_.Clear();
    }
    if (loadValues_.Size() >= kMaxLoadValues)
        return;
    loadValues_.Add(key);
    if (Load* record = LoadAt(position_ + load))
        record->outcome = LoadOutcome::Answered;
    Answered(load, now, true);
}

// Nobody pushes acknowledges: one naming a write further on shows the peer passed what lay before.
void AnswerWatch::TakeAcknowledge(std::uint32_t key, std::uint32_t now)
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        Entry& entry = owed_[i];
        if (entry.key != key || entry.state == State::AnsweredAhead
            || (entry.kind != Kind::Write && entry.kind != Kind::LoadAll))
            continue;
        if (entry.kind == Kind::Write) {
            Answered(i, now);
        } else if (entry.state == State::Owed) {
            // From now on the peer owes the load's values.
            entry.state = State::Loading;
            loadValues_.Clear();
            if (Load* record = LoadAt(position_ + i))
                record->outcome = LoadOutcome::Answered;
            Answered(i, now, true);
        }
        return;
    }
}

// Nobody pushes errors either: an error names the first request owed of its object.
void AnswerWatch::TakeError(std::uint32_t key, std::uint32_t now)
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        const Entry& entry = owed_[i];
        if (entry.key != key || entry.state == State::AnsweredAhead || entry.kind == Kind::KeepAlive)
            continue;
        if (entry.kind == Kind::LoadAll)
            if (Load* record = LoadAt(position_ + i); record && record->outcome != LoadOutcome::Answered)
                record->outcome = LoadOutcome::Refused;
        if (entry.kind == Kind::Write)
            NoteWrite(position_ + i, &Load::refused);
        Answered(i, now);
        return;
    }
}

// The keep-alives' errors are all alike, and a hung peer's network side may still answer them: one
// answers the oldest keep-alive owed, and proves only when that is the request at the position.
void AnswerWatch::TakeKeepAliveError(std::uint32_t now)
{
    if (owed_.front().kind == Kind::KeepAlive) {
        Answered(0, now);
        return;
    }
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i)
        if (owed_[i].kind == Kind::KeepAlive && owed_[i].state == State::Owed) {
            owed_[i].state = State::AnsweredAhead;
            NoteAnswered(position_ + i);
            return;
        }
}

// A value of a pushed object that may be the answer of the read at `at`, or the load's next value:
// the position stays, but the peer may have gone on; its time starts at most a pace per request
// later.
void AnswerWatch::MayHaveAnswered(std::size_t at, std::uint32_t now)
{
    if (!paceMs_)
        return;
    const std::int64_t credit = *paceMs_ * static_cast<std::int64_t>(at + 1);
    start_ = Later(start_, Earlier(reached_ + static_cast<std::uint32_t>(credit), now));
}

std::optional<std::size_t> AnswerWatch::FirstOwed(std::size_t from) const
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = from; i < window; ++i)
        if (owed_[i].kind != Kind::Write && owed_[i].state != State::AnsweredAhead)
            return i;
    return std::nullopt;
}

void AnswerWatch::Answered(std::size_t at, std::uint32_t now, bool continues)
{
    // Those before it were passed unanswered: the peer turned to each when it left, or when it was
    // through with the one before, but not after now. (What a value of a pushed object let the
    // time start later was only for as long as nothing told more.)
    std::uint32_t start = reached_;
    for (std::size_t i = 1; i <= at; ++i)
        start = TurnedTo(owed_[i], start, now);
    // Its answer took the time since the last answer, or since it left if the peer owed nothing.
    const Entry& entry = owed_[at];
    const std::uint32_t from = lastAnswerAt_ ? Later(*lastAnswerAt_, entry.left) : entry.left;
    const std::int64_t took = std::max(platform::TickDiff(now, from), 0);
    // Answers to one frame's requests, or a load's values, come back to back: their time is work.
    // The answers to one frame's requests tell the peer's pace (a load's values may be mixed with
    // values of new objects pushed meanwhile). Another answer is work up to twice that pace (it
    // may have slowed since) for each request it dealt with; the rest is lag. Until answers come
    // back to back, the first answer's time tells the pace.
    const bool loadValue = continues && owed_[at].state == State::Loading && loadValues_.Size() > 0;
    const bool backToBack = lastAnswerAt_ && entry.frame == lastAnswerFrame_;
    const std::int64_t dealtWith = static_cast<std::int64_t>(at + 1);
    std::int64_t work = took;
    if (!backToBack) {
        if (paceMs_)
            work = std::min(took, kPaceGrowth * *paceMs_ * dealtWith);
        else
            paceMs_ = took / dealtWith;
    } else if (!loadValue && !lastWasLoadValue_) {
        NotePace(took / dealtWith);
    }
    lastAnswerAt_ = now;
    lastAnswerFrame_ = entry.frame;
    lastWasLoadValue_ = loadValue;
    NoteAnswered(position_ + at);
    // The peer is through with it that much after it turned to it.
    std::uint32_t through = start + static_cast<std::uint32_t>(work);
    if (continues) {
        for (std::size_t i = 0; i < at; ++i)
            Pop();
        start_ = reached_ = Earlier(through, now);
        return;
    }
    for (std::size_t i = 0; i <= at; ++i)
        Pop();
    while (!owed_.empty() && owed_.front().state == State::AnsweredAhead) {
        through = TurnedTo(owed_.front(), through, now);
        Pop();
    }
    if (!owed_.empty())
        start_ = reached_ = TurnedTo(owed_.front(), through, now);
}

void AnswerWatch::NoteAnswered(std::uint64_t request)
{
    if (request > answeredSeen_.load(std::memory_order_relaxed))
        answeredSeen_.store(request);
}

// Answers may reach the program a few at once, however the peer sent them: the pace is the longest
// of the last gaps.
void AnswerWatch::NotePace(std::int64_t gapMs)
{
    paceGaps_[gapsNoted_++ % paceGaps_.size()] = gapMs;
    const auto noted = paceGaps_.begin() + static_cast<std::ptrdiff_t>(std::min(gapsNoted_, paceGaps_.size()));
    paceMs_ = *std::max_element(paceGaps_.begin(), noted);
}

std::uint32_t AnswerWatch::TurnedTo(const Entry& entry, std::uint32_t through, std::uint32_t now)
{
    return Earlier(Later(entry.left, through), now);
}

void AnswerWatch::Pop()
{
    const Entry& entry = owed_.front();
    if (entry.kind == Kind::LoadAll)
        if (Load* record = LoadAt(position_); record && record->outcome == LoadOutcome::Pending)
            record->outcome = LoadOutcome::Answered; // passed without an error
    if (entry.kind == Kind::Read && IsProbeKey(entry.key))
        --probesOwed_;
    owed_.pop_front();
    ++position_;
}

bool AnswerWatch::ReadOwed(std::uint32_t key) const
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i)
        if (owed_[i].kind == Kind::Read && owed_[i].key == key)
            return true;
    return false;
}

void AnswerWatch::NotePushed(std::uint32_t key)
{
    if (pushed_.Size() < kMaxPushedObjects)
        pushed_.Add(key);
}

bool AnswerWatch::IsPushed(std::uint32_t key) const { return pushed_.Size() != 0 && pushed_.Contains(key); }

std::optional<std::uint32_t> AnswerWatch::ProbeKey() const
{
    for (std::uint32_t sid = kFirstProbeSid; sid <= kLastProbeSid; ++sid)
        if (!IsPushed(sid << 16))
            return sid << 16;
    return std::nullopt;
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

std::optional<int> AnswerWatch::MsLeft(std::uint32_t now) const
{
    if (!anyOwed_.load(std::memory_order_acquire))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (owed_.empty())
        return std::nullopt;
    const std::int64_t waited = platform::TickDiff(now, start_);
    return static_cast<int>(std::clamp<std::int64_t>(limitMs_ - waited, 0, limitMs_));
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

std::optional<int> AnswerWatch::MsToProbe(std::uint32_t now) const
{
    if (!anyOwed_.load(std::memory_order_acquire))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (owed_.empty() || probesOwed_ > 0)
        return std::nullopt;
    const std::int64_t waited = platform::TickDiff(now, start_);
    return static_cast<int>(std::clamp<std::int64_t>(limitMs_ / 2 - waited, 0, limitMs_));
}

std::optional<std::uint32_t> AnswerWatch::ProbeDue(std::uint32_t now) const
{
    const std::optional<int> left = MsToProbe(now);
    if (!left || *left > 0)
        return std::nullopt;
    std::lock_guard guard(lock_);
    return ProbeKey();
}

} // namespace iocp
