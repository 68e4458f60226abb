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
// Every request sent is one entry of an ordered record; the peer answers in order, so the record
// has one position, moved only by an answer that cannot come unasked: an acknowledge or error
// naming a request, a value of an object the peer never pushed for the first read of it owed, a
// load's values once its command was acknowledged (an error for the command makes the load Refused;
// values before its answer are pushes). A value of a pushed object moves nothing; a frame whose last
// request reads one gets two reads of an object the peer never pushed behind it. A read of object
// 0, which the peer's network side may answer alone, proves only itself, at the position.
//
// Time: each answer is timed from when the peer could turn to it. Answers back to back in one frame
// tell the pace of reads and of writes; a write first in its frame, after a frame whose first read
// showed the path's round trip, tells the write's own time; any other answer counts up to twice its
// kind's pace, the rest is the path's delay, carried to what the peer turned to next. The link is
// lost when the request at the position is the limit past when the peer turned to it.
//
// Limits. A keep-alive's answer is taken as the peer's, its time as work, so that a peer slower than
// a keep-alive a second keeps its link through its loads: a peer that hangs owing N keep-alives
// whose network side answers each new one is found about N seconds late. Inside a run of answers
// back to back (one frame's, one load's) a path's growing delay looks like the peer's pace; a
// growth that starts between a read and the write after it adds to the write's own time. What
// cannot be told from a push waits a pace more each: a read of a pushed object, and in a load each
// pushed object since the load's last value (the limit once more while no read told the pace). A
// peer hung in its load that sends values of new objects looks like one newer than its
// description, loading.
//
// Each answer looks at most kSearchWindow entries ahead. Ticks are the link's clock's, passed in.
// Threading: RequestsSent, ExpectLoadAfterWrite and WitnessAfterFrame from the senders and the
// timer thread, AnswersReceived from one reader at a time, the rest from any thread; one lock
// guards the record and is never held while calling out.
class AnswerWatch {
public:
    static constexpr std::size_t kSearchWindow = 64;
    // Objects remembered as pushed, at most (the rest count as answers).
    static constexpr std::size_t kMaxPushedObjects = 4096;
    // Distinct values a load counts as its progress, at most.
    static constexpr std::size_t kMaxLoadValues = 65536;
    // Gaps between answers back to back that tell a kind's pace.
    static constexpr std::size_t kPaceGaps = 16;
    // Loads whose outcome is kept for their owner.
    static constexpr std::size_t kLoadsKept = 16;
    // Objects last read, from which a witness is taken.
    static constexpr std::size_t kWitnesses = 8;

    enum class LoadOutcome {
        Unknown,  // not sent, forgotten, or never expected
        Pending,  // the peer has not dealt with it yet
        Answered, // acknowledged, or passed without an error
        Refused,  // its command was answered with an error; or each of its writes was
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

    // The key of the witness to add to a frame still open, whose packets begin at `packets`, the
    // last of them `lastAt` bytes on, when that is a read of an object the peer pushes.
    std::optional<std::uint32_t> WitnessAfterFrame(const std::uint8_t* packets, std::size_t lastAt) const;
    // The requests of a closed frame leave at tick now.
    void RequestsSent(const std::uint8_t* frame, std::uint32_t now);
    // The packets of a received frame arrive; forEachPacket(fn) calls fn with each packet in
    // order, now() gives the tick.
    template <typename ForEachPacket, typename Now>
    void AnswersReceived(ForEachPacket&& forEachPacket, Now&& now);

    // Milliseconds until the request at the position is overdue, 0 once it is; none while nothing
    // is owed.
    std::optional<int> MsLeft(std::uint32_t now) const;
    bool IsOverdue(std::uint32_t now) const;

    // The first request the peer has not dealt with, and the number the next request sent gets
    // (equal while nothing is owed). Sequentially consistent, so that a thread that notes it
    // waits before it looks here is seen by the thread that moves the position and then looks.
    std::uint64_t Position() const { return positionSeen_.load(); }
    std::uint64_t NextRequest() const { return nextSeen_.load(); }
    // The last request the peer answered (0: none), a keep-alive answered ahead too: a peer that
    // dropped what lies before it may still answer what follows.
    std::uint64_t LastAnswered() const { return answeredSeen_.load(); }

private:
    enum class Kind : std::uint8_t { Read, NetworkRead, Write, LoadAll };
    enum class State : std::uint8_t {
        Owed,          // its answer
        Loading,       // a load command the peer acknowledged: the load's values
        AnsweredAhead, // a read of object 0 answered while something before it is still owed
    };
    struct Entry {
        std::uint32_t key;   // id | sid << 16
        std::uint32_t left;  // tick it left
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
    // The longest of the last gaps between answers back to back.
    class Pace {
    public:
        void Note(std::int64_t gapMs);
        std::optional<std::int64_t> Ms() const { return ms_; }

