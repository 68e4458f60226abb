// The record of what a peer owes, on a clock the test sets: what answers what, when the link is
// lost, and what the peer answered to its loads. The bound is 800 ms throughout; requests are
// numbered from 1 in the order they leave.
#include "IOCP/AnswerWatch.h"

#include "IOCP/AspFrame.h"
#include "IOCP/LoadLedger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kBound = 800;

struct Packet {
    std::uint8_t type;
    std::uint16_t id;
    std::uint16_t sid;
};

Packet Read(std::uint16_t id, std::uint16_t sid) { return {iocp::kAspTypeRead, id, sid}; }
Packet WriteInt(std::uint16_t id, std::uint16_t sid) { return {iocp::kAspTypeWriteInts, id, sid}; }
Packet Data(std::uint16_t id, std::uint16_t sid) { return {0x1A, id, sid}; }
Packet Error(std::uint16_t id, std::uint16_t sid) { return {0x1C, id, sid}; }
Packet Ack(std::uint16_t id, std::uint16_t sid) { return {0x1B, id, sid}; }
const Packet kKeepAlive = Read(0, 0);
const Packet kKeepAliveAnswer = Error(0, 0);
const Packet kLoadAll = WriteInt(1, 100);

using Outcome = iocp::AnswerWatch::LoadOutcome;

Bytes Frame(const std::vector<Packet>& packets)
{
    iocp::AspFrameWriter writer;
    for (const Packet& p : packets)
        writer.AddPacket(p.type, p.id, p.sid, p.type == iocp::kAspTypeRead ? Bytes{} : Bytes{1, 0, 0, 0});
    return writer.Finish();
}

// What a link sends and receives, step by step, on the test's clock.
struct Step {
    std::uint32_t at;
    bool sent; // else received
    std::vector<Packet> packets;
};

Step Sent(std::uint32_t at, std::vector<Packet> packets) { return {at, true, std::move(packets)}; }
Step Received(std::uint32_t at, std::vector<Packet> packets) { return {at, false, std::move(packets)}; }

void Play(iocp::AnswerWatch& watch, const Step& step)
{
    const Bytes frame = Frame(step.packets);
    if (step.sent)
        watch.RequestsSent(frame.data(), step.at);
    else
        watch.AnswersReceived([&](const auto& take) { iocp::AspForEachPacket(frame.data(), take); },
                              [at = step.at] { return at; });
}

const std::uint32_t kLoadAllKey = iocp::ObjectKey(1, 100);
const std::uint32_t kLoadEndKey = iocp::ObjectKey(0, 999);

// The steps played in the order of their ticks (those of one tick in the order given) up to
// `until`, the watch looked at after each tick: the first tick at which it finds the peer overdue.
std::optional<std::uint32_t> OverdueAt(iocp::AnswerWatch& watch, std::vector<Step> steps, std::uint32_t until)
{
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    std::optional<std::uint32_t> overdue;
    std::size_t next = 0;
    for (std::uint32_t tick = 0; tick <= until; ++tick) {
        for (; next < steps.size() && steps[next].at == tick; ++next)
            Play(watch, steps[next]);
        if (!overdue && watch.IsOverdue(tick))
            overdue = tick;
    }
    return overdue;
}


Step EachFrom(std::uint32_t from, std::uint32_t every, int count, bool sent, std::vector<Packet> packets,
              std::vector<Step>& steps)
{
    for (int i = 0; i < count; ++i)
        steps.push_back({from + every * std::uint32_t(i), sent, packets});
    return steps.back();
}

// Twelve writes of (5, 10) that the peer acknowledges one each 100 ms, with live reads behind them.
std::vector<Step> SlowWritesWithReadsBehind()
{
    std::vector<Packet> burst(12, WriteInt(5, 10));
    burst.push_back(Read(48, 100));
    burst.push_back(Read(48, 102));
    std::vector<Step> steps = {Sent(0, burst)};
    EachFrom(100, 100, 12, false, {Ack(5, 10)}, steps);
    steps.push_back(Received(1300, {Data(48, 100)}));
    steps.push_back(Received(1400, {Data(48, 102)}));
    return steps;
}

