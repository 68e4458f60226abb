// The record of what a peer owes, on a clock the test sets: what moves the peer's position, and
// when the entry at the position is overdue. The limit is 800 ms throughout; requests are numbered
// from 1 in the order they leave.
#include "IOCP/AnswerWatch.h"

#include "DescribedRange.h"
#include "IOCP/AspFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kLimit = 800;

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

// A watch whose next load-all (1, 100) asks for (20, 1) to (20, loadValues).
std::unique_ptr<iocp::AnswerWatch> Watch(std::uint16_t loadValues = 0)
{
    auto watch = std::make_unique<iocp::AnswerWatch>(kLimit);
    if (loadValues > 0)
        watch->ExpectLoadAfterWrite(1, 100, std::make_shared<iocp::test::DescribedRange>(20, loadValues));
    return watch;
}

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

// A read is answered by a data or error packet naming it; nothing else answers it, however many
// frames arrive.
TEST(AnswerWatchTest, OnlyDataOrErrorOfTheReadsObjectAnswersIt)
{
    struct Row {
        const char* name;
        std::vector<Packet> received;
        bool answered;
    };
    const Row rows[] = {
        {"integer data (kind 2)", {Data(5, 1)}, true},
        {"float data (kind 1)", {{0x21, 5, 1}}, true},
        {"16-bit data, handed on as nothing", {{0x12, 5, 1}}, true},
        {"error (kind 4)", {{0x1C, 5, 1}}, true},
        {"error (kind 5)", {{0x0D, 5, 1}}, true},
        {"an empty frame", {}, false},
        {"acknowledge", {Ack(5, 1)}, false},
        {"kinds 0, 6 and 7", {{0x18, 5, 1}, {0x1E, 5, 1}, {0x1F, 5, 1}}, false},
        {"data of another sub-id", {Data(5, 2)}, false},
        {"data of another object", {Data(6, 1)}, false},
        {"the keep-alive's answer", {kKeepAliveAnswer}, false},
    };
    for (const Row& row : rows) {
        const auto watch = Watch();
        Play(*watch, Sent(1000, {Read(5, 1)}));
        Play(*watch, Received(1200, row.received));
        EXPECT_EQ(watch->MsLeft(1200), row.answered ? std::nullopt : std::optional<int>(kLimit - 200)) << row.name;
        EXPECT_EQ(watch->IsOverdue(1000 + kLimit), !row.answered) << row.name;
        EXPECT_EQ(watch->Position(), row.answered ? 2u : 1u) << row.name;
    }
}

// Only what proves where the peer is moves its position. The link sends, at 0, the writes
// (26, 1) to (26, 3) and the read (48, 100) behind them (requests 1 to 4); the rows receive at 100.
TEST(AnswerWatchTest, OnlyWhatProvesWhereThePeerIsMovesItsPosition)
{
    struct Row {
        const char* name;
        std::vector<Packet> received;
        std::uint64_t position;
    };
    const Row rows[] = {
        {"nothing", {}, 1},
        {"the first write acknowledged", {Ack(26, 1)}, 2},
        {"the first write refused", {Error(26, 1)}, 2},
        {"every write acknowledged, in order", {Ack(26, 1), Ack(26, 2), Ack(26, 3)}, 4},
        {"everything answered, in order", {Ack(26, 1), Ack(26, 2), Ack(26, 3), Data(48, 100)}, 5},
        // Nobody pushes acknowledges or errors: the peer passed the writes before unanswered.
        {"the third write acknowledged alone", {Ack(26, 3)}, 4},
        {"the read refused alone", {Error(48, 100)}, 5},
        // A value may come unasked: it proves nothing while writes before its read are owed.
        {"the read's value alone", {Data(48, 100)}, 1},
        {"the read's value first, then the acknowledges", {Data(48, 100), Ack(26, 1), Ack(26, 2), Ack(26, 3)}, 4},
        {"a value of a write's object", {Data(26, 1)}, 1},
        {"an acknowledge of an object not written", {Ack(27, 1)}, 1},
        // A peer's network side may answer the keep-alive while the peer itself hangs.
        {"the answer of a keep-alive never sent", {kKeepAliveAnswer}, 1},
    };
    for (const Row& row : rows) {
        const auto watch = Watch();
        Play(*watch, Sent(0, {WriteInt(26, 1), WriteInt(26, 2), WriteInt(26, 3), Read(48, 100)}));
        Play(*watch, Received(100, row.received));
        EXPECT_EQ(watch->Position(), row.position) << row.name;
        EXPECT_EQ(watch->NextRequest(), 5u) << row.name;
    }
}

