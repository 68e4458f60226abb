// The record of what a peer owes, on a clock the test sets: what moves the peer's position, and
// when the entry at the position is overdue. The limit is 800 ms throughout; requests are numbered
// from 1 in the order they leave.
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

// A watch; with load, its next write of (1, 100) is a load-all.
std::unique_ptr<iocp::AnswerWatch> Watch(bool load = false)
{
    auto watch = std::make_unique<iocp::AnswerWatch>(kLimit);
    if (load)
        watch->ExpectLoadAfterWrite(1, 100);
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
        // A value of an object never pushed answers its read: the peer may leave writes unanswered.
        {"the read's value alone", {Data(48, 100)}, 5},
        {"the read's value first, then the acknowledges", {Data(48, 100), Ack(26, 1), Ack(26, 2), Ack(26, 3)}, 5},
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
// works: it proves only when a keep-alive is the request at the position. Behind writes (which a
// hung peer may have swallowed), a read or a load it is taken as answered ahead, and passed with
// what lies before it once that is answered. So is the answer of any read of object 0, but the load's end
// marker right behind a load under way.
TEST(AnswerWatchTest, AKeepAlivesAnswerProvesOnlyAtThePosition)
{
    struct Row {
        const char* name;
        std::vector<Packet> sent;
        std::vector<Packet> received;
        std::uint64_t position;
    };
    const Row rows[] = {
        {"at the position", {kKeepAlive, Read(5, 1)}, {kKeepAliveAnswer}, 2},
        {"behind writes", {WriteInt(26, 1), WriteInt(26, 2), kKeepAlive}, {kKeepAliveAnswer}, 1},
        {"behind writes, then the writes acknowledged", {WriteInt(26, 1), WriteInt(26, 2), kKeepAlive},
         {kKeepAliveAnswer, Ack(26, 1), Ack(26, 2)}, 4},
        {"behind a read", {Read(5, 1), kKeepAlive}, {kKeepAliveAnswer}, 1},
        {"behind a read, then the read answered", {Read(5, 1), kKeepAlive}, {kKeepAliveAnswer, Data(5, 1)}, 3},
        {"two behind a read, one answered, then the read", {Read(5, 1), kKeepAlive, kKeepAlive},
         {kKeepAliveAnswer, Data(5, 1)}, 3},
        {"behind a load-all", {kLoadAll, kKeepAlive}, {kKeepAliveAnswer}, 1},
        {"behind a load under way", {kLoadAll, kKeepAlive}, {Ack(1, 100), kKeepAliveAnswer}, 1},
        {"between writes and a read", {WriteInt(26, 1), kKeepAlive, Read(5, 1)}, {kKeepAliveAnswer}, 1},
        {"the marker behind a read", {Read(5, 1), Read(0, 999)}, {Error(0, 999)}, 1},
        {"the marker behind a load-all", {kLoadAll, Read(0, 999)}, {Error(0, 999)}, 1},
        {"the marker behind a load under way", {kLoadAll, Read(0, 999)}, {Ack(1, 100), Error(0, 999)}, 3},
        {"a keep-alive behind the marker of a load under way", {kLoadAll, Read(0, 999), kKeepAlive},
         {Ack(1, 100), kKeepAliveAnswer}, 1},
    };
    for (const Row& row : rows) {
        const auto watch = Watch(true);
        Play(*watch, Sent(0, row.sent));
        Play(*watch, Received(100, row.received));
        EXPECT_EQ(watch->Position(), row.position) << row.name;
    }
}

// The request at the position is due a limit after the peer turned to it: when it left, or later
// by the work the peer showed before it: the time between the answers to one frame's requests (which
// tells the peer's pace), and each other answer's time up to twice that pace. A peer working through a
// long queue, an answer each 700 ms, keeps its link however long the queue; one that takes longer
// than the limit for one answer is overdue a limit after the answer before; answers that arrive ever
// later after their reads left are overdue once one of them is the limit late, whether each read
// left once the last was answered or while answers still came.
// Reads (5, 1) and (5, 2) together at 0, answered at 5 and 10; then ten writes, one a frame each
// 100 ms from 100, each acknowledged 700 ms after the peer could turn to it.
std::vector<Step> SlowWrites()
{
    std::vector<Step> steps = {Sent(0, {Read(5, 1), Read(5, 2)}), Received(5, {Data(5, 1)}), Received(10, {Data(5, 2)})};
    for (std::uint16_t n = 1; n <= 10; ++n) {
        steps.push_back(Sent(100u * n, {WriteInt(26, n)}));
        steps.push_back(Received(100u + 700u * n, {Ack(26, n)}));
    }
    return steps;
}

TEST(AnswerWatchTest, TheRequestAtThePositionIsDueALimitAfterThePeerTurnedToIt)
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
    // leaves at 2100 and is not answered by 2900.
    std::vector<Step> lagging;
    std::uint32_t at = 0;
    for (std::uint16_t n = 0; n < 5; ++n) {
        lagging.push_back(Sent(at, {Read(48, n)}));
        at += 600 + 100 * n;
        lagging.push_back(Received(at, {Data(48, n)}));
    }
    // Read k leaves at 200 k, each in a frame of its own, and its answer arrives 100 + 100 k after it:
    // a path that delays each answer more. The first answer (100 ms) tells the peer's pace; the
    // eighth read (k = 8) leaves at 1600 and its answer would come at 2500.
    std::vector<Step> onAPath;
    // The same reads leave together, in one frame, and their answers arrive at the same moments:
    // a peer working through them one each 300 ms.
    std::vector<Step> together = {Sent(0, {})};
    for (std::uint16_t k = 0; k <= 10; ++k) {
        onAPath.push_back(Sent(200u * k, {Read(48, k)}));
        onAPath.push_back(Received(200u * k + 100u + 100u * k, {Data(48, k)}));
        together.front().packets.push_back(Read(48, k));
        together.push_back(Received(100u + 300u * k, {Data(48, k)}));
    }
    const Row rows[] = {
        {"twenty reads at once, an answer each 700 ms", queue, std::nullopt},
        {"the same peer stops after its tenth answer", stalls, 7000 + kLimit},
        {"each read answered 100 ms later than the last", lagging, 2100 + kLimit},
        {"each answer 100 ms later on its path than the last", onAPath, 1600 + kLimit},
        {"the same answers to reads sent together", together, std::nullopt},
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
        // Writes are owed their answers too; a peer may leave them unanswered: what it answers
        // behind them passes them, a keep-alive's error aside (a hung peer's network side).
        {"a write never answered, nothing behind it", {Sent(0, {WriteInt(26, 1)})}, kLimit},
        {"a write never answered, a keep-alive behind it answered",
         {Sent(0, {WriteInt(26, 1)}), Sent(500, {kKeepAlive}), Received(510, {kKeepAliveAnswer})}, kLimit},
        {"a write never answered, a read behind it answered",
         {Sent(0, {WriteInt(26, 1)}), Sent(500, {Read(5, 1)}), Received(510, {Data(5, 1)})}, std::nullopt},
        // Each kind of request has its pace: reads answered in 5 ms, writes alone in their frames in
        // 700 ms; ten of them sent 100 ms apart are worked off one each 700 ms, none a limit late.
        {"slow writes behind fast reads", SlowWrites(), std::nullopt},
    };
    for (const Row& row : rows) {
        const auto watch = Watch();
        EXPECT_EQ(OverdueAt(*watch, row.steps, 20000), row.overdueAt) << row.name;
    }
}

