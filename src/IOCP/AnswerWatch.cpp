#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>
#include <limits>

namespace iocp {

namespace {

// How much slower a peer may have grown since its answers last told its pace.
constexpr std::int64_t kPaceGrowth = 2;

std::uint32_t Later(std::uint32_t a, std::uint32_t b) { return platform::TickDiff(a, b) >= 0 ? a : b; }
std::uint32_t Earlier(std::uint32_t a, std::uint32_t b) { return platform::TickDiff(a, b) <= 0 ? a : b; }
bool OfObjectZero(std::uint32_t key) { return (key & 0xFFFF) == 0; }

} // namespace

AnswerWatch::AnswerWatch(int limitMs)
    : limitMs_(limitMs)
    , position_(1)
    , positionSeen_(1)
    , nextSeen_(1)
{
}

std::uint32_t AnswerWatch::ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid)
{
    std::lock_guard guard(lock_);
    return AddLoad({0, 0, static_cast<std::uint32_t>(id) | static_cast<std::uint32_t>(sid) << 16, LoadOutcome::Pending})
        ->number;
}

std::uint32_t AnswerWatch::ExpectWritesAnswered(std::uint64_t first)
{
    std::lock_guard guard(lock_);
    return AddLoad({0, first, 0, LoadOutcome::Pending, true, std::numeric_limits<std::uint64_t>::max()})->number;
}

AnswerWatch::Load* AnswerWatch::AddLoad(const Load& load)
{
    loads_.push_back(load);
    loads_.back().number = ++loadsExpected_;
    if (loads_.size() > kLoadsKept)
        loads_.pop_front();
    return &loads_.back();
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

std::optional<std::uint32_t> AnswerWatch::WitnessAfterFrame(const std::uint8_t* packets, std::size_t lastAt) const
{
    const ASPPacket lastPacket(packets + lastAt);
    const std::uint32_t last = KeyOf(lastPacket);
    if (lastPacket.Kind() != AspKindRead || OfObjectZero(last))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (!IsPushed(last))
        return std::nullopt;
    // The newest object read that the peer never pushed, in this frame or before: the peer
    // answers it with its value or an error, and pushes neither.
    const auto witness = [&](std::uint32_t key) { return !OfObjectZero(key) && key != last && !IsPushed(key); };
    std::optional<std::uint32_t> found;
    for (std::size_t at = 0; at < lastAt; at += ASPPacket(packets + at).Size())
        if (const ASPPacket packet(packets + at); packet.Kind() == AspKindRead && witness(KeyOf(packet)))
            found = KeyOf(packet);
    const std::size_t noted = std::min(witnessesNoted_, kWitnesses);
    for (std::size_t i = 1; i <= noted && !found; ++i)
        if (const std::uint32_t key = witnesses_[(witnessesNoted_ - i) % kWitnesses]; witness(key))
            found = key;
    return found;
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
        kind = OfObjectZero(key) ? Kind::NetworkRead : Kind::Read;
        if (kind == Kind::Read)
            NoteWitness(key);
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
        start_ = now;
    owed_.push_back({key, now, frame, kind, State::Owed});
}

void AnswerWatch::Take(const ASPPacket& packet, std::uint32_t now)
{
    const std::uint32_t key = KeyOf(packet);
    const int kind = packet.Kind();
    const bool value = kind == AspKindData || kind == AspKindWrite;
    if (owed_.empty()) {
        if (value)
            NotePushed(key);
        return;
    }
    if (OfObjectZero(key) && (value || kind == AspKindError || kind == AspKindError2))
        TakeNetworkAnswer(key, now);
    else if (value)
        TakeValue(key, now);
    else if (kind == AspKindAck)
        TakeAcknowledge(key, now);
    else if (kind == AspKindError || kind == AspKindError2)
        TakeError(key, now);
}

// A value answers the first read owed of its object, when the peer never pushed that object and
// only writes, reads of pushed objects (answered unseen, perhaps) or reads answered ahead lie
// before it; a value the load at the position has not brought yet is the load's.
void AnswerWatch::TakeValue(std::uint32_t key, std::uint32_t now)
{
    if (IsPushed(key)) {
        if (LoadingAtHead() && !loadValues_.Contains(key))
            loadPushes_.Add(key); // perhaps the load's value of it
        return;
    }
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        const Entry& entry = owed_[i];
        if (entry.state == State::AnsweredAhead || entry.kind == Kind::Write)
            continue;
        if (entry.state == State::Loading) {
            if (loadValues_.Contains(key))
                continue; // sent again: the answer of a read behind the load, or a push
            if (loadValues_.Size() < kMaxLoadValues)
                loadValues_.Add(key);
            // The time since the load's value before tells its pace when nothing pushed came between.
            if (lastWasLoadValue_ && lastAnswerAt_ && loadPushes_.Size() == 0)
                loadPaceMs_ = std::min<std::int64_t>(loadPaceMs_.value_or(limitMs_),
                                                     std::max(platform::TickDiff(now, *lastAnswerAt_), 0));
            loadPushes_.Clear();
            Answered(i, now, true);
            return;
        }
        if (entry.kind == Kind::Read && entry.key == key) {
            Answered(i, now);
            return;
        }
        if (entry.kind != Kind::Read || !IsPushed(entry.key))
            break;
    }
    // Owed further on, it may be that read's answer, behind something the peer swallowed.
    if (!ReadOwed(key))
        NotePushed(key);
}