// The answer of a keep-alive shows the peer's network side is there, not that the peer itself
// works: it passes the writes before the keep-alive, which a peer may leave unanswered, never a
// read or a load. Behind a read it is paid, and passed with the read once that is answered.
TEST(AnswerWatchTest, AKeepAlivesAnswerPassesOnlyTheWritesBeforeIt)
{
    struct Row {
        const char* name;
        std::vector<Packet> sent;
        std::vector<Packet> received;
        std::uint64_t position;
    };
    const Row rows[] = {
        {"behind writes", {WriteInt(26, 1), WriteInt(26, 2), kKeepAlive}, {kKeepAliveAnswer}, 4},
        {"behind a read", {Read(5, 1), kKeepAlive}, {kKeepAliveAnswer}, 1},
        {"behind a read, then the read answered", {Read(5, 1), kKeepAlive}, {kKeepAliveAnswer, Data(5, 1)}, 3},
        {"two behind a read, one answered, then the read", {Read(5, 1), kKeepAlive, kKeepAlive},
         {kKeepAliveAnswer, Data(5, 1)}, 3},
        {"behind a load-all", {kLoadAll, kKeepAlive}, {kKeepAliveAnswer}, 1},
        {"behind a load under way", {kLoadAll, kKeepAlive}, {Ack(1, 100), kKeepAliveAnswer}, 1},
        {"between writes and a read", {WriteInt(26, 1), kKeepAlive, Read(5, 1)}, {kKeepAliveAnswer}, 3},
    };
    for (const Row& row : rows) {
        const auto watch = Watch(5);
        Play(*watch, Sent(0, row.sent));
        Play(*watch, Received(100, row.received));
        EXPECT_EQ(watch->Position(), row.position) << row.name;
    }
}

