#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>
#include <utility>

namespace iocp {

std::uint32_t AnswerWatch::ExpectLoadAfterWrite(std::uint32_t commandKey, std::uint32_t endKey)
{
    std::lock_guard guard(lock_);
    return loads_.ExpectCommand(commandKey, endKey);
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

bool AnswerWatch::ReadOwed(std::uint32_t key) const
{
    if (!anyOwed_.load(std::memory_order_acquire))
        return false;
    std::lock_guard guard(lock_);
    const auto owed = owedOf_.find(key);
    return owed != owedOf_.end() && owed->second.reads > 0;
}

void AnswerWatch::RequestsSent(const std::uint8_t* frame, std::uint32_t now)
{
    std::lock_guard guard(lock_);
    AspForEachPacket(frame, [&](const ASPPacket& packet) { Append(packet, now); });
    Publish();
}

// A load takes in what is sent from its command up to its end marker.
void AnswerWatch::Append(const ASPPacket& packet, std::uint32_t now)
{
    const std::uint32_t key = ObjectKey(packet.Id(), packet.Sid());
    const std::uint64_t request = position_ + owed_.size();
    Entry entry{key, now, Kind::Write, false, false, openLoad_, 0};
    if (packet.Kind() == AspKindRead) {
        entry.kind = OfObjectZero(key) ? Kind::ZeroRead : Kind::Read;
        entry.endsLoad = openLoad_ != 0 && key == openEnd_;
        if (entry.endsLoad)
            openLoad_ = 0;
    } else if (const std::uint32_t command = loads_.WriteLeaves(key, request)) {
        entry.kind = Kind::Command;
        entry.command = command;
        if (openLoad_ == 0) {
            entry.load = openLoad_ = command;
            openEnd_ = loads_.EndOf(command);
        }
    }
    owed_.push_back(entry);
    Count(entry, 1);
}

void AnswerWatch::Take(const ASPPacket& packet, std::uint32_t now)
{
    const std::uint32_t key = ObjectKey(packet.Id(), packet.Sid());
    const int kind = packet.Kind();
    const bool value = kind == AspKindData || kind == AspKindWrite;
    const bool error = kind == AspKindError || kind == AspKindError2;
    if (OfObjectZero(key) && (value || error || kind == AspKindAck))
        TakeZeroAnswer(key, now);
    else if (value)
        TakeValue(key, now);
    else if (error || kind == AspKindAck)
        TakeNamed(key, error, now);
}

// A value answers the first request that needs an answer when it reads its object, is a load's
// while that request is in a load, and is a push otherwise.
void AnswerWatch::TakeValue(std::uint32_t key, std::uint32_t now)
{
    const std::optional<std::size_t> head = Head();
    if (!head)
        return;
    const Entry& entry = owed_[*head];
    if (entry.load != 0) {
        Heard(now);
    } else if (entry.kind == Kind::Read && entry.key == key) {
        Answered(*head, now);
        Owed& owed = owedOf_[key];
        owed.valueMayFollow = owed.errorMayFollow = true;
    } else {
        OwnAnswerOfAReadTakenBefore(false, key, now);
    }
}

// After a value was taken for a read's answer, the next value of its object that answers nothing,
// or its next error that would pass a request that needs an answer, may be that read's own.
bool AnswerWatch::OwnAnswerOfAReadTakenBefore(bool error, std::uint32_t key, std::uint32_t now)
{
    const auto owed = owedOf_.find(key);
    if (owed == owedOf_.end() || !std::exchange(error ? owed->second.errorMayFollow : owed->second.valueMayFollow, false))
        return false;
    Heard(now);
    return true;
}

// An acknowledge names the oldest write or command owed of its object, an error the oldest request
// owed of it. Nobody pushes either: one that names nothing owed answers what was passed.
void AnswerWatch::TakeNamed(std::uint32_t key, bool error, std::uint32_t now)
{
    Heard(now);
    if (AnswerOfAPassedWrite(key, error))
        return;
    const std::optional<std::size_t> at =
        OldestOf(key, error, [&](const Entry& entry) { return error || entry.kind != Kind::Read; });
    if (!at) {
        loads_.LateAnswer(key, error);
        return;
    }
    // An error of a read that would pass a request that needs an answer may be the own answer of
    // a read of that object a value was taken for.
    if (owed_[*at].kind == Kind::Read) {
        const std::optional<std::size_t> head = Head();
        if (head && *head < *at && OwnAnswerOfAReadTakenBefore(true, key, now))
            return;
        owedOf_[key].errorMayFollow = false;
    }
    settled_ = std::max(settled_, position_ + *at);
    Answered(*at, now, error);
}

// A write an answer passed may still get its own acknowledge or error, which then must not name a
// later write of its object (and pass what lies between) while the peer has not moved beyond it.
bool AnswerWatch::AnswerOfAPassedWrite(std::uint32_t key, bool error)
{
    const auto owed = owedOf_.find(key);
    if (owed == owedOf_.end() || owed->second.passedWrites == 0)
        return false;
    if (owed->second.lastPassed <= settled_) {
        owed->second.passedWrites = 0;
        return false;
    }
    --owed->second.passedWrites;
    loads_.LateAnswer(key, error);
    return true;
}

// An answer of object 0 ends the load whose end marker it answers, or answers its own read; it
// counts only when nothing before the load or the read needs an answer.
void AnswerWatch::TakeZeroAnswer(std::uint32_t key, std::uint32_t now)
{
    const std::optional<std::size_t> at =
        OldestOf(key, true, [](const Entry& entry) { return entry.kind == Kind::ZeroRead; });
    if (!at)
        return;
    const std::optional<std::size_t> head = Head();
    Entry& entry = owed_[*at];
    if (head == at || (entry.endsLoad && owed_[*head].load == entry.load)) {
        settled_ = std::max(settled_, position_ + *at);
        Answered(*at, now);
        return;
    }
    Count(entry, -1);
    entry.done = true;
    lastAnswered_ = std::max(lastAnswered_, position_ + *at);
}

// The peer is through with the entry at `at`, and so with those before it.
void AnswerWatch::Answered(std::size_t at, std::uint32_t now, bool error)
{
    Heard(now);
    lastAnswered_ = std::max(lastAnswered_, position_ + at);
    for (std::size_t i = 0; i < at; ++i)
        Pop();
    const Entry& entry = owed_.front();
    if (entry.kind == Kind::Command)
        loads_.CommandAnswered(entry.command, error);
    else if (entry.kind == Kind::Write)
        loads_.WriteAnswered(position_, error);
    Count(entry, -1);
    owed_.front().done = true; // answered: passes nothing to the ledger
    Pop();
    while (!owed_.empty() && owed_.front().done)
        Pop();
}

// The front entry leaves the record; one not answered was passed.
void AnswerWatch::Pop()
{
    const Entry& entry = owed_.front();
    if (!entry.done) {
        if (entry.kind == Kind::Command)
            loads_.CommandPassed(entry.command);
        else if (entry.kind == Kind::Write)
            loads_.WritePassed(position_, entry.key);
        if (entry.kind == Kind::Write || entry.kind == Kind::Command) {
            Owed& owed = owedOf_[entry.key];
            ++owed.passedWrites;
            owed.lastPassed = position_;
        }
        Count(entry, -1);
    }
    owed_.pop_front();
    ++position_;
}

std::optional<std::size_t> AnswerWatch::Head() const
{
    headFrom_ = std::max(headFrom_, position_);
    while (headFrom_ < position_ + owed_.size()) {
        const Entry& entry = owed_[headFrom_ - position_];
        if (!entry.done && entry.kind != Kind::Write)
            return headFrom_ - position_;
        ++headFrom_;
    }
    return std::nullopt;
}

template <typename Match>
std::optional<std::size_t> AnswerWatch::OldestOf(std::uint32_t key, bool reads, Match&& match) const
{
    const auto owed = owedOf_.find(key);
    if (owed == owedOf_.end() || owed->second.entries - (reads ? 0 : owed->second.reads) == 0)
        return std::nullopt;
    for (std::size_t at = 0; at < owed_.size(); ++at)
        if (const Entry& entry = owed_[at]; !entry.done && entry.key == key && match(entry))
            return at;
    return std::nullopt;
}

void AnswerWatch::Count(const Entry& entry, int by)
{
    Owed& owed = owedOf_[entry.key];
    owed.entries += by;
    owed.reads += entry.kind == Kind::Read ? by : 0;
}

void AnswerWatch::Heard(std::uint32_t now)
{
    lastAnswerAt_ = now;
    ++heard_;
}

void AnswerWatch::Publish()
{
    heardSeen_.store(heard_, std::memory_order_relaxed);
    positionSeen_.store(position_);
    nextSeen_.store(position_ + owed_.size());
    answeredSeen_.store(lastAnswered_);
    anyOwed_.store(!owed_.empty(), std::memory_order_release);
    needsAnswer_.store(Head().has_value(), std::memory_order_release);
}

std::optional<int> AnswerWatch::MsLeft(std::uint32_t now) const
{
    if (!NeedsAnswer())
        return std::nullopt;
    std::lock_guard guard(lock_);
    const std::optional<std::size_t> head = Head();
    if (!head)
        return std::nullopt;
    const std::uint32_t left = owed_[*head].left;
    const std::uint32_t since =
        lastAnswerAt_ && platform::TickDiff(*lastAnswerAt_, left) > 0 ? *lastAnswerAt_ : left;
    return static_cast<int>(std::clamp<std::int64_t>(boundMs_ - platform::TickDiff(now, since), 0, boundMs_));
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