// Nobody pushes acknowledges: one naming a write further on shows the peer passed what lay before.
void AnswerWatch::TakeAcknowledge(std::uint32_t key, std::uint32_t now)
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        Entry& entry = owed_[i];
        if (entry.key != key || entry.state != State::Owed || (entry.kind != Kind::Write && entry.kind != Kind::LoadAll))
            continue;
        if (entry.kind == Kind::Write) {
            Answered(i, now);
            return;
        }
        // From now on the peer owes the load's values.
        entry.state = State::Loading;
        loadValues_.Clear();
        loadPushes_.Clear();
        loadPaceMs_.reset();
        if (Load* record = LoadAt(position_ + i))
            record->outcome = LoadOutcome::Answered;
        Answered(i, now, true);
        return;
    }
}

// Nobody pushes errors either: an error names the first request owed of its object.
void AnswerWatch::TakeError(std::uint32_t key, std::uint32_t now)
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        const Entry& entry = owed_[i];
        if (entry.key != key || entry.state == State::AnsweredAhead)
            continue;
        if (entry.kind == Kind::LoadAll)
            if (Load* record = LoadAt(position_ + i))
                record->outcome = LoadOutcome::Refused;
        if (entry.kind == Kind::Write)
            NoteWrite(position_ + i, &Load::refused);
        Answered(i, now);
        return;
    }
}

// The answers naming object 0 are those a hung peer's network side may still send: one answers
// the oldest such read of its object, and proves only when that read is at the position (writes
// before it may have been swallowed by a hung peer).
void AnswerWatch::TakeNetworkAnswer(std::uint32_t key, std::uint32_t now)
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        Entry& entry = owed_[i];
        if (entry.key != key || entry.kind != Kind::NetworkRead || entry.state != State::Owed)
            continue;
        // The load's end marker follows the load: its answer ends a load under way.
        const bool behindLoad = key != 0 && owed_.front().state == State::Loading;
        if (FirstNotAhead(behindLoad ? 1 : 0) == i) {
            Answered(i, now);
        } else {
            entry.state = State::AnsweredAhead;
            NoteAnswered(position_ + i);
        }
        return;
    }
}

std::size_t AnswerWatch::FirstNotAhead(std::size_t from) const
{
    while (from < owed_.size() && owed_[from].state == State::AnsweredAhead)
        ++from;
    return from;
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
    // through with the one before, but not after now.
    std::uint32_t start = start_;
    for (std::size_t i = 1; i <= at; ++i)
        start = Earlier(Later(owed_[i].left, start), now);
    // Its answer took the time since the answer before it, or since it left if that came earlier.
    const Entry& entry = owed_[at];
    const std::uint32_t from = lastAnswerAt_ ? Later(*lastAnswerAt_, entry.left) : entry.left;
    const std::int64_t took = std::max(platform::TickDiff(now, from), 0);
    // Answers to one frame's requests, or a load's values, come back to back: their time is the
    // peer's work, and tells its pace for that kind of request (a load's values may be mixed with
    // pushes of new objects, and tell none). Another answer is work up to twice the pace of each
    // request it dealt with; the rest is the path's delay, which a growing delay shows in.
    const bool loadValue = continues && entry.state == State::Loading;
    const bool backToBack = lastAnswerAt_ && entry.frame == lastAnswerFrame_;
    const std::int64_t dealtWith = static_cast<std::int64_t>(at + 1);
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
    Pace& pace = PaceOf(entry.kind);
    std::int64_t work = took;
    if (backToBack) {
        workPace_.Note(took / dealtWith);
        if (!loadValue && !lastWasLoadValue_)
            pace.Note(took / dealtWith);
    } else if (!pace.Ms()) {
        pace.Note(took / dealtWith);
    } else {
        work = std::min(took, Allowance(at));
    }
    lastAnswerAt_ = now;
    lastAnswerFrame_ = entry.frame;
    lastWasLoadValue_ = loadValue;
    NoteAnswered(position_ + at);
    // The peer is through with it that much after it turned to it; the rest is the path's.
    std::uint32_t through = start + static_cast<std::uint32_t>(work);
    lagMs_ = std::max(platform::TickDiff(now, through), 0);
    if (continues) {
        for (std::size_t i = 0; i < at; ++i)
            Pop();
        start_ = Earlier(through, now);
        return;
    }
    for (std::size_t i = 0; i <= at; ++i)
        Pop();
    while (!owed_.empty() && owed_.front().state == State::AnsweredAhead) {
        through = Earlier(Later(owed_.front().left, through), now);
        Pop();
    }
    if (!owed_.empty())
        start_ = Earlier(Later(owed_.front().left, through), now);
}

