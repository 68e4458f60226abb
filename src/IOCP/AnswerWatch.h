#pragma once

#include "IOCP/AspFrame.h"
#include "IOCP/DistinctKeys.h"
#include "IOCP/LoadDescription.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

namespace iocp {

// What the peer of a link owes, and whether it still works it off.
//
// Every request the link sends (read, keep-alive, write) is one entry of an ordered record,
// numbered in the order it left. The peer answers in order, so the record has one position: the
// peer has reached request N and dealt with everything before it. The position moves on proof:
// - an answer matched in order: a data or error packet naming the read at the position, an
//   acknowledge or error naming the write there;
// - an acknowledge or an error naming a request further on: the peer passed what lay before it
//   (nobody pushes acknowledges or errors);
// - the error answering a keep-alive answers the oldest keep-alive owed (they are all alike); a
//   hung peer's network side may still answer them. At the position it is a proof, unless a read
//   before it was paid by a pushed value (below); further on it passes the writes before it, which
//   a peer may leave unanswered, and proves nothing; behind a read or a load it is paid, and passed
//   with the rest when the position gets there;
// - a load-all write, once acknowledged, owes the values its description names: each described
//   value arriving for the first time is progress, unless the peer pushes that object (below); the
//   load is dealt with once every described value came.
// A value of an object the peer pushes (one that came while no read of that object was owed, or
// twice in a load) pays the read of that object at the position, but proves nothing.
// Nothing else moves the position: a value that does not name the read at the position (pushed,
// sent again, a late answer to an earlier copy of a question), a value outside the description.
// One deadline: the entry at the position shows progress within the limit from the last proof of
// where the peer is, or, when the peer was proven to owe nothing, from when the entry left.
//
// Each answer costs the same however much is owed: an answer in order looks at the entry at the
// position, an acknowledge or error further on, or a read owed of a value's object, is looked for
// among the first kSearchWindow entries.
// Ticks are those of the link's clock, passed in by the caller.
// Threading: RequestsSent and ExpectLoadAfterWrite from the senders and the timer thread,
// AnswersReceived from one reader at a time, the rest from any thread; one lock guards the record
// and is never held while calling out.
class AnswerWatch {
public:
    static constexpr std::size_t kSearchWindow = 64;
    // Objects remembered as pushed, at most (the rest count as answers and as a load's values).
    static constexpr std::size_t kMaxPushedObjects = 4096;

    // Requests are numbered from 1.
    explicit AnswerWatch(int limitMs);

    // The next write of (id, sid) to leave asks the peer for the values `load` describes.
    void ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid, std::shared_ptr<const LoadDescription> load);
    // The requests of a closed frame leave at tick now.
    void RequestsSent(const std::uint8_t* frame, std::uint32_t now);
    // The packets of a received frame arrive; forEachPacket(fn) calls fn with each packet in
    // order, now() gives the tick (asked only when something owed is left to time).
    template <typename ForEachPacket, typename Now>
    void AnswersReceived(ForEachPacket&& forEachPacket, Now&& now);

    // Milliseconds until the entry at the position has waited the limit, 0 once it has; none
    // while nothing is owed.
    std::optional<int> MsLeft(std::uint32_t now) const;
    bool IsOverdue(std::uint32_t now) const;
    // The first request the peer has not dealt with, and the number the next request sent gets
    // (equal while nothing is owed). Sequentially consistent, so that a thread that notes it
    // waits before it looks here is seen by the thread that moves the position and then looks.
    std::uint64_t Position() const { return positionSeen_.load(); }
    std::uint64_t NextRequest() const { return nextSeen_.load(); }

private:
    enum class Kind : std::uint8_t { Read, KeepAlive, Write, LoadAll };
    enum class State : std::uint8_t {
        Owed,          // its answer
        Loading,       // a load-all write acknowledged: the values it asked for
        AnsweredAhead, // a keep-alive answered while something before it is still owed
    };
    struct Entry {
        std::uint32_t key; // id | sid << 16
        Kind kind;
        State state;
    };
    struct ExpectedLoad {
        std::uint32_t writeKey;
        std::shared_ptr<const LoadDescription> description;
    };
    struct PendingLoad {
        std::uint64_t request;
        std::shared_ptr<const LoadDescription> description;
    };

    static std::uint32_t KeyOf(const ASPPacket& packet)
    {
        return static_cast<std::uint32_t>(packet.Id()) | static_cast<std::uint32_t>(packet.Sid()) << 16;
    }

