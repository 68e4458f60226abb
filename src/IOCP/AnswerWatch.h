#pragma once

#include "IOCP/AspFrame.h"
#include "IOCP/LoadLedger.h"
#include "IOCP/ObjectKey.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace iocp {

// What the peer of a link owes, judged by what it answers.
//
// The peer answers in order. An acknowledge or an error answers the oldest owed request of its
// object and passes every request sent before it; as nobody pushes either, one whose request was
// passed before is an answer all the same (and counts for its load's outcome), taken for the
// passed write of its object until the peer answered a later request. A value answers the first request that needs an
// answer (reads, loads and reads of object 0 do; writes, whose acknowledge a peer may leave out,
// do not) when that is a read of its object, and passes the writes before it; while that request
// belongs to a load (its command and what is sent after it up to its end marker), any value is the
// load's. Any other value is a push: no answer. A load is owed until its end marker is answered,
// which passes all of it. Another answer of object 0 (the keep-alive, a read of object 0), which a
// hung peer's network side may give, answers its own request only, and counts only when nothing
// before it needs an answer. The link is lost when a request that needs an answer is owed and the
// bound has passed since the later of the oldest such request leaving and the last answer.
//
// What the protocol cannot tell, and so this record cannot either:
// - a peer that goes on sending values of every object the program reads while it answers nothing
//   else looks alive (each reading then shows its own age);
// - a peer that hangs inside a load while it sends values looks loading;
// - a path whose delay grows is seen as readings growing old, and lost only once nothing comes back
//   for the bound;
// - a peer that leaves acknowledges out and works silently for the bound is taken as hung;
// - a push that comes just when a read of its object is the first request owed is taken for that
//   read's answer. The value or error of that object that comes next without answering anything
//   may be the read's own answer: it counts as an answer and passes nothing; one that comes once
//   the object is read again is taken for that read's. So the program may read the object again
//   before the peer answered its last read (a peer that pushes an object as often as the program
//   reads it may have those reads pile up), and a pushing peer slower than half the bound a packet
//   may be lost.
//
// Threading: RequestsSent and the Expect calls from the senders and the timer thread,
// AnswersReceived from one reader at a time, the rest from any thread; one lock guards the record
// and is never held while calling out. Ticks are the link's clock's, passed in. The work per
// packet received does not grow with what the peer sent before.
class AnswerWatch {
public:
    using LoadOutcome = LoadLedger::Outcome;

    // Requests are numbered from 1.
    explicit AnswerWatch(int boundMs) : boundMs_(boundMs) {}

    // The next write of commandKey to leave is a load command; its load ends with the next read of
    // endKey. Returns the load's number for LoadOutcomeOf.
    std::uint32_t ExpectLoadAfterWrite(std::uint32_t commandKey, std::uint32_t endKey);
    // The writes from request first on make one load (the program's values written into the
    // peer), until WritesEnd names its last request. Returns the load's number.
    std::uint32_t ExpectWritesAnswered(std::uint64_t first);
    void WritesEnd(std::uint32_t load, std::uint64_t last);
    LoadOutcome LoadOutcomeOf(std::uint32_t load) const;

    // The requests of a closed frame leave at tick now.
    void RequestsSent(const std::uint8_t* frame, std::uint32_t now);
    // The packets of a received frame arrive; forEachPacket(fn) calls fn with each packet in
    // order, now() gives the tick.
    template <typename ForEachPacket, typename Now>
    void AnswersReceived(ForEachPacket&& forEachPacket, Now&& now);

    // Milliseconds until the link is lost, 0 once it is; none while nothing needs an answer.
    std::optional<int> MsLeft(std::uint32_t now) const;
    bool IsOverdue(std::uint32_t now) const;
    // Whether a request that needs an answer is owed.
    bool NeedsAnswer() const { return needsAnswer_.load(std::memory_order_acquire); }
    // Whether a read of key is owed.
    bool ReadOwed(std::uint32_t key) const;

    // The first request the peer has not dealt with, and the number the next request sent gets
    // (equal while nothing is owed). Sequentially consistent, so that a thread that notes it
    // waits before it looks here is seen by the thread that moves the position and then looks.
    std::uint64_t Position() const { return positionSeen_.load(); }
    std::uint64_t NextRequest() const { return nextSeen_.load(); }
    // The last request that got its own answer (0: none), one of object 0 that did not count too.
    std::uint64_t LastAnswered() const { return answeredSeen_.load(); }
    // How many answers were counted: it grows while the peer answers.
    std::uint64_t AnswersHeard() const { return heardSeen_.load(std::memory_order_relaxed); }

private:
    enum class Kind : std::uint8_t { Read, ZeroRead, Write, Command };
    struct Entry {
        std::uint32_t key;
        std::uint32_t left;    // tick it left
        Kind kind;
        bool done = false;     // a read of object 0 answered while something before it was owed
        bool endsLoad = false; // the end marker of its load
        std::uint32_t load;    // the load it belongs to (0: none)
        std::uint32_t command; // a command: its load's number
    };