std::int64_t AnswerWatch::Allowance(std::size_t at) const
{
    std::int64_t allowance = 0;
    for (std::size_t i = 0; i <= at; ++i)
        allowance += PaceMsOf(owed_[i].kind);
    return allowance;
}

// A keep-alive is a read, and queues behind the peer's slowest work.
std::int64_t AnswerWatch::PaceMsOf(Kind kind) const
{
    const std::int64_t pace = kPaceGrowth * PaceOf(kind).Ms().value_or(0);
    if (kind == Kind::NetworkRead)
        return std::max(pace, kPaceGrowth * readPace_.Ms().value_or(0));
    // A write's own time holds while the path shows no delay beside it.
    const bool ownHolds = kind != Kind::Read && writeOwnMs_ && 2 * lagMs_ < *writeOwnMs_;
    return ownHolds ? std::max(pace, *writeOwnMs_) : pace;
}

void AnswerWatch::NoteAnswered(std::uint64_t request)
{
    if (request > answeredSeen_.load(std::memory_order_relaxed))
        answeredSeen_.store(request);
}

// Answers may reach the program a few at once, however the peer sent them: the pace is the longest
// of the last gaps.
void AnswerWatch::Pace::Note(std::int64_t gapMs)
{
    gaps_[noted_++ % gaps_.size()] = gapMs;
    ms_ = *std::max_element(gaps_.begin(), gaps_.begin() + static_cast<std::ptrdiff_t>(std::min(noted_, gaps_.size())));
}

void AnswerWatch::Pop()
{
    const Entry& entry = owed_.front();
    if (entry.kind == Kind::LoadAll)
        if (Load* record = LoadAt(position_); record && record->outcome == LoadOutcome::Pending)
            record->outcome = LoadOutcome::Answered; // passed without an error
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

void AnswerWatch::NoteWitness(std::uint32_t key)
{
    if (witnessesNoted_ > 0 && witnesses_[(witnessesNoted_ - 1) % kWitnesses] == key)
        return;
    witnesses_[witnessesNoted_++ % kWitnesses] = key;
}

std::size_t AnswerWatch::UnseenReadsAhead() const
{
    std::size_t unseen = 0;
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        const Entry& entry = owed_[i];
        if (entry.kind == Kind::Read && IsPushed(entry.key))
            ++unseen;
        else if (entry.state != State::AnsweredAhead)
            return entry.kind == Kind::NetworkRead ? 0 : unseen; // what follows them tells
    }
    return 0;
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
    // Until the peer's answers tell its read pace, the bound once more.
    const std::size_t reads = UnseenReadsAhead();
    std::int64_t unseen =
        readPace_.Ms() ? static_cast<std::int64_t>(reads) * *readPace_.Ms() : (reads > 0 ? limitMs_ : 0);
    // A load's value of an object the peer pushes cannot be told from its push: a value's pace
    // more for each such object since the load's last value.
    if (LoadingAtHead() && loadPushes_.Size() > 0)
        unseen += static_cast<std::int64_t>(loadPushes_.Size()) * loadPaceMs_.value_or(readPace_.Ms().value_or(limitMs_));
    const std::int64_t waited = platform::TickDiff(now, start_);
    return static_cast<int>(std::clamp<std::int64_t>(limitMs_ + unseen - waited, 0, limitMs_ + unseen));
}

bool AnswerWatch::LoadingAtHead() const
{
    const std::optional<std::size_t> head = FirstOwed();
    return head && owed_[*head].state == State::Loading;
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