    private:
        std::array<std::int64_t, kPaceGaps> gaps_{};
        std::size_t noted_ = 0;
        std::optional<std::int64_t> ms_;
    };

    static std::uint32_t KeyOf(const ASPPacket& packet)
    {
        return static_cast<std::uint32_t>(packet.Id()) | static_cast<std::uint32_t>(packet.Sid()) << 16;
    }

    void Append(const ASPPacket& packet, std::uint32_t now, std::uint32_t frame);
    void Take(const ASPPacket& packet, std::uint32_t now);
    void TakeValue(std::uint32_t key, std::uint32_t now);
    void TakeAcknowledge(std::uint32_t key, std::uint32_t now);
    void TakeError(std::uint32_t key, std::uint32_t now);
    // An answer naming object 0, which the peer's network side may send alone.
    void TakeNetworkAnswer(std::uint32_t key, std::uint32_t now);
    // The first entry from `from` on that must be answered: not a write (which a peer may leave
    // unanswered) nor answered ahead; none within the window.
    std::optional<std::size_t> FirstOwed(std::size_t from = 0) const;
    // The first entry from `from` on not answered ahead (the end when none is).
    std::size_t FirstNotAhead(std::size_t from) const;
    // The peer answered entry `at`, passing those before it; a load goes on when `continues`.
    void Answered(std::size_t at, std::uint32_t now, bool continues = false);
    // Twice each kind's pace, for the entries up to `at`.
    std::int64_t Allowance(std::size_t at) const;
    Pace& PaceOf(Kind kind) { return kind == Kind::Read ? readPace_ : kind == Kind::NetworkRead ? workPace_ : writePace_; }
    const Pace& PaceOf(Kind kind) const
    {
        return kind == Kind::Read ? readPace_ : kind == Kind::NetworkRead ? workPace_ : writePace_;
    }
    // The pace a request of that kind may take (0: none known).
    std::int64_t PaceMsOf(Kind kind) const;
    void NoteAnswered(std::uint64_t request);
    void Pop();
    void NotePushed(std::uint32_t key);
    bool IsPushed(std::uint32_t key) const;
    bool ReadOwed(std::uint32_t key) const;
    void NoteWitness(std::uint32_t key);
    // The reads of pushed objects at the position, whose answers cannot be seen, when a request
    // whose answer can follows them.
    std::size_t UnseenReadsAhead() const;
    // Whether the first request that must be answered is a load under way.
    bool LoadingAtHead() const;
    Load* LoadAt(std::uint64_t request);
    Load* AddLoad(const Load& load);
    // A write of the pushes holding request left, or was refused.
    void NoteWrite(std::uint64_t request, std::uint32_t Load::*count);
    LoadOutcome OutcomeOf(const Load& load) const;
    // What other threads see of the record.
    void PublishPosition();
    void PublishSent();

    const int limitMs_;
    mutable std::mutex lock_;
    std::deque<Entry> owed_; // under lock_: entry i is request position_ + i
    std::uint64_t position_; // under lock_
    // Under lock_: when the peer turned to the entry at the position, as far as its answers show
    // (its time runs from then, lag included); the last answer, and the frame of what it answered.
    std::uint32_t start_ = 0;
    std::optional<std::uint32_t> lastAnswerAt_;
    std::uint32_t lastAnswerFrame_ = 0;
    bool lastWasLoadValue_ = false;
    Pace readPace_;  // under lock_
    Pace writePace_; // under lock_
    // Under lock_: the peer's time for any request its answers back to back show, a load's values
    // too; the pace of the keep-alives and the other reads of object 0, which queue behind its work.
    Pace workPace_;
    std::optional<std::int64_t> writeOwnMs_;      // under lock_
    // Under lock_: the objects the peer pushed since the last value of the load at the position,
    // and the least time between two of its values.
    DistinctKeys loadPushes_;
    std::optional<std::int64_t> loadPaceMs_;
    std::optional<std::int64_t> lastRoundTripMs_; // under lock_
    std::int64_t lagMs_ = 0; // under lock_: the path's delay of the last answer, beyond the peer's work
    std::uint32_t frames_ = 0;    // under lock_: frames that left
    DistinctKeys pushed_;         // under lock_: the objects the peer pushes
    DistinctKeys loadValues_;     // under lock_: the values of the load at the position
    std::array<std::uint32_t, kWitnesses> witnesses_{}; // under lock_: objects last read
    std::size_t witnessesNoted_ = 0;
    std::deque<Load> loads_;          // under lock_: the latest loads, oldest first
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