// Answers that reach the program together tell no pace. The connect's read and write are answered
// at once, in one frame, and a live read sent behind them right after; then the peer takes 100 ms a
// write, and the user's ten frames of two writes each (sent 30 ms apart from 100 on) are worked off
// by 2100, each frame's answers reaching the program together as a starved reader takes them. The
// peer is never overdue; had the connect's answers taught a pace of 0 ms a write, the fifth frame
// would have been overdue at 1020.
TEST(AnswerWatchTest, AnswersThatArriveTogetherTeachNoPace)
{
    const auto watch = Watch();
    std::vector<Step> steps = {Sent(0, {Read(1, 3), WriteInt(26, 1)}), Sent(2, {Read(48, 100)}),
                               Received(5, {Data(1, 3), Ack(26, 1)}), Received(6, {Data(48, 100)})};
    for (std::uint32_t frame = 0; frame < 10; ++frame) {
        steps.push_back(Sent(100 + 30 * frame, {WriteInt(5, 10), WriteInt(1, 101)}));
        steps.push_back(Received(300 + 200 * frame, {Ack(5, 10), Ack(1, 101)}));
    }
    EXPECT_EQ(OverdueAt(*watch, steps, 2100), std::nullopt);
    EXPECT_EQ(watch->Position(), 24u);
}

