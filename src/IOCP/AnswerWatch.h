#pragma once

#include "IOCP/AspFrame.h"
#include "IOCP/DistinctKeys.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

namespace iocp {

// What the peer of a link owes, and whether it works it off in time.
//
// Every request the link sends is one entry of an ordered record; the peer answers in order, so
// the record has one position: the first request the peer has not dealt with. Only what can be
// the answer to the request there moves it (a proof): an acknowledge or error of a write or load
// command, an error of a read, a value of a read whose object the peer never pushed, a
// keep-alive's error when a keep-alive is at the position, and, once the peer has reached a load
// command, that load's values, each object once whatever the object, until an answer names what
// follows. Nobody pushes acknowledges or errors: one naming a request further on shows the peer
// passed what lay before it; so does the value of a read with only reads of pushed objects before
// it. Any other value is pushed: it moves nothing, makes the link forget nothing, and its object
// is remembered. Where the record cannot tell (a value of a pushed object for the read at the
// position, a keep-alive's error behind it, which a hung peer's network side may still send), it
// asks: a read of an object the peer never pushed (a probe) follows a frame's last read of a
// pushed object, and goes out once half the bound passes without proof.
//
// Time: the request at the position must be dealt with a bound after the peer turned to it: when
// it left, or later by as long as the peer had work before it. Its answers show its work: the
// time between the answers to one frame's requests (which tells its pace) or to one load, and
// each other answer's time up to twice that pace. So a peer working through a long queue keeps its link,
// and one whose answers arrive ever later, in the peer or on the path, is lost once one of them is
// a bound late. A value of a pushed object that may be the answer lets the time start a pace later.
//
// Each answer costs the same however much is owed: it looks at most kSearchWindow entries ahead.
// Ticks are those of the link's clock, passed in by the caller.
// Threading: RequestsSent, ExpectLoadAfterWrite and ProbeAfterFrame from the senders and the
// timer thread, AnswersReceived from one reader at a time, the rest from any thread; one lock
// guards the record and is never held while calling out.
class AnswerWatch {
public:
    static constexpr std::size_t kSearchWindow = 64;
    // Objects remembered as pushed, at most (the rest count as answers).
    static constexpr std::size_t kMaxPushedObjects = 4096;
    // Distinct values a load counts as its progress, at most.
    static constexpr std::size_t kMaxLoadValues = 65536;
    // Gaps between answers back to back that tell the peer's pace.
    static constexpr std::size_t kPaceGaps = 16;
    // Loads whose outcome is kept for their owner.
    static constexpr std::size_t kLoadsKept = 16;

    enum class LoadOutcome {
        Unknown,  // not sent, forgotten, or never expected
        Pending,  // the peer has not dealt with it yet
        Answered, // acknowledged, its values came, or passed without an error
        Refused,  // its command was answered with an error, and none of its values came; or
                  // each of its writes was answered with an error
    };

    // Requests are numbered from 1.
    explicit AnswerWatch(int limitMs);

    // The next write of (id, sid) to leave is a load command, which makes the peer send its
    // values. Returns the load's number for LoadOutcomeOf.
    std::uint32_t ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid);
    LoadOutcome LoadOutcomeOf(std::uint32_t load) const;
    // The writes from request first on make one load (the program's values pushed into the
    // peer), until WritesEnd names its last request: refused when the peer answered each of them
    // with an error. Returns the load's number for LoadOutcomeOf.
    std::uint32_t ExpectWritesAnswered(std::uint64_t first);
    void WritesEnd(std::uint32_t load, std::uint64_t last);

    // The key of a probe to add to a frame still open whose last packet is `last`, if that is a
    // read of an object the peer pushes.
    std::optional<std::uint32_t> ProbeAfterFrame(const ASPPacket& last) const;
    // The requests of a closed frame leave at tick now.
    void RequestsSent(const std::uint8_t* frame, std::uint32_t now);
    // The packets of a received frame arrive; forEachPacket(fn) calls fn with each packet in
    // order, now() gives the tick.
    template <typename ForEachPacket, typename Now>
    void AnswersReceived(ForEachPacket&& forEachPacket, Now&& now);

    // Milliseconds until the request at the position has waited the limit, 0 once it has; none
    // while nothing is owed.
    std::optional<int> MsLeft(std::uint32_t now) const;
    bool IsOverdue(std::uint32_t now) const;
    // Milliseconds until a probe is due (0: now); none while nothing is owed or a probe is.
    std::optional<int> MsToProbe(std::uint32_t now) const;
    // The key of the probe to send now, when one is due.
    std::optional<std::uint32_t> ProbeDue(std::uint32_t now) const;

    // The first request the peer has not dealt with, and the number the next request sent gets
    // (equal while nothing is owed). Sequentially consistent, so that a thread that notes it
    // waits before it looks here is seen by the thread that moves the position and then looks.
    std::uint64_t Position() const { return positionSeen_.load(); }
    std::uint64_t NextRequest() const { return nextSeen_.load(); }
    // The last request the peer answered (0: none), a keep-alive answered ahead too: a peer that
    // dropped what lies before it may still answer what follows.
    std::uint64_t LastAnswered() const { return answeredSeen_.load(); }

