#pragma once

#include "IOCP/AspFrame.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace iocp {

// Whether the peer of a link still answers its reads. A peer answers the requests of a link in
// order, a read of (id, sid) with a data or error packet naming (id, sid); so the reads wait in
// the order they left, and such a packet answers the oldest waiting read of its (id, sid) among
// the first kSearchWindow. Nothing else answers a read: acknowledges, frames without packets and
// values nobody asked for leave the reads waiting.
// The oldest waiting read must be answered within the limit. Its time runs from when it left, or
// from the answer of the read before it when that came later: a peer that works through a long
// queue of reads keeps its link, one that answers none of them loses it.
// Ticks are those of platform::TickCount, passed in by the caller.
// Threading: ReadsSent from the senders and the timer thread, AnswersReceived from the reader,
// MsLeft from any thread; one lock guards the waiting reads and is never held while calling out.
class AnswerWatch {
public:
    // How far from the oldest waiting read an answer is looked for.
    static constexpr std::size_t kSearchWindow = 32;

    explicit AnswerWatch(int limitMs) : limitMs_(limitMs) {}

    // The reads of a closed frame leave at tick now.
    void ReadsSent(const std::uint8_t* frame, std::uint32_t now);
    // The packets of a received frame arrive; forEachPacket(fn) calls fn with each packet in
    // order, now() gives the tick (asked only when needed).
    template <typename ForEachPacket, typename Now>
    void AnswersReceived(ForEachPacket&& forEachPacket, Now&& now);
    // Milliseconds until the oldest waiting read has waited the limit, 0 once it has; none while
    // no read waits.
    std::optional<int> MsLeft(std::uint32_t now) const;
    bool IsOverdue(std::uint32_t now) const;

private:
    struct Read {
        std::uint16_t id;
        std::uint16_t sid;
        std::uint32_t sent;
    };

    static bool IsAnswer(const ASPPacket& packet)
    {
        const int kind = packet.Kind();
        return kind == AspKindWrite || kind == AspKindData || kind == AspKindError || kind == AspKindError2;
    }
    // Takes the oldest waiting read of (id, sid) among the first kSearchWindow; true when it was
    // the oldest of all.
    bool TakeAnswer(std::uint16_t id, std::uint16_t sid);
    // The later of two ticks.
    static std::uint32_t Later(std::uint32_t a, std::uint32_t b);

    const int limitMs_;
    mutable std::mutex lock_;
    std::deque<Read> waiting_;    // under lock_, oldest first
    std::uint32_t oldestSince_ = 0; // under lock_: where the oldest waiting read's time runs from
    // Whether any read waits: a peer that sends what nobody asked for costs no lock.
    std::atomic<bool> anyWaiting_{false};
};

template <typename ForEachPacket, typename Now>
void AnswerWatch::AnswersReceived(ForEachPacket&& forEachPacket, Now&& now)
{
    // A read is noted before it leaves, so its answer never finds this unset.
    if (!anyWaiting_.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(lock_);
    forEachPacket([&](const ASPPacket& packet) {
        if (IsAnswer(packet) && !waiting_.empty() && TakeAnswer(packet.Id(), packet.Sid()) && !waiting_.empty())
            oldestSince_ = Later(waiting_.front().sent, now());
    });
    anyWaiting_.store(!waiting_.empty(), std::memory_order_release);
}

} // namespace iocp