// The load is acknowledged at 50 and brings (20, 1) at 550 and (20, 2) at 1050; the peer pushes
// (48, 100) and (48, 101) before it. A value of an object the load has not brought is its progress
// whatever the object; one it brought before cannot be told from its value that a push stood for,
// so each such object since the last new value waits the load's pace more: the longest time
// between two of its values with nothing brought again between.
TEST(AnswerWatchTest, ALoadWaitsItsPaceMoreForEachObjectItBringsAgain)
{
    struct Row {
        const char* name;
        std::vector<Step> after; // what arrives after (20, 2) at 1050
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        // Gaps 500, 500, 50 with nothing again between: the pace is 500; (20, 3) at 2050 is
        // progress, and the next value is due a bound after it.
        {"its value of (48, 100) between (20, 2) and (20, 3)",
         {Received(1100, {Data(48, 100)}), Received(1550, {Data(48, 100)}), Received(2050, {Data(20, 3)})},
         2050 + kLimit},
        {"hung after its value of (48, 100)", {Received(1100, {Data(48, 100)})}, 1100 + kLimit},
        // (48, 101) at 1200 is progress, (48, 100) again waits the pace more.
        {"hung after (48, 100), (48, 101) and (48, 100) again",
         {Received(1100, {Data(48, 100)}), Received(1200, {Data(48, 101), Data(48, 100)})}, 1200 + kLimit + 500},
        {"hung, nothing pushed", {}, 1050 + kLimit},
    };
    for (const Row& row : rows) {
        const auto watch = Watch(true);
        std::vector<Step> steps = {Received(0, {Data(48, 100), Data(48, 101)}), Sent(0, {kLoadAll, Read(0, 999)}),
                                   Received(50, {Ack(1, 100)}), Received(550, {Data(20, 1)}),
                                   Received(1050, {Data(20, 2)})};
        steps.insert(steps.end(), row.after.begin(), row.after.end());
        EXPECT_EQ(OverdueAt(*watch, steps, 4000), row.overdueAt) << row.name;
    }
}

// Once the peer has acknowledged a load-all write, each value of
// an object the load has not brought yet is the load's progress, whatever the object; the load is
// dealt with once an answer names what follows it. The write (1, 100) leaves at 0 with the end
// marker (0, 999) behind it; values come one each 100 ms from 100 to 3000, and the marker is
// answered at 3050.
TEST(AnswerWatchTest, ALoadsValuesAreItsProgressWhateverTheirObject)
{
    struct Row {
        const char* name;
        std::vector<Packet> (*value)(std::uint16_t n); // what arrives at 100 n, n from 1 to 30
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        {"thirty values", [](std::uint16_t n) { return std::vector<Packet>{Data(20, n)}; }, std::nullopt},
        {"values of objects nobody described",
         [](std::uint16_t n) { return std::vector<Packet>{Data(3000, n)}; }, std::nullopt},
        {"a value pushed beside each", [](std::uint16_t n) { return std::vector<Packet>{Data(48, 100), Data(20, n)}; },
         std::nullopt},
        // (20, 1) again from 200 on moves nothing, and waits the load's pace (50 ms since the
        // acknowledge) more.
        {"one value again and again", [](std::uint16_t) { return std::vector<Packet>{Data(20, 1)}; },
         100 + kLimit + 50},
    };
    for (const Row& row : rows) {
        const auto watch = Watch(true);
        std::vector<Step> steps = {Sent(0, {kLoadAll, Read(0, 999)}), Received(50, {Ack(1, 100)})};
        for (std::uint16_t n = 1; n <= 30; ++n)
            steps.push_back(Received(100u * n, row.value(n)));
        EXPECT_EQ(OverdueAt(*watch, steps, 3000), row.overdueAt) << row.name;
        EXPECT_EQ(watch->Position(), 1u) << row.name << ": the load waits for an answer of what follows it";
        Play(*watch, Received(3050, {Error(0, 999)}));
        EXPECT_EQ(watch->Position(), 3u) << row.name << ": the marker's answer ends the load";
        EXPECT_EQ(watch->MsLeft(3050), std::nullopt) << row.name;
    }
}

