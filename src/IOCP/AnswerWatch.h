#pragma once

#include "IOCP/AspFrame.h"
#include "IOCP/DistinctKeys.h"
#include "IOCP/LoadLedger.h"
#include "IOCP/ObjectKey.h"
#include "IOCP/PushedObjects.h"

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
// The peer answers in order, so the record has one position, moved only by what proves it: an
// acknowledge or error naming a request, a value of the object read at the position (only writes,
// whose acknowledge a peer may leave out, reads answered ahead or reads a value may have answered
// before it), a load's values once the peer reached its command. Any other value is pushed,
// known by order alone: a value of an object whose first read owed still has a request before it
// that needs an answer, or of which no read is owed. A push moves nothing and renews no time; its
// object counts as pushed for the bound after it (PushedObjects), so that it may be left unread
// while its pushes keep it current, and is read again once they stop. A read of object 0, which a
// hung peer's network side may answer, proves only itself, at the position. Each answer is timed
// from when the peer could turn to it: answers back to back tell the pace of their kind, any other
// counts up to twice its pace and the rest is the path's delay. The link is lost when the request
// at the position is the bound past when the peer turned to it.
//
// What the protocol leaves ambiguous, and how the record decides it:
// - A value of an object the peer pushed within the bound answers no read of it: it cannot be told
//   from a push, and the record must never run ahead of the peer. The first such value that meets
//   the read while it is the first owed may be its answer: the peer may have turned to what follows
//   only then, and the read stays passable by the next answer after it. Before such a value the
//   read is owed as any other: the peer answers in order, so its answer comes while it is the
//   first owed, and a push that comes before cannot be it. Each read from the head on whose object
//   is pushed within the bound waits a read's pace more (twice its pace; the bound, until a read
//   told the pace). A peer that hangs there and goes on pushing is found that much later, at most
//   about two bounds after it turned to the read. The first value that may be the answer of the
//   read it meets marks nothing pushed, so that answers to reads of an object renew no push of it.
// - A value of the object read at the position that the peer did not push within the bound answers
//   that read, though it may be the first of its pushes: the record then runs ahead by that read.
//   So that a slow peer keeps its link, each later value of that object before the next answer may
//   be the read's own answer, and the request after it is taken as turned to as late as that, up to
//   twice the read's pace (the bound, until a read told the pace) after the first; such a value
//   is noted as a push, so the object counts as pushed up to a bound longer than its pushes went.
//   An error of that object before the next answer, with a request before its next read that
//   needs an answer, is the read's own answer: it passes nothing (a refused load among them). So
//   is one of a read a value may have answered, once values that may be pushes were taken for a
//   load not yet acknowledged and passed it: until the load's command is answered. A value of an
//   object the peer pushed before tells no pace and passes no write, whose acknowledge may still
//   come; nor does a value before a load command's answer.
// - The values that come while a load command is at the head, before or after its acknowledge,
//   are that load's: each object the load has not brought is its progress, so a load acknowledged
//   after its values is timed and ends as one acknowledged first. Once the peer may have reached a
//   load command a value marks nothing pushed (it may be the load's); before, it cannot be one. A
//   load's value of an object it brought before (a push of it came first) cannot be seen: each
//   such object since its last new value waits a pace more: the longest time between two of the
//   load's values with none brought again between, or a read's pace when longer (the bound, until
//   either was told). A peer hung in its load that sends values of objects its load has not
//   brought looks like one loading.
// - A peer slower than a keep-alive a second owes the keep-alives sent during its loads, and a peer
//   behind a path whose delay grows looks the same while it works without a pause: both are taken
//   for slow, so that the slow peer keeps its link. The delay shows once a request goes the bound
//   past when it left and when the answer before it came, or sooner beyond twice the pace answers
//   back to back told. A peer that hangs owing N keep-alives, its network side answering each new
//   one, is found about N seconds late; so is one that hangs while it goes on pushing every object
//   the program reads, which leaves nothing but the keep-alive to ask.
//
// Threading: RequestsSent and the Expect calls from the senders and the timer thread,
// AnswersReceived from one reader at a time, the rest from any thread; one lock guards the record
// and is never held while calling out. Ticks are the link's clock's, passed in.
class AnswerWatch {
public:
    // Entries an answer looks at from the position.
    static constexpr std::size_t kSearchWindow = 64;
    // Distinct values a load counts as its progress, at most.
    static constexpr std::size_t kMaxLoadValues = 65536;
    // Gaps between answers back to back that tell a kind's pace.
    static constexpr std::size_t kPaceGaps = 16;

    using LoadOutcome = LoadLedger::Outcome;

    // Requests are numbered from 1.
    explicit AnswerWatch(int limitMs);

    // The next write of (id, sid) to leave is a load command, which makes the peer send its
    // values. Returns the load's number for LoadOutcomeOf.
    std::uint32_t ExpectLoadAfterWrite(std::uint16_t id, std::uint16_t sid);
    LoadOutcome LoadOutcomeOf(std::uint32_t load) const;
    // The writes from request first on make one load (the program's values written into the
    // peer), until WritesEnd names its last request. Returns the load's number.
    std::uint32_t ExpectWritesAnswered(std::uint64_t first);
    void WritesEnd(std::uint32_t load, std::uint64_t last);