    static bool IsProbeKey(std::uint32_t key);

private:
    enum class Kind : std::uint8_t { Read, KeepAlive, Write, LoadAll };
    enum class State : std::uint8_t {
        Owed,          // its answer
        Loading,       // a load command the peer reached: the load's values
        AnsweredAhead, // a keep-alive answered while something before it is still owed
    };
    struct Entry {
        std::uint32_t key; // id | sid << 16
        std::uint32_t left; // tick it left
        std::uint32_t frame; // which frame it left in
        Kind kind;
        State state;
    };
    struct Load {
        std::uint32_t number;
        std::uint64_t request; // 0 until its command leaves; a push's first request
        std::uint32_t writeKey;
        LoadOutcome outcome;
        bool push = false; // the program's writes, not a load command's values
        std::uint64_t lastRequest = 0; // a push's last request, the largest while it goes on
        std::uint32_t writes = 0; // a push's writes sent, and those answered with an error
        std::uint32_t refused = 0;
    };

    static std::uint32_t KeyOf(const ASPPacket& packet)
    {
        return static_cast<std::uint32_t>(packet.Id()) | static_cast<std::uint32_t>(packet.Sid()) << 16;
    }

    void Append(const ASPPacket& packet, std::uint32_t now, std::uint32_t frame);
    void Take(const ASPPacket& packet, std::uint32_t now);
    void TakeValue(std::uint32_t key, std::uint32_t now);
    void TakeLoadValue(std::size_t load, std::uint32_t key, std::uint32_t now);
    void MayHaveAnswered(std::size_t at, std::uint32_t now);
    void TakeAcknowledge(std::uint32_t key, std::uint32_t now);
    void TakeError(std::uint32_t key, std::uint32_t now);
    void TakeKeepAliveError(std::uint32_t now);
    // The entry that must be answered first: the first from `from` on that is not a write (which
    // a peer may leave unanswered) or a keep-alive answered ahead; none within the window.
    std::optional<std::size_t> FirstOwed(std::size_t from = 0) const;
    // The peer answered entry `at` (its load goes on when `continues`), passing those before it.
    void Answered(std::size_t at, std::uint32_t now, bool continues = false);
    // When the peer turned to entry, through with what came before at `through`, as far as now
    // shows.
    static std::uint32_t TurnedTo(const Entry& entry, std::uint32_t through, std::uint32_t now);
    void NotePace(std::int64_t gapMs);
    void NoteAnswered(std::uint64_t request);
    void Pop();
    void NotePushed(std::uint32_t key);
    bool IsPushed(std::uint32_t key) const;
    bool ReadOwed(std::uint32_t key) const;
    Load* LoadAt(std::uint64_t request);
    // A write of the pushes holding request left, or was refused.
    void NoteWrite(std::uint64_t request, std::uint32_t Load::*count);
    LoadOutcome OutcomeOf(const Load& load) const;
    std::optional<std::uint32_t> ProbeKey() const;
    // What other threads see of the record.
    void PublishPosition();
    void PublishSent();

    const int limitMs_;
    mutable std::mutex lock_;
    std::deque<Entry> owed_;       // under lock_: entry i is request position_ + i
    std::uint64_t position_;       // under lock_
    // Under lock_: when the peer turned to the entry at the position, as far as its answers show
    // (the entry's time runs from then); the last answer, the frame of what it answered, and the
    // peer's pace.
    std::uint32_t start_ = 0;
    std::uint32_t reached_ = 0; // under lock_: start_ as it was when the entry came to the position
    std::optional<std::uint32_t> lastAnswerAt_;
    std::uint32_t lastAnswerFrame_ = 0;
    bool lastWasLoadValue_ = false;
    std::optional<std::int64_t> paceMs_;
    std::array<std::int64_t, kPaceGaps> paceGaps_{}; // the last gaps between answers back to back
    std::size_t gapsNoted_ = 0;
    std::uint32_t frames_ = 0;     // under lock_: frames that left
    int probesOwed_ = 0;           // under lock_
    DistinctKeys pushed_;          // under lock_: the objects the peer pushes
    DistinctKeys loadValues_;      // under lock_: the values of the load at the position
    std::deque<Load> loads_;       // under lock_: the latest loads, oldest first
    std::uint32_t loadsExpected_ = 0; // under lock_
    std::atomic<std::uint64_t> positionSeen_;
    std::atomic<std::uint64_t> nextSeen_;
    std::atomic<std::uint64_t> answeredSeen_{0};
    // Whether anything is owed: a frame of no values from a peer owed nothing costs no lock.
    std::atomic<bool> anyOwed_{false};
};

template <typename ForEachPacket, typename Now>
void AnswerWatch::AnswersReceived(ForEachPacket&& forEachPacket, Now&& now)
{
    std::unique_lock<std::mutex> guard;
    // A request is noted before it leaves, so its answer never finds this unset.
    const bool owed = anyOwed_.load(std::memory_order_acquire);
    std::optional<std::uint32_t> tick;
    forEachPacket([&](const ASPPacket& packet) {
        const bool value = packet.Kind() == AspKindData || packet.Kind() == AspKindWrite;
        if (!owed && !value)
            return;
        if (!guard.owns_lock())
            guard = std::unique_lock(lock_);
        if (!owed) {
            NotePushed(KeyOf(packet));
            return;
        }
        if (!tick)
            tick = now();
        Take(packet, *tick);
    });
    if (guard.owns_lock() && owed)
        PublishPosition();
}

} // namespace iocp