// A read queued behind a load command and before its end marker (the serial asked again while the
// device loads): once the load brought (5, 11), a value of it is that read's answer, which ends the
// load, and the end marker's answer then brings the position past everything sent.
TEST(AnswerWatchTest, AValueTheLoadBroughtBeforeAnswersTheReadAfterTheLoad)
{
    const auto watch = Watch(true);
    Play(*watch, Sent(0, {kLoadAll, Read(5, 11), Read(0, 999)}));
    Play(*watch, Received(50, {Ack(1, 100), Data(20, 1), Data(5, 11), Data(20, 2)}));
    EXPECT_EQ(watch->Position(), 1u) << "the load goes on";
    Play(*watch, Received(100, {Data(5, 11)}));
    EXPECT_EQ(watch->Position(), 3u);
    Play(*watch, Received(150, {Error(0, 999)}));
    EXPECT_EQ(watch->Position(), 4u);
    EXPECT_EQ(watch->MsLeft(150), std::nullopt);
}

// A load brings what the peer holds, pushed before or not: (20, 1) is read and answered, (20, 2)
// pushed, before the load-all leaves at 1000 (acknowledged at once); the load's values (20, 1) to
// (20, 4) at 1100, 1200, 1300 and 1400 are each its progress, and the position stays at the load.
TEST(AnswerWatchTest, AValuePushedBeforeALoadIsProgressOfIt)
{
    const auto watch = Watch(true);
    std::vector<Step> steps = {Sent(0, {Read(20, 1)}), Received(10, {Data(20, 1)}), Received(20, {Data(20, 2)}),
                               Sent(1000, {kLoadAll}), Received(1000, {Ack(1, 100)})};
    for (std::uint16_t n = 1; n <= 4; ++n)
        steps.push_back(Received(1000u + 100u * n, {Data(20, n)}));
    EXPECT_EQ(OverdueAt(*watch, steps, 3000), 1400 + kLimit);
    EXPECT_EQ(watch->Position(), 2u);
}