struct LossRow {
    const char* name;
    std::vector<Step> steps;
    std::optional<std::uint32_t> lostAt;
    std::uint64_t position; // where the record ends
};

// What answers a request, and when a peer that stops answering is lost: a bound after the later of
// the oldest request owed leaving and the last answer.
TEST(AnswerWatchTest, APeerIsJudgedByWhatItAnswers)
{
    std::vector<LossRow> rows = {
        {"a read answered by its value", {Sent(0, {Read(5, 1)}), Received(100, {Data(5, 1)})}, std::nullopt, 2},
        {"a read answered by an error", {Sent(0, {Read(5, 1)}), Received(100, {Error(5, 1)})}, std::nullopt, 2},
        {"an acknowledge passes the reads before its write",
         {Sent(0, {Read(5, 1), Read(6, 1), WriteInt(7, 1)}), Received(100, {Ack(7, 1)})}, std::nullopt, 4},
        {"a value passes the writes before its read",
         {Sent(0, {WriteInt(7, 1), WriteInt(7, 2), Read(5, 1)}), Received(100, {Data(5, 1)})}, std::nullopt, 4},
        {"values of other objects are pushes", {Sent(0, {Read(5, 1)})}, kBound, 1},
        {"a value of a read behind an owed one is a push",
         {Sent(0, {Read(5, 1), Read(6, 1)}), Received(100, {Data(6, 1)})}, kBound, 1},
        {"a keep-alive's answer behind an owed read counts nothing",
         {Sent(0, {Read(5, 1)}), Sent(100, {kKeepAlive}), Received(200, {kKeepAliveAnswer})}, kBound, 1},
        {"a keep-alive's answer behind writes alone counts",
         {Sent(0, {WriteInt(7, 1)}), Sent(100, {kKeepAlive}), Received(200, {kKeepAliveAnswer})}, std::nullopt, 3},
        {"a read answered late, after the answer before it",
         {Sent(0, {Read(5, 1), Read(6, 1)}), Received(700, {Data(5, 1)}), Received(1400, {Data(6, 1)})}, std::nullopt,
         3},
        {"a read owed the bound after the last answer",
         {Sent(0, {Read(5, 1), Read(6, 1)}), Received(700, {Data(5, 1)})}, 700 + kBound, 2},
        {"slow writes with live reads behind them", SlowWritesWithReadsBehind(), std::nullopt, 15},
        {"slow writes, a push of a live read taken for its answer, and the acknowledges after it", {}, std::nullopt,
         15},
        {"a hang after the slow writes", {}, 1200 + kBound, 13},
    };
    rows[11].steps = SlowWritesWithReadsBehind();
    rows[11].steps.push_back(Received(250, {Data(48, 100)}));
    rows[12].steps = SlowWritesWithReadsBehind();
    rows[12].steps.resize(13); // the acknowledges only
    EachFrom(100, 100, 20, false, {Data(6, 1)}, rows[4].steps);
    for (const LossRow& row : rows) {
        iocp::AnswerWatch watch(kBound);
        EXPECT_EQ(OverdueAt(watch, row.steps, 3000), row.lostAt) << row.name;
        EXPECT_EQ(watch.Position(), row.position) << row.name;
    }
}