// The entry at the position is timed from when the peer reached it: when the answer before it
// came, or when it left, whichever is later. A peer working through a long queue, an answer each
// 700 ms, keeps its link however long the queue; one that takes longer than the limit for one
// answer is overdue a limit after the answer before; one answering each read a growing time after
// it left, each read sent once the last is answered, is overdue once a read has waited the limit.
TEST(AnswerWatchTest, TheEntryAtThePositionIsTimedFromWhenThePeerReachedIt)
{
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::uint32_t> overdueAt;
    };
    std::vector<Step> queue = {Sent(0, {})};
    for (std::uint16_t n = 1; n <= 20; ++n) {
        queue.front().packets.push_back(Read(48, n));
        queue.push_back(Received(700u * n, {Data(48, n)}));
    }
    std::vector<Step> stalls = queue;
    stalls.erase(stalls.begin() + 11, stalls.end()); // the tenth answer at 7000, then none
    // Read n (from 0) leaves when read n - 1 is answered and is answered 600 + 100 n later: read 3
    // leaves at 2100 (600 + 700 + 800) and is not answered by 2900.
    std::vector<Step> lagging;
    std::uint32_t at = 0;
    for (std::uint16_t n = 0; n < 5; ++n) {
        lagging.push_back(Sent(at, {Read(48, n)}));
        at += 600 + 100 * n;
        lagging.push_back(Received(at, {Data(48, n)}));
    }
    const Row rows[] = {
        {"twenty reads at once, an answer each 700 ms", queue, std::nullopt},
        {"the same peer stops after its tenth answer", stalls, 7000 + kLimit},
        {"each read answered 100 ms later than the last", lagging, 2100 + kLimit},
        {"a read left long after the last answer", {Sent(0, {Read(1, 1)}), Received(100, {Data(1, 1)}),
                                                    Sent(5000, {Read(1, 2)})}, 5000 + kLimit},
        {"writes acknowledged each 700 ms, a read behind them",
         {Sent(0, {WriteInt(26, 1), WriteInt(26, 2), WriteInt(26, 3), Read(5, 1)}), Received(700, {Ack(26, 1)}),
          Received(1400, {Ack(26, 2)}), Received(2100, {Ack(26, 3)}), Received(2800, {Data(5, 1)})},
         std::nullopt},
        {"the same writes, the read not answered",
         {Sent(0, {WriteInt(26, 1), WriteInt(26, 2), WriteInt(26, 3), Read(5, 1)}), Received(700, {Ack(26, 1)}),
          Received(1400, {Ack(26, 2)}), Received(2100, {Ack(26, 3)})},
         2100 + kLimit},
        // Writes are owed their answers too; the keep-alive that follows them a while later passes
        // them when the peer leaves them unanswered.
        {"a write never answered, nothing behind it", {Sent(0, {WriteInt(26, 1)})}, kLimit},
        {"a write never answered, a keep-alive behind it answered",
         {Sent(0, {WriteInt(26, 1)}), Sent(500, {kKeepAlive}), Received(510, {kKeepAliveAnswer})}, std::nullopt},
    };
    for (const Row& row : rows) {
        const auto watch = Watch();
        EXPECT_EQ(OverdueAt(*watch, row.steps, 20000), row.overdueAt) << row.name;
    }
}

// A load-all write, once acknowledged, owes the values its description names: each described
// value that comes for the first time is progress, up to the last, after which the load is dealt
// with. The write (1, 100) leaves at 0 with the end marker (0, 999) behind it and is acknowledged
// at 50; the description holds (20, 1) to (20, 30), whose values come one each 100 ms from 100 on,
// and the marker is answered 50 ms after the last value the row sends.
TEST(AnswerWatchTest, ALoadsDescribedValuesAreItsProgress)
{
    struct Row {
        const char* name;
        std::uint16_t described;
        std::vector<Packet> (*value)(std::uint16_t n); // what arrives at 100 n, n from 1 to 30
        bool acknowledged;
        std::optional<std::uint32_t> overdueAt;
        std::uint64_t positionAt3000; // before the marker's answer
    };
    const Row rows[] = {
        // The last value (at 3000) ends the load: the marker is the peer's position.
        {"thirty described values", 30, [](std::uint16_t n) { return std::vector<Packet>{Data(20, n)}; }, true,
         std::nullopt, 2},
        {"thirty values, ten described", 10, [](std::uint16_t n) { return std::vector<Packet>{Data(20, n)}; }, true,
         1000 + kLimit, 2},
        {"a value pushed beside each", 30, [](std::uint16_t n) { return std::vector<Packet>{Data(48, 100), Data(20, n)}; },
         true, std::nullopt, 2},
        {"one described value again and again", 30, [](std::uint16_t) { return std::vector<Packet>{Data(20, 1)}; },
         true, 100 + kLimit, 1},
        {"values outside the description", 30,
         [](std::uint16_t n) { return std::vector<Packet>{Data(3000, n)}; }, true, 50 + kLimit, 1},
        {"described values, the load-all never acknowledged", 30,
         [](std::uint16_t n) { return std::vector<Packet>{Data(20, n)}; }, false, kLimit, 1},
    };
    for (const Row& row : rows) {
        const auto watch = Watch(row.described);
        std::vector<Step> steps = {Sent(0, {kLoadAll, Read(0, 999)})};
        if (row.acknowledged)
            steps.push_back(Received(50, {Ack(1, 100)}));
        for (std::uint16_t n = 1; n <= 30; ++n)
            steps.push_back(Received(100u * n, row.value(n)));
        EXPECT_EQ(OverdueAt(*watch, steps, 3000), row.overdueAt) << row.name;
        EXPECT_EQ(watch->Position(), row.positionAt3000) << row.name;
        Play(*watch, Received(3050, {Error(0, 999)}));
        EXPECT_EQ(watch->Position(), 3u) << row.name << ": the marker's answer ends the load";
        EXPECT_EQ(watch->MsLeft(3050), std::nullopt) << row.name;
    }
}