// A push is known by order alone: a value of an object whose first read owed has a request before
// it that needs an answer (anything but a write), or of which no read is owed. It moves nothing
// and renews no time. While a load command is owed, a value marks nothing: it may be the load's.
// The rows send at 100 and receive the value of (5, 1) at 200; the peer is then silent.
TEST(AnswerWatchTest, APushIsKnownByOrderAlone)
{
    struct Row {
        const char* name;
        std::vector<Packet> sent;
        bool pushed;
        std::uint64_t position;
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        {"no read owed", {Read(6, 1)}, true, 1, 100 + kLimit},
        {"its read behind a read owed", {Read(6, 1), Read(5, 1)}, true, 1, 100 + kLimit},
        {"its read behind a keep-alive owed", {kKeepAlive, Read(5, 1)}, true, 1, 100 + kLimit},
        {"its read behind a load's end marker", {Read(0, 999), Read(5, 1)}, true, 1, 100 + kLimit},
        {"its read behind writes only: its answer", {WriteInt(26, 1), WriteInt(26, 2), Read(5, 1)}, false, 4,
         std::nullopt},
        {"its read at the position: its answer", {Read(5, 1), Read(6, 1)}, false, 2, 200 + kLimit},
        {"a load command owed at the head: the load's", {kLoadAll, Read(0, 999)}, false, 1, 200 + kLimit},
        // The peer has not reached the load while the read before it is owed: no value is the load's yet.
        {"a load command owed behind a read", {Read(6, 1), kLoadAll, Read(0, 999)}, true, 1, 100 + kLimit},
        {"its read behind a load command owed", {kLoadAll, Read(0, 999), Read(5, 1)}, false, 1, 200 + kLimit},
    };
    for (const Row& row : rows) {
        const auto watch = Watch(true);
        Play(*watch, Sent(100, row.sent));
        Play(*watch, Received(200, {Data(5, 1)}));
        EXPECT_EQ(watch->Pushes(5u | 1u << 16, 200), row.pushed) << row.name;
        EXPECT_EQ(watch->Position(), row.position) << row.name;
        std::optional<std::uint32_t> overdue;
        for (std::uint32_t tick = 200; tick <= 2000 && !overdue; ++tick)
            if (watch->IsOverdue(tick))
                overdue = tick;
        EXPECT_EQ(overdue, row.overdueAt) << row.name;
    }
}

// An object counts as pushed for the bound after its last push, and is read again once its pushes
// stop; object 0, which a hung peer's network side may answer, is never taken as pushed.
TEST(AnswerWatchTest, AnObjectCountsAsPushedForTheBoundAfterItsLastPush)
{
    iocp::AnswerWatch watch(kLimit);
    const std::uint32_t pushed = 48u | 100u << 16;
    Play(watch, Received(1000, {Data(48, 100), Data(0, 7)}));
    struct Row {
        std::uint32_t at;
        bool pushes;
    };
    for (const Row& row : {Row{1000, true}, Row{1000 + kLimit, true}, Row{1001 + kLimit, false}})
        EXPECT_EQ(watch.Pushes(pushed, row.at), row.pushes) << "at " << row.at;
    EXPECT_FALSE(watch.Pushes(7u << 16, 1000)) << "object 0";
    Play(watch, Received(1500, {Data(48, 100)}));
    EXPECT_TRUE(watch.Pushes(pushed, 1500 + kLimit)) << "a later push renews it";
    EXPECT_FALSE(watch.Pushes(pushed, 1501 + kLimit));
    // Thousands of objects pushed once are forgotten a bound on; room is kept for new ones.
    for (std::uint16_t n = 1; n <= 5000; ++n)
        Play(watch, Received(2000 + n, {Data(3000, n)}));
    Play(watch, Received(9000, {Data(48, 101)}));
    EXPECT_TRUE(watch.Pushes(48u | 101u << 16, 9000));
    EXPECT_FALSE(watch.Pushes(3000u | 1u << 16, 9000));
}

// The pushes of an object may begin while its read waits behind another (pace 500 ms): they are
// pushes. Pushed within the bound, its values answer no read of it, which the next answer passes,
// and which waits a read's pace more: twice 500 ms, told by (1, 1)'s answer. The link sends
// (1, 1), (1, 3) and (5, 1) at 0; the peer answers (1, 1) at 500 and pushes (1, 3) each 100 ms from
// 50.
TEST(AnswerWatchTest, AReadOfAnObjectThePeerPushesIsPassedByTheAnswerAfterIt)
{
    struct Row {
        const char* name;
        std::uint32_t pushesUntil;
        bool answersLast; // (5, 1) at 1500
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        {"answers (5, 1) at 1500", 3000, true, std::nullopt},
        // Turned to (1, 3) at 500; its value at 550 may have been its answer, so what follows it
        // may have been turned to only then.
        {"hangs after (1, 1), pushing (1, 3) on", 3000, false, 550 + kLimit + 1000},
        // Once its pushes stopped a bound ago, the read waits no more.
        {"hangs after (1, 1), pushing (1, 3) until 1000", 1000, false, 950 + kLimit + 1},
    };
    for (const Row& row : rows) {
        const auto watch = Watch();
        std::vector<Step> steps = {Sent(0, {Read(1, 1), Read(1, 3), Read(5, 1)}), Received(500, {Data(1, 1)})};
        for (std::uint32_t at = 50; at <= row.pushesUntil; at += 100)
            steps.push_back(Received(at, {Data(1, 3)}));
        if (row.answersLast)
            steps.push_back(Received(1500, {Data(5, 1)}));
        EXPECT_EQ(OverdueAt(*watch, steps, 4000), row.overdueAt) << row.name;
        EXPECT_TRUE(watch->Pushes(1u | 3u << 16, 500)) << row.name << ": pushed while (1, 1) was owed";
        EXPECT_EQ(watch->Position(), row.answersLast ? 4u : 2u) << row.name;
    }
}

