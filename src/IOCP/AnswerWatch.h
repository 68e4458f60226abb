#pragma once

#include "IOCP/AspFrame.h"
#include "IOCP/DistinctKeys.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace iocp {

// Whether the peer of a link still answers its reads. A peer answers the requests of a link in
// order, a read of (id, sid) with a data or error packet naming (id, sid); so the reads wait in
// the order they left. Nothing else answers a read: acknowledges, frames without packets and
// values nobody asked for leave the reads waiting.
// The oldest waiting read must be answered within the limit, its time running from when it left,
// or from when the peer showed it had reached it: a peer whose answers fall ever further behind
// loses its link, however steadily they come.
// Writes are not waited for (a peer may leave one unanswered), but the acknowledge or error that
// answers one shows where the peer is: what was sent behind that write is timed from then on. So
// a slow peer working off a long burst of writes keeps the reads behind them, and one that stops
// answering in the middle of the burst is lost a limit after its last answer.
// A question asked again while its earlier copy waits replaces that copy: the copy asked again
// waits from when it left, and one answer pays it. The earlier copy stays in its place, answered by
// nothing, until the peer answers anything sent after it: so a peer that answers is not dropped for
// a copy it swallowed, and asking again does not put off the bound of a peer that answers nothing.
// The keep-alive (0, 0) only asks whether the peer still answers: the answer to a read sent after
// it answers it too.
// A write may ask the peer for values nobody reads (a load of everything the peer holds): each
// object of it, the first time it arrives and up to the number announced, is progress of the
// reads sent behind the write, whose time runs from the last of them. A value pushed or sent
// again pays nothing.
// A data packet may come unasked, an error packet only answers a request: an error answer shows
// where the peer is, and the reads before it that are still waiting were passed over and will
// never be answered. Once the peer answers a read other than the keep-alive (0, 0) again, they
// are forgotten; while it answers only keep-alives, they keep waiting and fall due.
// An answer is looked for among the first kSearchWindow reads not passed over, the oldest match
// first, and among the first kSearchWindow writes not answered; a copy to replace among the last
// kSearchWindow reads.
// Ticks are those of platform::TickCount, passed in by the caller.
// Threading: ReadsSent and ExpectValuesAfterWrite from the senders and the timer thread,
// AnswersReceived from the reader, MsLeft and KeepAliveWouldQueue from any thread; one lock
// guards the waiting reads and is never held while calling out.
class AnswerWatch {
public:
    // How far from the oldest read not passed over an answer is looked for.
    static constexpr std::size_t kSearchWindow = 32;

    explicit AnswerWatch(int limitMs) : limitMs_(limitMs) {}

    // The next write of (id, sid) to leave makes the peer send the values of up to `values`
    // objects nobody asked for before it answers what follows the write.
    void ExpectValuesAfterWrite(std::uint16_t id, std::uint16_t sid, int values);
    // The reads and writes of a closed frame leave at tick now.
    void ReadsSent(const std::uint8_t* frame, std::uint32_t now);
    // The packets of a received frame arrive; forEachPacket(fn) calls fn with each packet in
    // order, now() gives the tick (asked only while values a write asked for are awaited).
    template <typename ForEachPacket, typename Now>
    void AnswersReceived(ForEachPacket&& forEachPacket, Now&& now);
    // Milliseconds until the oldest waiting read has waited the limit, 0 once it has; none while
    // no read waits.
    std::optional<int> MsLeft(std::uint32_t now) const;
    bool IsOverdue(std::uint32_t now) const;
    // Whether a keep-alive sent now would only queue behind what the peer already owes: a read or
    // the values of a load wait, or a keep-alive waits behind writes not yet answered. The oldest
    // of them already watches the peer.
    bool KeepAliveWouldQueue() const;

    // How many unanswered writes are remembered at most; the oldest are forgotten first.
    static constexpr std::size_t kMaxWritesWatched = 1u << 16;

private:
    // A read waiting for its answer, the values a write asked for (valuesLeft >= 0), or a copy of
    // a read that was asked again (replaced), which only an answer to anything sent after it pays.
    struct Waiting {
        std::uint64_t order;
        std::uint32_t since; // its time runs from here
        std::uint16_t id;
        std::uint16_t sid;
        int valuesLeft = -1;
        bool replaced = false;

        bool IsValues() const { return valuesLeft >= 0; }
        bool IsRead(std::uint16_t readId, std::uint16_t readSid) const
        {
            return !IsValues() && !replaced && id == readId && sid == readSid;
        }
        bool IsKeepAliveRead() const { return !IsValues() && !replaced && IsKeepAlive(id, sid); }
    };
    // A write not yet answered.
    struct SentWrite {
        std::uint64_t order;
        std::uint16_t id;
        std::uint16_t sid;
    };
    struct ExpectedValues {
        std::uint16_t id;
        std::uint16_t sid;
        int values;
    };