// A value the peer pushed before a load may come again unasked during it: it is no progress of the
// load; a value it answered before is. (20, 1) is read and answered, (20, 2) pushed, before the
// load-all leaves at 1000 (acknowledged at once); the load's values (20, 1) to (20, 4) come at 1100,
// 1200, 1300 and 1400, and nothing else: progress at 1100, 1300 and 1400, and the position stays
// at the load, whose (20, 2) never counted.
TEST(AnswerWatchTest, AValuePushedBeforeALoadIsNoProgressOfIt)
{
    const auto watch = Watch(4);
    std::vector<Step> steps = {Sent(0, {Read(20, 1)}), Received(10, {Data(20, 1)}), Received(20, {Data(20, 2)}),
                               Sent(1000, {kLoadAll}), Received(1000, {Ack(1, 100)})};
    for (std::uint16_t n = 1; n <= 4; ++n)
        steps.push_back(Received(1000u + 100u * n, {Data(20, n)}));
    EXPECT_EQ(OverdueAt(*watch, steps, 3000), 1400 + kLimit);
    EXPECT_EQ(watch->Position(), 2u);
}

// A value of an object the peer pushes (one that came while no read of it was owed) pays the read
// of that object at the position, but proves nothing: the time runs on from the last proof. The
// link sends (48, 100) and (5, 1) at 100 to a peer owing nothing, and (48, 100)'s value comes at
// 200.
TEST(AnswerWatchTest, AValueOfAnObjectThePeerPushesPaysItsReadButProvesNothing)
{
    const std::vector<Step> sent = {Sent(100, {Read(48, 100), Read(5, 1)}), Received(200, {Data(48, 100)})};
    std::vector<Step> hung; // asked (48, 100) again each 200 ms, each paid by a push 50 ms later
    for (std::uint32_t at = 100; at < 3000; at += 200) {
        hung.push_back(Sent(at, {Read(48, 100)}));
        hung.push_back(Received(at + 50, {Data(48, 100)}));
    }
    hung.push_back(Received(0, {Data(48, 100)}));
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::uint32_t> overdueAt;
        std::uint64_t position;
    };
    std::vector<Step> pushedBefore = sent;
    pushedBefore.push_back(Received(0, {Data(48, 100)}));
    std::vector<Step> followedByAnAnswer = pushedBefore;
    followedByAnAnswer.push_back(Received(300, {Data(5, 1)}));
    // The value comes while its read waits behind a keep-alive the peer swallowed: it may be that
    // read's answer, and (48, 100) is no pushed object. The marker's error passes both at 300.
    const std::vector<Step> behindSwallowed = {
        Sent(100, {kKeepAlive, Read(48, 100), Read(0, 999)}), Received(200, {Data(48, 100)}),
        Received(300, {Error(0, 999)}), Sent(400, {Read(48, 100), Read(5, 1)}), Received(500, {Data(48, 100)})};
    const Row rows[] = {
        {"an object never pushed", sent, 200 + kLimit, 2},
        {"an object pushed before", pushedBefore, 100 + kLimit, 2},
        {"an object pushed before, the next read answered", followedByAnAnswer, std::nullopt, 3},
        {"a hung peer pushing the object of every read", hung, 100 + kLimit, 16},
        {"a value whose read waits behind a swallowed request", behindSwallowed, 500 + kLimit, 5},
    };
    for (const Row& row : rows) {
        const auto watch = Watch();
        EXPECT_EQ(OverdueAt(*watch, row.steps, 3000), row.overdueAt) << row.name;
        EXPECT_EQ(watch->Position(), row.position) << row.name;
    }
}

