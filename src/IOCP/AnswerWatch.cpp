#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>

namespace iocp {

namespace {

constexpr std::uint32_t kKeepAliveKey = 0;

} // namespace

AnswerWatch::AnswerWatch(int limitMs)
    : limitMs_(limitMs)
    , position_(1)
    , positionSeen_(1)
    , nextSeen_(1)
{
}

void AnswerWatch::ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid,
                                       std::shared_ptr<const LoadDescription> load)
{
    if (!load)
        return;
    std::lock_guard guard(lock_);
    expected_.push_back({static_cast<std::uint32_t>(id) | static_cast<std::uint32_t>(sid) << 16, std::move(load)});
}

void AnswerWatch::RequestsSent(const std::uint8_t* frame, std::uint32_t now)
{
    std::unique_lock<std::mutex> guard;
    AspForEachPacket(frame, [&](const ASPPacket& packet) {
        if (!guard.owns_lock())
            guard = std::unique_lock(lock_);
        Append(packet, now);
    });
    if (guard.owns_lock())
        PublishSent();
}

void AnswerWatch::Append(const ASPPacket& packet, std::uint32_t now)
{
    const std::uint64_t request = position_ + owed_.size();
    const std::uint32_t key = KeyOf(packet);
    Kind kind = Kind::Write;
    if (packet.Kind() == AspKindRead)
        kind = key == kKeepAliveKey ? Kind::KeepAlive : Kind::Read;
    else if (!expected_.empty() && expected_.front().writeKey == key) {
        kind = Kind::LoadAll;
        loads_.push_back({request, std::move(expected_.front().description)});
        expected_.pop_front();
    }
    // The peer was proven to owe nothing: it reaches this request when it gets it.
    if (owed_.empty() && provenIdle_)
        reachedAt_ = now;
    owed_.push_back({key, kind, State::Owed});
    if (kind == Kind::Read || kind == Kind::LoadAll)
        mustAnswer_.push_back(request);
    else if (kind == Kind::KeepAlive)
        keepAlives_.push_back(request);
}

void AnswerWatch::TakeAnswer(std::uint32_t key, bool writesOnly, std::uint32_t now)
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        const Entry& entry = owed_[i];
        const bool write = entry.kind == Kind::Write || entry.kind == Kind::LoadAll;
        if (entry.key != key || entry.state != State::Owed || (writesOnly && !write) || entry.kind == Kind::KeepAlive)
            continue;
        if (entry.kind == Kind::LoadAll && writesOnly) {
            // The load-all is acknowledged: from now on the peer owes its values.
            MoveTo(position_ + i, now);
            BeginLoad(now);
        } else {
            MoveTo(position_ + i + 1, now);
        }
        return;
    }
}

void AnswerWatch::TakeKeepAliveError(std::uint32_t now)
{
    if (keepAlives_.empty())
        return;
    const std::uint64_t keepAlive = keepAlives_.front();
    if (keepAlive == position_) {
        MoveTo(keepAlive + 1, now, !paidUnproven_);
        return;
    }
    if (mustAnswer_.empty() || mustAnswer_.front() > keepAlive) {
        MoveTo(keepAlive + 1, now, false);
        return;
    }
    owed_[keepAlive - position_].state = State::AnsweredAhead;
    keepAlives_.pop_front();
}

void AnswerWatch::BeginLoad(std::uint32_t now)
{
    Entry& front = Front();
    front.state = State::Loading;
    arrived_.Clear();
    loadValues_ = 0;
    if (loads_.front().description->Count() == 0)
        MoveTo(position_ + 1, now);
}

void AnswerWatch::TakeLoadValue(std::uint32_t key, std::uint32_t now)
{
    const LoadDescription& description = *loads_.front().description;
    if (!description.Describes(key) || pushed_.Contains(key))
        return;
    if (!arrived_.Add(key)) {
        // Sent again: pushed, as any later value of it.
        NotePushed(key);
        return;
    }
    reachedAt_ = now;
    if (++loadValues_ == description.Count())
        MoveTo(position_ + 1, now);
}

void AnswerWatch::MoveTo(std::uint64_t request, std::uint32_t now, bool proven)
{
    while (!owed_.empty() && (position_ < request || Front().state == State::AnsweredAhead)) {
        owed_.pop_front();
        ++position_;
    }
    while (!mustAnswer_.empty() && mustAnswer_.front() < position_)
        mustAnswer_.pop_front();
    while (!keepAlives_.empty() && keepAlives_.front() < position_)
        keepAlives_.pop_front();
    while (!loads_.empty() && loads_.front().request < position_)
        loads_.pop_front();
    if (proven)
        reachedAt_ = now;
    provenIdle_ = proven && owed_.empty();
    paidUnproven_ = !proven;
}

bool AnswerWatch::ReadOwed(std::uint32_t key) const
{
    const std::size_t window = std::min(owed_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i)
        if (owed_[i].kind == Kind::Read && owed_[i].key == key && owed_[i].state == State::Owed)
            return true;
    return false;
}

void AnswerWatch::NotePushed(std::uint32_t key)
{
    if (pushed_.Size() < kMaxPushedObjects)
        pushed_.Add(key);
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
    const std::int32_t waited = platform::TickDiff(now, reachedAt_);
    return std::max(limitMs_ - std::max(waited, 0), 0);
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
