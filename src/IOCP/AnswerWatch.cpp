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
    std::unique_lock<std::mutex> guard;
    AspForEachPacket(frame, [&](const ASPPacket& packet) {
        const int kind = packet.Kind();
        if (kind != AspKindRead && kind != AspKindWrite)
            return;
        if (!guard.owns_lock())
            guard = std::unique_lock(lock_);
        NoteSent(packet, now);
    });
    if (guard.owns_lock())
        anyWaiting_.store(!waiting_.empty() || !writes_.empty(), std::memory_order_release);
}

void AnswerWatch::NoteSent(const ASPPacket& packet, std::uint32_t now)
{
    if (packet.Kind() == AspKindRead) {
        ReplaceCopy(packet.Id(), packet.Sid());
        waiting_.push_back({nextOrder_++, now, packet.Id(), packet.Sid()});
        return;
    }
    NoteWriteSent(packet);
    if (expected_.empty() || expected_.front().id != packet.Id() || expected_.front().sid != packet.Sid())
        return;
    waiting_.push_back({nextOrder_++, now, packet.Id(), packet.Sid(), expected_.front().values});
    ++loadsWaiting_;
    expected_.pop_front();
    anyExpected_.store(!expected_.empty(), std::memory_order_release);
}

void AnswerWatch::NoteWriteSent(const ASPPacket& packet)
{
    if (writes_.size() >= kMaxWritesWatched)
        writes_.pop_front();
    writes_.push_back({nextOrder_++, packet.Id(), packet.Sid()});
}

// Each keep-alive waits on its own: the peer answers every one of them or none, in order.
// A question asked again and again keeps one replaced copy, the oldest: it holds the bound.
void AnswerWatch::ReplaceCopy(std::uint16_t id, std::uint16_t sid)
{
    if (IsKeepAlive(id, sid))
        return;
    auto copy = waiting_.rbegin();
    for (std::size_t looked = 0; copy != waiting_.rend() && looked < kSearchWindow; ++copy, ++looked) {
        if (copy->order < passedBefore_)
            return;
        if (copy->IsRead(id, sid))
            break;
    }
    if (copy == waiting_.rend() || !copy->IsRead(id, sid))
        return;
    const bool replacedBefore =
        std::any_of(std::next(copy), waiting_.rend(), [&](const Waiting& w) {
            return w.replaced && w.id == id && w.sid == sid && w.order >= passedBefore_;
        });
    if (replacedBefore)
        waiting_.erase(std::next(copy).base());
    else
        copy->replaced = true;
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
    // Replaced copies answer nothing and take no room in the window: there is one at most for each
    // question asked again.
    std::size_t looked = 0;
    for (auto it = first; it != last && looked < kSearchWindow; ++it) {
        if (it->replaced)
            continue;
        if (it->IsRead(id, sid))
            return it;
        ++looked;
    }
    return waiting_.end();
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
            PassedBefore(load->order);
        }
    }
}

void AnswerWatch::TakeError(std::uint16_t id, std::uint16_t sid, std::uint32_t now)
{
    const auto read = FindRead(FirstNotPassed(), waiting_.end(), id, sid);
    // The peer answers in order: a write sent before the read of the same object comes first.
    if (const auto write = FindWrite(id, sid);
        write != writes_.end() && (read == waiting_.end() || write->order < read->order)) {
        TakeWriteAnswer(id, sid, now);
        return;
    }
    if (read != waiting_.end())
        Answered(read, true, now);
}

std::deque<AnswerWatch::SentWrite>::iterator AnswerWatch::FindWrite(std::uint16_t id, std::uint16_t sid)
{
    const auto window = std::min<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(writes_.size()), kSearchWindow);
    const auto last = writes_.begin() + window;
    const auto found = std::find_if(writes_.begin(), last, [&](const SentWrite& w) { return w.id == id && w.sid == sid; });
    return found == last ? writes_.end() : found;
}

bool AnswerWatch::TakeWriteAnswer(std::uint16_t id, std::uint16_t sid, std::uint32_t now)
{
    const auto write = FindWrite(id, sid);
    if (write == writes_.end())
        return false;
    const std::uint64_t order = write->order;
    writes_.erase(writes_.begin(), std::next(write));
    Reached(order, now);
    return true;
}

void AnswerWatch::Reached(std::uint64_t order, std::uint32_t now)
{
    PassedBefore(order);
    for (auto behind = waiting_.rbegin(); behind != waiting_.rend() && behind->order > order; ++behind)
        behind->since = Later(behind->since, now);
}

void AnswerWatch::PassedBefore(std::uint64_t order)
{
    while (!writes_.empty() && writes_.front().order < order)
        writes_.pop_front();
    if (!waiting_.empty() && waiting_.front().order < order)
        waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(),
                                      [order](const Waiting& w) { return w.replaced && w.order < order; }),
                       waiting_.end());
}

void AnswerWatch::Answered(std::deque<Waiting>::iterator read, bool byError, std::uint32_t now)
{
    const std::uint64_t order = read->order;
    const bool keepAlive = IsKeepAlive(read->id, read->sid);
    if (read != waiting_.begin() && !keepAlive) {
        const auto kept =
            std::remove_if(waiting_.begin(), read, [](const Waiting& w) { return w.IsKeepAliveRead(); });
        read = waiting_.erase(kept, read);
    }
    waiting_.erase(read);
    PassedBefore(order);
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

bool AnswerWatch::KeepAliveWouldQueue() const
{
    if (!anyWaiting_.load(std::memory_order_acquire))
        return false;
    std::lock_guard guard(lock_);
    if (waiting_.empty())
        return false;
    if (!writes_.empty() && writes_.front().order < waiting_.back().order)
        return true;
    return std::any_of(waiting_.begin(), waiting_.end(), [](const Waiting& w) { return !w.IsKeepAliveRead(); });
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