    static bool IsValue(int kind) { return kind == AspKindWrite || kind == AspKindData; }
    static bool IsError(int kind) { return kind == AspKindError || kind == AspKindError2; }
    static bool IsKeepAlive(std::uint16_t id, std::uint16_t sid) { return id == 0 && sid == 0; }

    void NoteSent(const ASPPacket& packet, std::uint32_t now);
    void NoteWriteSent(const ASPPacket& packet);
    // A read of (id, sid) leaves: its earlier copy still waiting, if any, is replaced by it.
    void ReplaceCopy(std::uint16_t id, std::uint16_t sid);
    // The answer of the oldest waiting read, as a peer that keeps up answers: nothing lies before
    // it to pass over, forget or time anew. False, and nothing changed, for any other answer.
    bool AnswersOldest(std::uint16_t id, std::uint16_t sid, bool byError)
    {
        const Waiting& oldest = waiting_.front();
        if (!oldest.IsRead(id, sid) || oldest.order < passedBefore_)
            return false;
        const std::uint64_t order = oldest.order;
        if (byError)
            passedBefore_ = order;
        waiting_.pop_front();
        if (!writes_.empty())
            PassedBefore(order);
        return true;
    }
    void TakeValue(std::uint16_t id, std::uint16_t sid, std::uint32_t now);
    void TakeError(std::uint16_t id, std::uint16_t sid, std::uint32_t now);
    // An acknowledge or error of a write: true when it answers one.
    bool TakeWriteAnswer(std::uint16_t id, std::uint16_t sid, std::uint32_t now);
    // The oldest unanswered write of (id, sid) among the first kSearchWindow (end when none).
    std::deque<SentWrite>::iterator FindWrite(std::uint16_t id, std::uint16_t sid);
    // The peer has reached what was sent with `order`: the copies replaced before it are paid,
    // the writes before it will not be answered any more, and what was sent after it runs from
    // now at the earliest.
    void Reached(std::uint64_t order, std::uint32_t now);
    // The copies replaced and the writes sent before `order` are over.
    void PassedBefore(std::uint64_t order);
    // The first waiting entry the peer has not passed over (end when none).
    std::deque<Waiting>::iterator FirstNotPassed();
    // The oldest read of (id, sid) among the first kSearchWindow from first, before last (end of
    // the waiting reads when none).
    std::deque<Waiting>::iterator FindRead(std::deque<Waiting>::iterator first, std::deque<Waiting>::iterator last,
                                           std::uint16_t id, std::uint16_t sid);
    // The read at `read` is answered, and the keep-alives before it; an error answer shows that
    // the peer passed over everything before it.
    void Answered(std::deque<Waiting>::iterator read, bool byError, std::uint32_t now);
    // Values that were asked for before `order` are over: what waited behind them runs from now.
    void EndValuesBefore(std::uint64_t order, std::uint32_t now);
    void ForgetPassedOver();

    const int limitMs_;
    mutable std::mutex lock_;
    std::deque<Waiting> waiting_;         // under lock_, in the order they left
    std::deque<SentWrite> writes_;        // under lock_, in the order they left
    std::deque<ExpectedValues> expected_; // under lock_
    std::uint64_t nextOrder_ = 1;         // under lock_
    std::uint64_t passedBefore_ = 0;      // under lock_: entries of a lower order were passed over
    std::size_t loadsWaiting_ = 0;        // under lock_: entries of values asked for
    DistinctKeys loadKeys_;               // under lock_: the objects the load loadKeysOf_ brought
    std::uint64_t loadKeysOf_ = 0;        // under lock_
    // Whether any read or write waits, or values are expected: a peer that sends what nobody
    // asked for costs no lock while nothing waits.
    std::atomic<bool> anyWaiting_{false};
    std::atomic<bool> anyExpected_{false};
};

template <typename ForEachPacket, typename Now>
void AnswerWatch::AnswersReceived(ForEachPacket&& forEachPacket, Now&& now)
{
    // A request is noted before it leaves, so its answer never finds this unset.
    if (!anyWaiting_.load(std::memory_order_acquire))
        return;
    std::lock_guard guard(lock_);
    // The tick is asked only when an answer moves a wait's start.
    std::optional<std::uint32_t> tick;
    const auto at = [&] { return tick ? *tick : *(tick = now()); };
    forEachPacket([&](const ASPPacket& packet) {
        if (waiting_.empty() && writes_.empty())
            return;
        const int kind = packet.Kind();
        const bool value = IsValue(kind);
        if (kind == AspKindAck) {
            TakeWriteAnswer(packet.Id(), packet.Sid(), at());
            return;
        }
        if (!value && !IsError(kind))
            return;
        if (!waiting_.empty() && AnswersOldest(packet.Id(), packet.Sid(), !value))
            return;
        if (value)
            TakeValue(packet.Id(), packet.Sid(), loadsWaiting_ > 0 ? at() : 0);
        else
            TakeError(packet.Id(), packet.Sid(), at());
    });
    anyWaiting_.store(!waiting_.empty() || !writes_.empty(), std::memory_order_release);
}

} // namespace iocp