// The first push of an object may come as its read is at the position: it is taken for the read's
// answer (pace 500 ms, told by (1, 1)), and each later value of the object before the next answer
// may be the read's own, so the read after it is turned to as late as that, up to twice the read's
// pace after the first. The link sends (1, 1), (1, 3) and (5, 1) at 0; the peer answers (1, 1) at
// 500 and pushes (1, 3) at 550, then each 100 ms from 700 as long as the row says.
TEST(AnswerWatchTest, AFirstPushTakenForAnAnswerLetsTheNextRequestStartLater)
{
    struct Row {
        const char* name;
        std::uint32_t pushesUntil;
        bool answersLast; // (5, 1) at 1500
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        {"answers (5, 1) at 1500", 3000, true, std::nullopt},
        // Turned to (5, 1) no later than 550 + 1000.
        {"hangs, pushing (1, 3) on", 3000, false, 1550 + kLimit},
        {"hangs, pushing (1, 3) until 1000", 1000, false, 1000 + kLimit},
    };
    for (const Row& row : rows) {
        const auto watch = Watch();
        std::vector<Step> steps = {Sent(0, {Read(1, 1), Read(1, 3), Read(5, 1)}), Received(500, {Data(1, 1)}),
                                   Received(550, {Data(1, 3)})};
        for (std::uint32_t at = 700; at <= row.pushesUntil; at += 100)
            steps.push_back(Received(at, {Data(1, 3)}));
        if (row.answersLast)
            steps.push_back(Received(1500, {Data(5, 1)}));
        EXPECT_EQ(OverdueAt(*watch, steps, 4000), row.overdueAt) << row.name;
        EXPECT_EQ(watch->Position(), row.answersLast ? 4u : 3u) << row.name;
    }
}

// The reader looks whether anything is owed before it takes a frame's packets; a read of (5, 1)
// that leaves in between is owed by the time its value is taken, and is answered by it: the value
// is no push.
TEST(AnswerWatchTest, AValueArrivingAsItsReadLeavesAnswersIt)
{
    iocp::AnswerWatch watch(kLimit);
    const Bytes read = Frame({Read(5, 1)});
    const Bytes value = Frame({Data(5, 1)});
    watch.AnswersReceived(
        [&](const auto& take) {
            watch.RequestsSent(read.data(), 100);
            iocp::AspForEachPacket(value.data(), take);
        },
        [] { return 110u; });
    EXPECT_EQ(watch.Position(), 2u);
    EXPECT_EQ(watch.MsLeft(2000), std::nullopt);
    EXPECT_FALSE(watch.Pushes(5u | 1u << 16, 110)) << "(5, 1) is no pushed object";
}