    // Whether the peer pushed key within the bound before now.
    bool Pushes(std::uint32_t key, std::uint32_t now) const;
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
        Loading,       // a load command whose values come before its acknowledge
        Acknowledged,  // a load command the peer acknowledged: the load's values
        AnsweredAhead, // a read of object 0 answered while something before it is still owed
    };
    struct Entry {
        std::uint32_t key;   // id | sid << 16
        std::uint32_t left;  // tick it left
        std::uint32_t frame; // which frame it left in
        Kind kind;
        State state;
        bool valueMet; // a read: a value came that may have been its answer
    };
    // The load at the position: the objects it brought, those it brought again since its last new
    // value, and the longest time between two of its values with nothing brought again between.
    struct LoadUnderWay {
        DistinctKeys values;
        DistinctKeys again;
        std::optional<std::int64_t> paceMs;
    };
    // The last read a value answered, which a push of its object may have been.
    struct ValueAnswer {
        std::uint32_t key;
        std::uint32_t at;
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
        return ObjectKey(packet.Id(), packet.Sid());
    }

    void Append(const ASPPacket& packet, std::uint32_t now, std::uint32_t frame);
    void Take(const ASPPacket& packet, std::uint32_t now);
    void TakeValue(std::uint32_t key, std::uint32_t now);
    void TakeLoadValue(std::size_t at, std::uint32_t key, std::uint32_t now);
    void TakePush(std::uint32_t key, std::uint32_t now);
    // An acknowledge or an error, which nobody pushes.
    void TakeNamed(std::uint32_t key, bool error, std::uint32_t now);
    // An answer naming object 0, which the peer's network side may send alone.
    void TakeNetworkAnswer(std::uint32_t key, std::uint32_t now);
    // The first entry within the window that matches.
    template <typename Match>
    std::optional<std::size_t> Find(Match&& match) const;
    static bool MayBeAnswered(const Entry& entry);
    std::optional<std::size_t> ReadAfterLoad(std::size_t at, std::uint32_t key) const;
    bool WriteBefore(std::size_t at) const;
    std::uint32_t ReadCreditMs() const;
    bool Unpassed(std::size_t at) const;
    // The first entry from `from` on neither answered ahead nor a read a value may have answered
    // (the end when none is).
    std::size_t FirstToAnswer(std::size_t from) const;
    // The first entry from `from` on not answered ahead (the end when none is).
    std::size_t FirstNotAhead(std::size_t from) const;
    // The peer answered entry `at`, passing those before it; a load goes on when `continues`; an
    // answer that may be a push tells no pace.
    void Answered(std::size_t at, std::uint32_t now, bool continues = false, bool tellsPace = true);
    // How much of an answer that reached the program at now and took `took` was the peer's work.
    std::int64_t WorkOf(std::size_t at, std::uint32_t now, std::int64_t took, bool backToBack, bool loadValue);
    void Pop();
    // What a load may have brought unseen (its values of objects it brought before), or the reads
    // from the head on may have had answered unseen (their objects pushed).
    std::int64_t UnseenMs(std::uint32_t now) const;
    std::int64_t UnseenReadsMs(std::uint32_t now) const;
    // The first entry the peer must answer: not a write, not answered ahead.
    std::optional<std::size_t> Head() const;
    bool LoadingAtHead() const;
    bool LoadReached() const;
    static bool IsLoading(const Entry& entry)
    {
        return entry.state == State::Loading || entry.state == State::Acknowledged;
    }
    Pace& PaceOf(Kind kind) { return kind == Kind::Read ? readPace_ : kind == Kind::NetworkRead ? workPace_ : writePace_; }
    // The time a request of that kind may take.
    std::int64_t PaceMsOf(Kind kind) const;
    void NoteAnswered(std::uint64_t request);
    // What other threads see of the record.
    void PublishPosition();
    void PublishSent();

    const int limitMs_;
    mutable std::mutex lock_;
    // Under lock_ from here to the atomics.
    std::deque<Entry> owed_; // entry i is request position_ + i
    std::uint64_t position_ = 1;
    std::uint32_t frames_ = 0;
    // When the peer turned to the entry at the position, as far as its answers show (its time runs
    // from then, lag included); the last answer, and the frame of what it answered.
    std::uint32_t start_ = 0;
    std::optional<std::uint32_t> lastAnswerAt_;
    std::uint32_t lastAnswerFrame_ = 0;
    bool lastWasLoadValue_ = false;
    Pace readPace_;
    Pace writePace_;
    // Any request's time as answers back to back show it, a load's values too: the keep-alives and
    // the other reads of object 0 queue behind the peer's work.
    Pace workPace_;
    // A write's own time, beyond the round trip the last read that was turned to as it left showed.
    std::optional<std::int64_t> writeOwnMs_;
    std::optional<std::int64_t> lastRoundTripMs_;
    std::int64_t lagMs_ = 0; // the path's delay of the last answer, beyond the peer's work
    PushedObjects pushed_;
    std::optional<ValueAnswer> valueAnswer_;
    LoadUnderWay load_;
    LoadLedger loads_;
    std::atomic<std::uint64_t> positionSeen_{1};
    std::atomic<std::uint64_t> nextSeen_{1};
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
        // Under the lock, the record itself tells what is owed: a request may have left since.
        if (!guard.owns_lock())
            guard = std::unique_lock(lock_);
        if (!tick)
            tick = now();
        Take(packet, *tick);
    });
    if (guard.owns_lock())
        PublishPosition();
}

} // namespace iocp