// A load is its command and what is sent after it up to its end marker: while it is owed, any value
// is its progress, and the marker's answer ends it, whatever was sent inside it.
TEST(AnswerWatchTest, ALoadIsOwedUntilItsEndMarkerIsAnswered)
{
    const auto values = [](std::uint32_t from, std::uint32_t every, int count, std::uint16_t id) {
        std::vector<Step> steps;
        for (int n = 0; n < count; ++n)
            steps.push_back(Received(from + every * std::uint32_t(n), {Data(id, std::uint16_t(n + 1))}));
        return steps;
    };
    const auto join = [](std::vector<Step> a, const std::vector<Step>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const Step load = Sent(0, {kLoadAll, Read(0, 999)});
    const std::vector<LossRow> rows = {
        {"values of any object, one each 500 ms",
         join({load, Received(100, {Ack(1, 100)}), Received(5100, {Error(0, 999)})}, values(500, 500, 9, 3000)),
         std::nullopt, 3},
        {"acknowledged after its values, behind a write whose acknowledge the peer left out",
         join({Sent(0, {WriteInt(7, 1), kLoadAll, Read(0, 999)}), Received(3100, {Ack(1, 100)}),
               Received(3200, {Error(0, 999)})},
              values(300, 300, 10, 20)),
         std::nullopt, 4},
        {"a read inside it, of an object it does not bring, answered with a value",
         {Sent(0, {kLoadAll, Read(5, 11), Read(0, 999)}), Received(100, {Ack(1, 100)}), Received(200, {Data(20, 1)}),
          Received(300, {Data(5, 11)}), Received(400, {Error(0, 999)})},
         std::nullopt, 4},
        {"hung after its first value", {load, Received(100, {Ack(1, 100)}), Received(200, {Data(20, 1)})},
         200 + kBound, 2},
        {"its marker answered by a network side while a read before it is owed",
         {Sent(0, {Read(5, 1), kLoadAll, Read(0, 999)}), Received(100, {Error(0, 999)})}, kBound, 1},
    };
    for (const LossRow& row : rows) {
        iocp::AnswerWatch watch(kBound);
        watch.ExpectLoadAfterWrite(kLoadAllKey, kLoadEndKey);
        EXPECT_EQ(OverdueAt(watch, row.steps, 6000), row.lostAt) << row.name;
        EXPECT_EQ(watch.Position(), row.position) << row.name;
    }
}

// A read of (20, 1) queued behind a load that brings (20, 1), pushed twice while the load runs:
// the pushes are the load's progress, and the read waits for its own answer after the load's end.
TEST(AnswerWatchTest, AReadBehindALoadWaitsForItsOwnAnswer)
{
    iocp::AnswerWatch watch(kBound);
    const std::uint32_t load = watch.ExpectLoadAfterWrite(kLoadAllKey, kLoadEndKey);
    Play(watch, Sent(0, {kLoadAll, Read(0, 999)}));
    Play(watch, Sent(50, {Read(20, 1)}));
    EXPECT_TRUE(watch.ReadOwed(iocp::ObjectKey(20, 1)));
    std::uint32_t at = 100;
    Play(watch, Received(at, {Ack(1, 100)}));
    for (std::uint16_t n = 1; n <= 20; ++n, at += 600)
        Play(watch, Received(at, {Data(20, n), Data(20, 1)}));
    EXPECT_FALSE(watch.IsOverdue(at));
    EXPECT_EQ(watch.Position(), 2u) << "the load and its read are owed";
    Play(watch, Received(at, {Error(0, 999)}));
    EXPECT_EQ(watch.Position(), 3u);
    EXPECT_EQ(watch.LoadOutcomeOf(load), Outcome::Answered);
    EXPECT_TRUE(watch.ReadOwed(iocp::ObjectKey(20, 1)));
    Play(watch, Received(at + 100, {Data(20, 1)}));
    EXPECT_EQ(watch.Position(), 4u);
    EXPECT_FALSE(watch.ReadOwed(iocp::ObjectKey(20, 1)));
    EXPECT_EQ(watch.MsLeft(at + 100), std::nullopt);
}

// What a peer answers, and the outcome of a load that makes.
struct OutcomeRow {
    const char* name;
    std::vector<Packet> received;
    Outcome outcome;
};

// What the peer answered to a load: its command's acknowledge or error, whether its values came
// before or after; with neither, its end marker's answer ends it as answered.
TEST(AnswerWatchTest, ALoadsOutcomeIsWhatThePeerAnsweredToIt)
{
    const OutcomeRow rows[] = {
        {"nothing yet", {}, Outcome::Pending},
        {"acknowledged", {Ack(1, 100)}, Outcome::Answered},
        {"values without an acknowledge yet", {Data(20, 1), Data(3000, 7)}, Outcome::Pending},
        {"values, then its acknowledge", {Data(20, 1), Ack(1, 100), Error(0, 999)}, Outcome::Answered},
        {"acknowledged, then values", {Ack(1, 100), Data(20, 1), Error(0, 999)}, Outcome::Answered},
        {"values, then its marker without an acknowledge", {Data(20, 1), Error(0, 999)}, Outcome::Answered},
        {"refused", {Error(1, 100)}, Outcome::Refused},
        {"refused, then the marker", {Error(1, 100), Error(0, 999)}, Outcome::Refused},
        {"values, then an error of its command", {Data(20, 1), Error(1, 100)}, Outcome::Refused},
        {"an error of the read after the marker, then its command's late error",
         {Error(5, 1), Error(1, 100)}, Outcome::Refused},
    };
    for (const OutcomeRow& row : rows) {
        iocp::AnswerWatch watch(kBound);
        const std::uint32_t load = watch.ExpectLoadAfterWrite(kLoadAllKey, kLoadEndKey);
        Play(watch, Sent(0, {kLoadAll, Read(0, 999), Read(5, 1)}));
        Play(watch, Received(10, row.received));
        EXPECT_EQ(watch.LoadOutcomeOf(load), row.outcome) << row.name;
    }
    iocp::AnswerWatch watch(kBound);
    EXPECT_EQ(watch.LoadOutcomeOf(watch.ExpectLoadAfterWrite(kLoadAllKey, kLoadEndKey)), Outcome::Pending)
        << "not sent yet";
    EXPECT_EQ(watch.LoadOutcomeOf(12345), Outcome::Unknown);
    const std::uint32_t first = watch.ExpectLoadAfterWrite(kLoadAllKey, kLoadEndKey);
    for (std::size_t more = 0; more < iocp::LoadLedger::kKept; ++more)
        watch.ExpectLoadAfterWrite(kLoadAllKey, kLoadEndKey);
    EXPECT_EQ(watch.LoadOutcomeOf(first), Outcome::Unknown) << "forgotten behind the later ones";
}

// The program's values pushed as a load (requests 2 to 5): the peer refused them when it answered
// each of their writes with an error, counted also where a value passed the write first. A read
// among them (48, 100) and a write before them (7, 1) do not count.
TEST(AnswerWatchTest, APushsOutcomeIsWhatThePeerAnsweredToItsWrites)
{
    const OutcomeRow rows[] = {
        {"nothing yet", {}, Outcome::Pending},
        {"only the write before it refused", {Error(7, 1)}, Outcome::Pending},
        {"not passed yet", {Ack(7, 1), Error(5, 1)}, Outcome::Pending},
        {"every write refused",
         {Ack(7, 1), Error(5, 1), Error(5, 2), Data(48, 100), Error(5, 3), Error(0, 999)}, Outcome::Refused},
        {"every write refused, a push of the read among them taken for its answer first",
         {Ack(7, 1), Data(48, 100), Error(5, 1), Error(5, 2), Data(48, 100), Error(5, 3), Error(0, 999)},
         Outcome::Refused},
        {"one write taken", {Error(7, 1), Error(5, 1), Ack(5, 2), Data(48, 100), Error(5, 3), Error(0, 999)},
         Outcome::Answered},
        {"one write refused, the others unanswered", {Ack(7, 1), Data(48, 100), Error(5, 3), Error(0, 999)},
         Outcome::Answered},
    };
    for (const OutcomeRow& row : rows) {
        iocp::AnswerWatch watch(kBound);
        Play(watch, Sent(0, {WriteInt(7, 1)}));
        const std::uint32_t push = watch.ExpectWritesAnswered(2);
        Play(watch, Sent(5, {WriteInt(5, 1), WriteInt(5, 2), Read(48, 100)}));
        Play(watch, Sent(6, {WriteInt(5, 3)}));
        watch.WritesEnd(push, 5);
        Play(watch, Sent(7, {Read(0, 999)}));
        std::uint32_t at = 10;
        for (const Packet& packet : row.received)
            Play(watch, Received(at++, {packet}));
        EXPECT_EQ(watch.LoadOutcomeOf(push), row.outcome) << row.name;
    }
    {
        // A write of the load's objects again behind its marker: the late error of the write a
        // push passed is that write's, not the later one's, and passes nothing the peer still holds.
        iocp::AnswerWatch watch(kBound);
        Play(watch, Sent(0, {WriteInt(7, 1)}));
        const std::uint32_t push = watch.ExpectWritesAnswered(2);
        Play(watch, Sent(5, {WriteInt(5, 1), WriteInt(5, 2), Read(48, 100)}));
        Play(watch, Sent(6, {WriteInt(5, 3)}));
        watch.WritesEnd(push, 5);
        Play(watch, Sent(7, {Read(0, 999), WriteInt(5, 1)}));
        std::uint32_t at = 10;
        for (const Packet& packet : {Ack(7, 1), Data(48, 100), Error(5, 1)})
            Play(watch, Received(at++, {packet}));
        EXPECT_EQ(watch.LoadOutcomeOf(push), Outcome::Pending) << "written again behind the marker";
        for (const Packet& packet : {Error(5, 2), Data(48, 100), Error(5, 3), Error(0, 999)})
            Play(watch, Received(at++, {packet}));
        EXPECT_EQ(watch.LoadOutcomeOf(push), Outcome::Refused) << "written again behind the marker";
    }
    iocp::AnswerWatch watch(kBound);
    const std::uint32_t empty = watch.ExpectWritesAnswered(1);
    watch.WritesEnd(empty, 0);
    EXPECT_EQ(watch.LoadOutcomeOf(empty), Outcome::Answered) << "nothing written";
}

TEST(AnswerWatchTest, RequestsAreNumberedFromOneInTheOrderTheyLeave)
{
    iocp::AnswerWatch watch(kBound);
    EXPECT_EQ(watch.Position(), 1u);
    EXPECT_EQ(watch.NextRequest(), 1u);
    Play(watch, Sent(0, {Read(5, 1), WriteInt(6, 1)}));
    EXPECT_EQ(watch.Position(), 1u);
    EXPECT_EQ(watch.NextRequest(), 3u);
    EXPECT_TRUE(watch.ReadOwed(iocp::ObjectKey(5, 1)));
    EXPECT_FALSE(watch.ReadOwed(iocp::ObjectKey(6, 1))) << "a write";
    Play(watch, Received(10, {Data(5, 1), Ack(6, 1)}));
    EXPECT_EQ(watch.Position(), 3u);
    EXPECT_EQ(watch.LastAnswered(), 2u);
    EXPECT_FALSE(watch.ReadOwed(iocp::ObjectKey(5, 1)));
}

TEST(AnswerWatchTest, TheClockMayWrap)
{
    const std::uint32_t start = 0xFFFFFF00u;
    iocp::AnswerWatch watch(kBound);
    Play(watch, Sent(start, {Read(1, 1), Read(1, 2)}));
    Play(watch, Received(start + 0x80, {Data(1, 1)}));
    EXPECT_EQ(watch.MsLeft(start + 0x180), kBound - 0x100);
    EXPECT_FALSE(watch.IsOverdue(start + 0x80 + kBound - 1));
    EXPECT_TRUE(watch.IsOverdue(start + 0x80 + kBound));
}

} // namespace
