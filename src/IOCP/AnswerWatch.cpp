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

AnswerWatch::AnswerWatch(int limitMs) : limitMs_(limitMs), pushed_(limitMs) {}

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

bool AnswerWatch::Pushes(std::uint32_t key, std::uint32_t now) const
{
    std::lock_guard guard(lock_);
    return pushed_.Contains(key, now);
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
    // The peer owed nothing: it turns to this request when it gets it.
    if (owed_.empty())
        start_ = now;
    owed_.push_back({key, now, frame, kind, State::Owed, false});
}

void AnswerWatch::Take(const ASPPacket& packet, std::uint32_t now)
{
    const std::uint32_t key = KeyOf(packet);
    const int kind = packet.Kind();
    const bool value = kind == AspKindData || kind == AspKindWrite;
    const bool error = kind == AspKindError || kind == AspKindError2;
    if (owed_.empty() && !value)
        return;
    if (owed_.empty())
        TakePush(key, now);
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

// A value answers the first read owed of its object when only writes, reads answered ahead or reads
// a value may have answered (which cannot be told from a push) lie before it, the peer did not push the
// object within the bound, and no write lies before it if the peer pushed it before. While a load
// command is the first owed, a value is the load's, but passes nothing before the command was
// answered. Any other value is pushed.
void AnswerWatch::TakeValue(std::uint32_t key, std::uint32_t now)
{
    const std::optional<std::size_t> at = Find([&](const Entry& entry) {
        return entry.state != State::AnsweredAhead && entry.kind != Kind::Write
               && (entry.key == key || !MayBeAnswered(entry));
    });
    if (at && IsLoading(owed_[*at]) && load_.values.Contains(key) && !pushed_.Contains(key, now)) {
        // The load brought this object before: a value of it that a read after the load asks for
        // is that read's answer, and the load is over.
        if (const std::optional<std::size_t> read = ReadAfterLoad(*at, key)) {
            Answered(*read, now);
            return;
        }
    }
    const Entry* entry = at ? &owed_[*at] : nullptr;
    if (entry && entry->kind == Kind::LoadAll && (entry->state != State::Owed || !WriteBefore(*at))) {
        TakeLoadValue(*at, key, now);
    } else if (entry && entry->kind == Kind::Read && entry->key == key) {
        // Perhaps a push, perhaps the read's answer: it answers the read only when the object was
        // not pushed within the bound. The first such value marks nothing, so that answers to
        // reads of an object renew no push of it; one after it is a push.
        const bool pushedBefore = pushed_.Known(key);
        if (!pushed_.Contains(key, now) && (!pushedBefore || !WriteBefore(*at))) {
            Answered(*at, now, false, !pushedBefore); // perhaps a push: it tells no pace
            valueAnswer_ = ValueAnswer{key, now};
        } else if (owed_[*at].valueMet) {
            TakePush(key, now);
        } else {
            // Its answer, perhaps: the peer may have turned to what follows it only now, up to a
            // read's time after it turned to the read.
            owed_[*at].valueMet = true;
            start_ = Later(start_, Earlier(now, start_ + ReadCreditMs()));
        }
    } else {
        TakePush(key, now);
    }
}

// The first read of key after the load at `at`, when only writes, reads answered ahead and reads a
// value may have answered lie between.
std::optional<std::size_t> AnswerWatch::ReadAfterLoad(std::size_t at, std::uint32_t key) const
{
    for (std::size_t i = at + 1; i < std::min(owed_.size(), kSearchWindow); ++i) {
        const Entry& entry = owed_[i];
        if (entry.kind == Kind::Read && entry.key == key)
            return i;
        if (entry.kind != Kind::Write && entry.state != State::AnsweredAhead && !MayBeAnswered(entry))
            return std::nullopt;
    }
    return std::nullopt;
}

// A read whose answer cannot be told from a push: a value of its object the peer pushes came while
// it was first owed, and may have been its answer. A read of a pushed object that no value met is
// still owed: the peer answers in order, so its answer comes while it is the first owed.
bool AnswerWatch::MayBeAnswered(const Entry& entry)
{
    return entry.kind == Kind::Read && entry.valueMet;
}

// Whether a request that needs an answer lies before entry at: not a write, not answered ahead,
// not a read whose answer may have come unseen.
bool AnswerWatch::Unpassed(std::size_t at) const
{
    for (std::size_t i = 0; i < at; ++i)
        if (owed_[i].kind != Kind::Write && owed_[i].state != State::AnsweredAhead && !MayBeAnswered(owed_[i]))
            return true;
    return false;
}

// The longest a read may take: twice its pace, the bound until a read told the pace.
std::uint32_t AnswerWatch::ReadCreditMs() const
{
    return static_cast<std::uint32_t>(readPace_.Ms() ? PaceMsOf(Kind::Read) : limitMs_);
}

bool AnswerWatch::WriteBefore(std::size_t at) const
{
    for (std::size_t i = 0; i < at; ++i)
        if (owed_[i].kind == Kind::Write)
            return true;
    return false;
}

// A load's values come before or after its command's acknowledge: each object it has not brought
// yet is its progress; one it brought before may be a push, or its value that a push stood for.
void AnswerWatch::TakeLoadValue(std::size_t at, std::uint32_t key, std::uint32_t now)
{
    Entry& entry = owed_[at];
    if (entry.state == State::Owed) {
        entry.state = State::Loading;
        load_ = {};
    }
    const bool fresh = load_.values.Size() < kMaxLoadValues ? load_.values.Add(key) : !load_.values.Contains(key);
    if (!fresh) {
        load_.again.Add(key);
        return;
    }
    // The time since the load's value before tells its pace when nothing came again between; a
    // push of an object the load had not brought splits a gap, so the longest is its pace.
    if (lastWasLoadValue_ && load_.again.Size() == 0)
        load_.paceMs = std::max<std::int64_t>(load_.paceMs.value_or(0), platform::TickDiff(now, *lastAnswerAt_));
    load_.again.Clear();
    // Before the command's acknowledge the values may be pushes: they tell no pace, and a read they
    // pass that a value may have answered may still get its own answer.
    const bool acknowledged = entry.state == State::Acknowledged;
    std::optional<ValueAnswer> metRead = acknowledged ? std::nullopt : valueAnswer_;
    for (std::size_t i = 0; i < at && !acknowledged; ++i)
        if (owed_[i].kind == Kind::Read && owed_[i].valueMet)
            metRead = ValueAnswer{owed_[i].key, now};
    Answered(at, now, true, acknowledged);
    valueAnswer_ = metRead;
}

// A push moves nothing. It may be the answer of the read a push of its object was taken for: the
// request after that read may have been turned to only now, up to twice a read's pace later.
void AnswerWatch::TakePush(std::uint32_t key, std::uint32_t now)
{
    // Perhaps the own answer of the read a value was taken for: what follows may have been turned
    // to only now (up to a read's time later), and the next answer tells no gap back to back.
    if (valueAnswer_ && valueAnswer_->key == key && !owed_.empty()) {
        start_ = Later(start_, Earlier(now, valueAnswer_->at + ReadCreditMs()));
        lastAnswerFrame_ = 0;
    }
    if (!LoadReached())
        pushed_.Note(key, now);
}

// An acknowledge names the first write owed of its object, an error the first request owed of it;
// an acknowledged load command makes the peer owe the load's values.
void AnswerWatch::TakeNamed(std::uint32_t key, bool error, std::uint32_t now)
{
    const std::optional<std::size_t> at = Find([&](const Entry& entry) {
        if (entry.key != key || entry.state == State::AnsweredAhead)
            return false;
        if (error)
            return true;
        return entry.kind == Kind::Write ? entry.state == State::Owed
                                         : entry.kind == Kind::LoadAll && entry.state != State::Acknowledged;
    });
    // An error of the object whose read a value was taken for, that no request owed before its
    // next read lets through: that read's own answer, the value a push. It answers nothing on.
    if (error && valueAnswer_ && valueAnswer_->key == key && (!at || Unpassed(*at))) {
        if (!owed_.empty())
            start_ = Later(start_, Earlier(now, valueAnswer_->at + ReadCreditMs()));
        lastAnswerAt_ = now; // the read's answer came now, in its frame
        valueAnswer_.reset();
        return;
    }
    // An error of a load command the record passed without its answer, that no command owed at the
    // position takes, refuses that load.
    const bool commandBehind = at && owed_[*at].kind == Kind::LoadAll && Unpassed(*at);
    if (error && (!at || commandBehind) && loads_.LateError(key))
        return;
    if (!at)
        return;
    Entry& entry = owed_[*at];
    const std::uint64_t request = position_ + *at;
    if (entry.kind == Kind::Write && error)
        loads_.WriteRefused(request);
    const bool loadGoesOn = entry.kind == Kind::LoadAll && !error;
    // After values that may have been pushes, an answer to the command tells no pace.
    const bool tellsPace = entry.state == State::Owed;
    if (entry.kind == Kind::LoadAll)
        loads_.CommandAnswered(request, error);
    if (loadGoesOn && entry.state == State::Owed)
        load_ = {};
    if (loadGoesOn)
        entry.state = State::Acknowledged;
    Answered(*at, now, loadGoesOn, tellsPace);
}

// The answers naming object 0 are those a hung peer's network side may still send: one answers
// the oldest such read of its object, and proves only when that read is at the position (the
// load's end marker: behind the load under way), reads a value may have answered aside.
void AnswerWatch::TakeNetworkAnswer(std::uint32_t key, std::uint32_t now)
{
    const std::optional<std::size_t> at = Find([&](const Entry& entry) {
        return entry.key == key && entry.kind == Kind::NetworkRead && entry.state == State::Owed;
    });
    if (!at)
        return;
    const bool behindLoad = key != 0 && IsLoading(owed_.front());
    if (FirstToAnswer(behindLoad ? 1 : 0) == *at) {
        Answered(*at, now);
        return;
    }
    owed_[*at].state = State::AnsweredAhead;
    NoteAnswered(position_ + *at);
}

// A read a value of its object met may have been answered by it.
std::size_t AnswerWatch::FirstToAnswer(std::size_t from) const
{
    while (from < owed_.size() && (owed_[from].state == State::AnsweredAhead || MayBeAnswered(owed_[from])))
        ++from;
    return from;
}

std::size_t AnswerWatch::FirstNotAhead(std::size_t from) const
{
    while (from < owed_.size() && owed_[from].state == State::AnsweredAhead)
        ++from;
    return from;
}

void AnswerWatch::Answered(std::size_t at, std::uint32_t now, bool continues, bool tellsPace)
{
    // Those before it were passed unanswered: the peer turned to each when it left, or when it was
    // through with the one before, but not after now.
    std::uint32_t start = start_;
    for (std::size_t i = 1; i <= at; ++i)
        start = Earlier(Later(owed_[i].left, start), now);
    // Its answer took the time since the answer before it, or since it left if that came earlier.
    valueAnswer_.reset();
    const Entry& entry = owed_[at];
    const std::int64_t took =
        std::max(platform::TickDiff(now, lastAnswerAt_ ? Later(*lastAnswerAt_, entry.left) : entry.left), 0);
    const bool loadValue = continues;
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
    const std::int64_t work = tellsPace ? WorkOf(at, now, took, backToBack, loadValue) : took;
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
    if (owed_.front().kind == Kind::LoadAll)
        loads_.CommandPassed(position_);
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

// A load's value of an object it brought before cannot be seen: each such object since the load's last
// new value waits the load's pace or a read's, whichever is longer (the load's, until a read told
// one; the bound, until either did).
std::int64_t AnswerWatch::UnseenMs(std::uint32_t now) const
{
    if (!LoadingAtHead())
        return UnseenReadsMs(now);
    // Pushes of objects the load had not brought split its gaps: a read's pace holds beside it.
    const std::int64_t pace = readPace_.Ms() ? std::max(load_.paceMs.value_or(0), *readPace_.Ms())
                                             : load_.paceMs.value_or(limitMs_);
    return static_cast<std::int64_t>(load_.again.Size()) * pace;
}

// A read of an object the peer pushes within the bound is answered by a value nobody can tell from
// a push: each such read from the head on waits a read's pace more (the bound, until a read told it).
std::int64_t AnswerWatch::UnseenReadsMs(std::uint32_t now) const
{
    std::int64_t reads = 0;
    for (std::size_t i = 0; i < std::min(owed_.size(), kSearchWindow); ++i) {
        const Entry& entry = owed_[i];
        if (entry.kind == Kind::Write || entry.state == State::AnsweredAhead)
            continue;
        if (pushed_.Contains(entry.key, now) && entry.kind == Kind::Read)
            ++reads;
        else if (!MayBeAnswered(entry))
            break;
    }
    return reads == 0 ? 0 : reads * (readPace_.Ms() ? PaceMsOf(Kind::Read) : limitMs_);
}

std::optional<std::size_t> AnswerWatch::Head() const
{
    return Find([](const Entry& entry) { return entry.kind != Kind::Write && entry.state != State::AnsweredAhead; });
}

bool AnswerWatch::LoadingAtHead() const
{
    const std::optional<std::size_t> head = Head();
    return head && IsLoading(owed_[*head]);
}

// The peer may have reached a load command: only writes, reads answered ahead and reads a value
// may have answered lie before it. Before that no value can be the load's.
bool AnswerWatch::LoadReached() const
{
    const std::optional<std::size_t> at = Find([&](const Entry& entry) {
        return entry.kind != Kind::Write && entry.state != State::AnsweredAhead
               && !MayBeAnswered(entry);
    });
    return at && owed_[*at].kind == Kind::LoadAll;
}

std::optional<int> AnswerWatch::MsLeft(std::uint32_t now) const
{
    if (!anyOwed_.load(std::memory_order_acquire))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (owed_.empty())
        return std::nullopt;
    const std::int64_t bound = limitMs_ + UnseenMs(now);
    return static_cast<int>(std::clamp<std::int64_t>(bound - platform::TickDiff(now, start_), 0, bound));
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