    void Append(const ASPPacket& packet, std::uint32_t now);
    void Take(const ASPPacket& packet, std::uint32_t now);
    void TakeValue(std::uint32_t key, std::uint32_t now);
    void TakeNamed(std::uint32_t key, bool error, std::uint32_t now);
    void TakeZeroAnswer(std::uint32_t key, std::uint32_t now);
    // The own answer of a read a value was taken for, once: it counts and passes nothing.
    bool OwnAnswerOfAReadTakenBefore(bool error, std::uint32_t key, std::uint32_t now);
    // The own acknowledge or error of a write or command of key that an answer passed.
    bool AnswerOfAPassedWrite(std::uint32_t key, bool error);
    // The index of the first entry that needs an answer.
    std::optional<std::size_t> Head() const;
    // The index of the oldest owed entry of key that matches (reads: reads may match): found from
    // the front, and what lies before it is passed, so the search costs what the pops cost.
    template <typename Match>
    std::optional<std::size_t> OldestOf(std::uint32_t key, bool reads, Match&& match) const;
    void Count(const Entry& entry, int by);
    // The peer answered entry at, passing those before it.
    void Answered(std::size_t at, std::uint32_t now, bool error = false);
    void Pop();
    void Heard(std::uint32_t now);
    void Publish();

    const int boundMs_;
    mutable std::mutex lock_;
    // Under lock_ from here to the atomics.
    std::deque<Entry> owed_; // entry i is request position_ + i
    std::uint64_t position_ = 1;
    mutable std::uint64_t headFrom_ = 1; // no entry before it needs an answer
    // The entries owed of each object (not done), and how many of them are reads; an object once
    // asked keeps its counts, as the objects the program asks for are few.
    struct Owed {
        std::uint32_t entries = 0;
        std::uint32_t reads = 0;
        // A value answered a read of the object: it may have been a push, and the read's own
        // value or error may still come (a push may come before it, so each is looked for apart).
        bool valueMayFollow = false;
        bool errorMayFollow = false;
        // Writes and commands of the object an answer passed, and the last of them: their own
        // acknowledge or error may still come, until one of a later request came.
        std::uint32_t passedWrites = 0;
        std::uint64_t lastPassed = 0;
    };
    std::unordered_map<std::uint32_t, Owed> owedOf_;
    std::uint32_t openLoad_ = 0; // the load that takes in what is sent now
    std::uint32_t openEnd_ = 0;  // its end marker
    std::optional<std::uint32_t> lastAnswerAt_;
    std::uint64_t heard_ = 0;
    std::uint64_t lastAnswered_ = 0;
    // The last request an acknowledge, error or end marker's answer named: the peer answers in
    // order, so it is through with every request before it.
    std::uint64_t settled_ = 0;
    LoadLedger loads_;
    std::atomic<std::uint64_t> positionSeen_{1};
    std::atomic<std::uint64_t> nextSeen_{1};
    std::atomic<std::uint64_t> answeredSeen_{0};
    std::atomic<std::uint64_t> heardSeen_{0};
    std::atomic<bool> anyOwed_{false};
    std::atomic<bool> needsAnswer_{false};
};

template <typename ForEachPacket, typename Now>
void AnswerWatch::AnswersReceived(ForEachPacket&& forEachPacket, Now&& now)
{
    std::unique_lock<std::mutex> guard;
    // A request is noted before it leaves, so its answer never finds this unset. Values while
    // nothing is owed are pushes; acknowledges and errors may still answer what was passed.
    const bool owed = anyOwed_.load(std::memory_order_acquire);
    std::optional<std::uint32_t> tick;
    forEachPacket([&](const ASPPacket& packet) {
        const bool value = packet.Kind() == AspKindData || packet.Kind() == AspKindWrite;
        if (!owed && value)
            return;
        if (!guard.owns_lock())
            guard = std::unique_lock(lock_);
        if (!tick)
            tick = now();
        Take(packet, *tick);
    });
    if (guard.owns_lock())
        Publish();
}

} // namespace iocp
