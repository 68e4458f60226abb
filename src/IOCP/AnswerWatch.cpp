#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>
#include <iterator>

namespace iocp {

namespace {

// The later of two ticks.
std::uint32_t Later(std::uint32_t a, std::uint32_t b)
{
    return platform::TickDiff(a, b) >= 0 ? a : b;
}

} // namespace

void AnswerWatch::ExpectValuesAfterWrite(std::uint16_t id, std::uint16_t sid, int values)
{
    if (values <= 0)
        return;
    std::lock_guard guard(lock_);
    expected_.push_back({id, sid, values});
    anyExpected_.store(true, std::memory_order_release);
}

void AnswerWatch::ReadsSent(const std::uint8_t* frame, std::uint32_t now)
{
    const bool expecting = anyExpected_.load(std::memory_order_acquire);
    std::unique_lock<std::mutex> guard;
    AspForEachPacket(frame, [&](const ASPPacket& packet) {
        const int kind = packet.Kind();
        if (kind != AspKindRead && !(expecting && kind == AspKindWrite))
            return;
        if (!guard.owns_lock())
            guard = std::unique_lock(lock_);
        NoteSent(packet, now);
    });
    if (guard.owns_lock())
        anyWaiting_.store(!waiting_.empty(), std::memory_order_release);
}

void AnswerWatch::NoteSent(const ASPPacket& packet, std::uint32_t now)
{
    if (packet.Kind() == AspKindRead) {
        const std::uint32_t since = ReplaceCopy(packet.Id(), packet.Sid(), now);
        waiting_.push_back({nextOrder_++, since, packet.Id(), packet.Sid()});
        return;
    }
    if (expected_.empty() || expected_.front().id != packet.Id() || expected_.front().sid != packet.Sid())
        return;
    waiting_.push_back({nextOrder_++, now, packet.Id(), packet.Sid(), expected_.front().values});
    ++loadsWaiting_;
    expected_.pop_front();
    anyExpected_.store(!expected_.empty(), std::memory_order_release);
}

// Each keep-alive waits on its own: the peer answers every one of them or none, in order.
std::uint32_t AnswerWatch::ReplaceCopy(std::uint16_t id, std::uint16_t sid, std::uint32_t now)
{
    if (IsKeepAlive(id, sid))
        return now;
    std::size_t looked = 0;
    for (auto copy = waiting_.rbegin(); copy != waiting_.rend() && looked < kSearchWindow; ++copy, ++looked) {
        if (copy->order < passedBefore_)
            break;
        if (copy->IsRead(id, sid)) {
            const std::uint32_t since = copy->since;
            waiting_.erase(std::next(copy).base());
            return since;
        }
    }
    return now;
}

std::deque<AnswerWatch::Waiting>::iterator AnswerWatch::FirstNotPassed()
{
    return std::find_if(waiting_.begin(), waiting_.end(),
                        [this](const Waiting& waiting) { return waiting.order >= passedBefore_; });
}

std::deque<AnswerWatch::Waiting>::iterator AnswerWatch::FindRead(std::deque<Waiting>::iterator first,
                                                                 std::deque<Waiting>::iterator last,
                                                                 std::uint16_t id, std::uint16_t sid)
{
    const auto window = std::min<std::ptrdiff_t>(last - first, kSearchWindow);
    const auto found = std::find_if(first, first + window, [&](const Waiting& w) { return w.IsRead(id, sid); });
    return found == first + window ? waiting_.end() : found;
}

void AnswerWatch::TakeValue(std::uint16_t id, std::uint16_t sid, std::uint32_t now)
{
    const auto first = FirstNotPassed();
    // The values a write asked for come after the answers to what was sent before the write, and
    // before any answer to what followed it.
    const auto load = loadsWaiting_ == 0
                          ? waiting_.end()
                          : std::find_if(first, waiting_.end(), [](const Waiting& w) { return w.valuesLeft > 0; });
    if (const auto read = FindRead(first, load, id, sid); read != waiting_.end()) {
        Answered(read, false, now);
    } else if (load != waiting_.end()) {
        if (load->order != loadKeysOf_) {
            loadKeys_.Clear();
            loadKeysOf_ = load->order;
        }
        if (loadKeys_.Add(static_cast<std::uint32_t>(id) | static_cast<std::uint32_t>(sid) << 16)) {
            --load->valuesLeft;
            load->since = now;
        }
    }
}

void AnswerWatch::TakeError(std::uint16_t id, std::uint16_t sid, std::uint32_t now)
{
    if (const auto read = FindRead(FirstNotPassed(), waiting_.end(), id, sid); read != waiting_.end())
        Answered(read, true, now);
}

void AnswerWatch::Answered(std::deque<Waiting>::iterator read, bool byError, std::uint32_t now)
{
    const std::uint64_t order = read->order;
    const bool keepAlive = IsKeepAlive(read->id, read->sid);
    if (read != waiting_.begin() && !keepAlive) {
        const auto kept = std::remove_if(waiting_.begin(), read, [](const Waiting& w) {
            return !w.IsValues() && IsKeepAlive(w.id, w.sid);
        });
        read = waiting_.erase(kept, read);
    }
    waiting_.erase(read);
    if (byError) {
        passedBefore_ = std::max(passedBefore_, order);
        EndValuesBefore(order, now);
    }
    if (!keepAlive)
        ForgetPassedOver();
}

void AnswerWatch::EndValuesBefore(std::uint64_t order, std::uint32_t now)
{
    std::uint64_t lastEnded = 0;
    for (auto it = waiting_.begin(); it != waiting_.end() && it->order < order;) {
        if (it->IsValues()) {
            lastEnded = it->order;
            it = waiting_.erase(it);
            --loadsWaiting_;
        } else {
            ++it;
        }
    }
    if (lastEnded == 0)
        return;
    if (loadsWaiting_ == 0) {
        loadKeys_.Clear();
        loadKeysOf_ = 0;
    }
    for (Waiting& behind : waiting_)
        if (behind.order > lastEnded)
            behind.since = Later(behind.since, now);
}

void AnswerWatch::ForgetPassedOver()
{
    waiting_.erase(waiting_.begin(), FirstNotPassed());
}

std::optional<int> AnswerWatch::MsLeft(std::uint32_t now) const
{
    if (!anyWaiting_.load(std::memory_order_acquire))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (waiting_.empty())
        return std::nullopt;
    const std::int32_t waited = platform::TickDiff(now, waiting_.front().since);
    return std::max(limitMs_ - std::max(waited, 0), 0);
}

bool AnswerWatch::AwaitsMoreThanKeepAlives() const
{
    if (!anyWaiting_.load(std::memory_order_acquire))
        return false;
    std::lock_guard guard(lock_);
    return std::any_of(waiting_.begin(), waiting_.end(),
                       [](const Waiting& w) { return w.IsValues() || !IsKeepAlive(w.id, w.sid); });
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