// A question asked again while its earlier copy waits: the peer answers each copy in order, and
// each answer pays the copy at the position, however late; nothing further on is paid by it. The
// serial question (1, 3) leaves at 0 and again at 300 and 600, the load-all and its marker at 650;
// a slow peer answers one request each 700 ms from 700 on.
TEST(AnswerWatchTest, EachCopyOfAQuestionAskedAgainIsPaidInItsTurn)
{
    const auto watch = Watch(2);
    const std::vector<Step> steps = {
        Sent(0, {Read(1, 3)}),         Sent(300, {Read(1, 3)}),         Sent(600, {Read(1, 3)}),
        Sent(650, {kLoadAll, Read(0, 999)}),
        Received(700, {Data(1, 3)}),   Received(1400, {Data(1, 3)}),    Received(2100, {Data(1, 3)}),
        Received(2800, {Ack(1, 100)}), Received(3500, {Data(20, 1)}),   Received(4200, {Data(20, 2)}),
        Received(4900, {Error(0, 999)}),
    };
    EXPECT_EQ(OverdueAt(*watch, steps, 6000), std::nullopt);
    EXPECT_EQ(watch->Position(), 6u);

    // The late answer of the first copy comes while the load-all still waits for its acknowledge:
    // it pays the first copy only.
    const auto early = Watch(2);
    Play(*early, Sent(0, {Read(1, 3), kLoadAll, Read(1, 3)}));
    Play(*early, Received(100, {Data(1, 3)}));
    EXPECT_EQ(early->Position(), 2u);
    Play(*early, Received(200, {Data(1, 3)}));
    EXPECT_EQ(early->Position(), 2u) << "the second copy is not the position";
}

// An acknowledge or error is looked for among the first kSearchWindow entries from the position.
TEST(AnswerWatchTest, AnAnswerFurtherOnIsLookedForWithinTheWindow)
{
    std::vector<Packet> writes;
    for (std::size_t i = 0; i < iocp::AnswerWatch::kSearchWindow; ++i)
        writes.push_back(WriteInt(26, static_cast<std::uint16_t>(i)));
    writes.push_back(WriteInt(27, 0));
    const auto watch = Watch();
    Play(*watch, Sent(0, writes));
    Play(*watch, Received(10, {Ack(27, 0)}));
    EXPECT_EQ(watch->Position(), 1u) << "behind the window";
    Play(*watch, Received(20, {Ack(26, 1)}));
    EXPECT_EQ(watch->Position(), 3u);
    Play(*watch, Received(30, {Ack(27, 0)}));
    EXPECT_EQ(watch->Position(), iocp::AnswerWatch::kSearchWindow + 2);
    EXPECT_EQ(watch->MsLeft(30), std::nullopt);
}

TEST(AnswerWatchTest, RequestsAreNumberedFromOneInTheOrderTheyLeave)
{
    const auto watch = Watch();
    EXPECT_EQ(watch->Position(), 1u);
    EXPECT_EQ(watch->NextRequest(), 1u);
    Play(*watch, Sent(0, {Read(5, 1), WriteInt(6, 1)}));
    EXPECT_EQ(watch->Position(), 1u);
    EXPECT_EQ(watch->NextRequest(), 3u);
    Play(*watch, Received(10, {Data(5, 1), Ack(6, 1)}));
    EXPECT_EQ(watch->Position(), 3u);
}

TEST(AnswerWatchTest, TheClockMayWrap)
{
    const std::uint32_t start = 0xFFFFFF00u;
    const auto watch = Watch();
    Play(*watch, Sent(start, {Read(1, 1), Read(1, 2)}));
    Play(*watch, Received(start + 0x80, {Data(1, 1)}));
    EXPECT_EQ(watch->MsLeft(start + 0x180), kLimit - 0x100);
    EXPECT_FALSE(watch->IsOverdue(start + 0x80 + kLimit - 1));
    EXPECT_TRUE(watch->IsOverdue(start + 0x80 + kLimit));
}

} // namespace