// A load whose command the peer acknowledges after its values is timed and ends as one
// acknowledged first: the values (20, 1) to (20, 5) come each 100 ms from 100 and the end marker is
// answered at 600, or the peer hangs after (20, 3).
TEST(AnswerWatchTest, ALoadAcknowledgedAfterItsValuesEndsAsOneAcknowledgedFirst)
{
    struct Row {
        const char* name;
        std::uint32_t ackAt;
        bool hangs;
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        {"acknowledged first", 50, false, std::nullopt},
        {"acknowledged after its values", 550, false, std::nullopt},
        {"acknowledged between them", 250, false, std::nullopt},
        {"acknowledged first, hung after (20, 3)", 50, true, 300 + kLimit},
        {"hung after (20, 3), never acknowledged", 5000, true, 300 + kLimit},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch watch(kLimit);
        const std::uint32_t load = watch.ExpectLoadAfterWrite(1, 100);
        std::vector<Step> steps = {Sent(0, {kLoadAll, Read(0, 999)}), Received(row.ackAt, {Ack(1, 100)})};
        for (std::uint16_t n = 1; n <= (row.hangs ? 3 : 5); ++n)
            steps.push_back(Received(100u * n, {Data(20, n)}));
        if (!row.hangs)
            steps.push_back(Received(600, {Error(0, 999)}));
        EXPECT_EQ(OverdueAt(watch, steps, 2000), row.overdueAt) << row.name;
        EXPECT_EQ(watch.Position(), row.hangs ? 1u : 3u) << row.name;
        EXPECT_EQ(watch.LoadOutcomeOf(load), row.hangs && row.ackAt > 2000 ? Outcome::Pending : Outcome::Answered)
            << row.name;
        for (std::uint16_t n = 1; n <= 5; ++n)
            EXPECT_FALSE(watch.Pushes(20u | std::uint32_t(n) << 16, 600)) << row.name << ": (20, " << n << ")";
    }
}


// What a peer answers, and the outcome of a load that makes.
struct OutcomeRow {
    const char* name;
    std::vector<Packet> received;
    Outcome outcome;
};

// What the peer answered to a load: its command's acknowledge or error, whether its values came
// before or after.
TEST(AnswerWatchTest, ALoadsOutcomeIsWhatThePeerAnsweredToIt)
{
    const OutcomeRow rows[] = {
        {"nothing yet", {}, Outcome::Pending},
        {"acknowledged", {Ack(1, 100)}, Outcome::Answered},
        {"values without an acknowledge yet", {Data(20, 1), Data(3000, 7)}, Outcome::Pending},
        {"values, then its acknowledge", {Data(20, 1), Ack(1, 100), Error(0, 999)}, Outcome::Answered},
        {"refused", {Error(1, 100)}, Outcome::Refused},
        {"refused, then the marker", {Error(1, 100), Error(0, 999)}, Outcome::Refused},
        {"values, then an error of its command", {Data(20, 1), Error(1, 100)}, Outcome::Refused},
        {"acknowledged, then values", {Ack(1, 100), Data(20, 1), Error(0, 999)}, Outcome::Answered},
        {"the marker's answer alone, which a network side may send", {Error(0, 999)}, Outcome::Pending},
    };
    for (const OutcomeRow& row : rows) {
        iocp::AnswerWatch watch(kLimit);
        const std::uint32_t load = watch.ExpectLoadAfterWrite(1, 100);
        Play(watch, Sent(0, {kLoadAll, Read(0, 999)}));
        Play(watch, Received(10, row.received));
        EXPECT_EQ(watch.LoadOutcomeOf(load), row.outcome) << row.name;
    }
    iocp::AnswerWatch watch(kLimit);
    EXPECT_EQ(watch.LoadOutcomeOf(watch.ExpectLoadAfterWrite(1, 100)), Outcome::Pending) << "not sent yet";
    EXPECT_EQ(watch.LoadOutcomeOf(12345), Outcome::Unknown);
    const std::uint32_t first = watch.ExpectLoadAfterWrite(1, 100);
    for (std::size_t more = 0; more < iocp::LoadLedger::kKept; ++more)
        watch.ExpectLoadAfterWrite(1, 100);
    EXPECT_EQ(watch.LoadOutcomeOf(first), Outcome::Unknown) << "forgotten behind the later ones";
}