    void Append(const ASPPacket& packet, std::uint32_t now);
    template <typename Now>
    void Take(const ASPPacket& packet, Now& now);
    // A data packet: the answer of the read at the position, a load's value, or nothing owed.
    template <typename Now>
    void TakeValue(std::uint32_t key, Now& now);
    void TakeLoadValue(std::uint32_t key, std::uint32_t now);
    // An acknowledge (writesOnly) or an error naming key.
    void TakeAnswer(std::uint32_t key, bool writesOnly, std::uint32_t now);
    void TakeKeepAliveError(std::uint32_t now);
    // The peer has dealt with the requests before `request`: proven, its time there runs from
    // now; else it runs on from the last proof.
    void MoveTo(std::uint64_t request, std::uint32_t now, bool proven = true);
    void BeginLoad(std::uint32_t now);
    void NotePushed(std::uint32_t key);
    // Whether a read of key is owed among the first kSearchWindow entries.
    bool ReadOwed(std::uint32_t key) const;
    Entry& Front() { return owed_.front(); }
    // What other threads see of the record: the position and whether anything is owed, and the
    // number of the next request once requests left.
    void PublishPosition();
    void PublishSent();

    const int limitMs_;
    mutable std::mutex lock_;
    std::deque<Entry> owed_;                  // under lock_: entry i is request position_ + i
    std::uint64_t position_;                  // under lock_
    std::uint32_t reachedAt_ = 0;             // under lock_: the last proof of where the peer is
    bool provenIdle_ = true;                  // under lock_: the peer was proven to owe nothing
    bool paidUnproven_ = false;               // under lock_: a pushed value paid a read since the last proof
    std::deque<std::uint64_t> mustAnswer_;    // under lock_: reads and load-all writes owed, in order
    std::deque<std::uint64_t> keepAlives_;    // under lock_: keep-alives owed, in order
    std::deque<PendingLoad> loads_;           // under lock_: the load-all writes owed, in order
    std::deque<ExpectedLoad> expected_;       // under lock_
    DistinctKeys arrived_;                    // under lock_: the values of the load at the position
    std::size_t loadValues_ = 0;              // under lock_: how many of its described values came
    DistinctKeys pushed_; // reader only: the objects the peer pushes
    std::atomic<std::uint64_t> positionSeen_;
    std::atomic<std::uint64_t> nextSeen_;
    // Whether anything is owed: a frame from a peer owed nothing costs no lock.
    std::atomic<bool> anyOwed_{false};
};

template <typename ForEachPacket, typename Now>
void AnswerWatch::AnswersReceived(ForEachPacket&& forEachPacket, Now&& now)
{
    // A request is noted before it leaves, so its answer never finds this unset.
    if (!anyOwed_.load(std::memory_order_acquire)) {
        forEachPacket([&](const ASPPacket& packet) {
            if (packet.Kind() == AspKindData || packet.Kind() == AspKindWrite)
                NotePushed(KeyOf(packet));
        });
        return;
    }
    std::lock_guard guard(lock_);
    // The tick is asked at most once a frame, and only when an entry is left to time.
    std::optional<std::uint32_t> tick;
    const auto at = [&] { return tick ? *tick : *(tick = now()); };
    forEachPacket([&](const ASPPacket& packet) { Take(packet, at); });
    PublishPosition();
}

template <typename Now>
void AnswerWatch::Take(const ASPPacket& packet, Now& now)
{
    const std::uint32_t key = KeyOf(packet);
    switch (packet.Kind()) {
    case AspKindData:
    case AspKindWrite:
        TakeValue(key, now);
        break;
    case AspKindAck:
        if (!owed_.empty())
            TakeAnswer(key, true, now());
        break;
    case AspKindError:
    case AspKindError2:
        if (owed_.empty())
            break;
        if (key == 0)
            TakeKeepAliveError(now());
        else
            TakeAnswer(key, false, now());
        break;
    default:
        break;
    }
}

template <typename Now>
void AnswerWatch::TakeValue(std::uint32_t key, Now& now)
{
    if (owed_.empty()) {
        NotePushed(key);
        return;
    }
    const Entry& front = Front();
    if (front.state == State::Loading) {
        TakeLoadValue(key, now());
        return;
    }
    if ((front.kind != Kind::Read && front.kind != Kind::KeepAlive) || front.key != key) {
        // Owed further on, it may be that read's answer, behind something the peer swallowed.
        if (!ReadOwed(key))
            NotePushed(key);
        return;
    }
    const bool proof = pushed_.Size() == 0 || !pushed_.Contains(key);
    // The last owed entry needs no tick: nothing is left to time.
    MoveTo(position_ + 1, proof && owed_.size() > 1 ? now() : reachedAt_, proof);
}

} // namespace iocp