// A push of (1, 3) meets the read of it owed first, and pushes of other objects follow: taken for
// the values of the load behind it, they pass that read, whose own answer is an error that comes
// later. That error answers the read, not the next read of (1, 3), and the load ends as the peer
// answered its command.
TEST(AnswerWatchTest, ALoadPassedByPushesBehindAReadEndsAsThePeerAnsweredIt)
{
    const OutcomeRow rows[] = {
        {"refused, one push taken for its value", {Data(48, 102), Error(1, 3), Error(1, 100)}, Outcome::Refused},
        {"refused, two pushes taken for its values",
         {Data(48, 102), Data(48, 100), Error(1, 3), Error(1, 100)},
         Outcome::Refused},
        {"acknowledged", {Data(48, 102), Error(1, 3), Ack(1, 100), Data(20, 1), Error(0, 999)}, Outcome::Answered},
    };
    for (const OutcomeRow& row : rows) {
        iocp::AnswerWatch watch(kLimit);
        Play(watch, Received(0, {Data(1, 3)}));
        Play(watch, Sent(10, {Read(1, 3)}));
        const std::uint32_t load = watch.ExpectLoadAfterWrite(1, 100);
        Play(watch, Sent(20, {kLoadAll, Read(0, 999)}));
        Play(watch, Sent(30, {Read(1, 3)}));
        Play(watch, Received(40, {Data(1, 3)}));
        std::uint32_t at = 50;
        for (const Packet& packet : row.received)
            Play(watch, Received(at++, {packet}));
        EXPECT_EQ(watch.LoadOutcomeOf(load), row.outcome) << row.name;
        EXPECT_LE(watch.Position(), 4u) << row.name << ": the second read of (1, 3) is still owed";
    }
}

// The program's values pushed as a load: the peer refused them when it answered each of their
// writes with an error; the outcome is known once the peer passed the last of them. A read
// among them (1, 3) and a write before them (7, 1) do not count; requests 2 to 4 are the push.
TEST(AnswerWatchTest, APushsOutcomeIsWhatThePeerAnsweredToItsWrites)
{
    const OutcomeRow rows[] = {
        {"nothing yet", {}, Outcome::Pending},
        {"only the write before it refused", {Error(7, 1)}, Outcome::Pending},
        {"not passed yet", {Ack(7, 1), Error(5, 1)}, Outcome::Pending},
        {"every write refused", {Ack(7, 1), Error(5, 1), Error(1, 3), Error(5, 2), Error(0, 999)}, Outcome::Refused},
        {"one write taken", {Error(7, 1), Error(5, 1), Data(1, 3), Ack(5, 2), Error(0, 999)}, Outcome::Answered},
        {"one write refused, one unanswered", {Ack(7, 1), Data(1, 3), Error(5, 2), Error(0, 999)}, Outcome::Answered},
        {"writes left unanswered", {Ack(7, 1), Data(1, 3), Error(0, 999)}, Outcome::Pending},
    };
    for (const OutcomeRow& row : rows) {
        iocp::AnswerWatch watch(kLimit);
        Play(watch, Sent(0, {WriteInt(7, 1)}));
        const std::uint32_t push = watch.ExpectWritesAnswered(2);
        Play(watch, Sent(5, {WriteInt(5, 1), Read(1, 3)}));
        Play(watch, Sent(6, {WriteInt(5, 2)}));
        watch.WritesEnd(push, 4);
        Play(watch, Sent(7, {Read(0, 999)}));
        Play(watch, Received(10, row.received));
        EXPECT_EQ(watch.LoadOutcomeOf(push), row.outcome) << row.name;
    }
    iocp::AnswerWatch watch(kLimit);
    const std::uint32_t empty = watch.ExpectWritesAnswered(1);
    watch.WritesEnd(empty, 0);
    EXPECT_EQ(watch.LoadOutcomeOf(empty), Outcome::Answered) << "nothing written";
}

// A question asked again while its earlier copy waits: the peer answers each copy in order, and
// each answer pays the copy at the position, however late; nothing further on is paid by it. The
// serial question (1, 3) leaves at 0 and again at 300 and 600, the load-all and its marker at 650;
// a slow peer answers one request each 700 ms from 700 on.
TEST(AnswerWatchTest, EachCopyOfAQuestionAskedAgainIsPaidInItsTurn)
{
    const auto watch = Watch(true);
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
    const auto early = Watch(true);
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
