// The answer watch on a clock the test sets: which packets answer a read, and when the oldest
// waiting read is overdue.
#include "IOCP/AnswerWatch.h"

#include "IOCP/AspFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kLimit = 800;

struct Packet {
    std::uint8_t type;
    std::uint16_t id;
    std::uint16_t sid;
};

Bytes Frame(const std::vector<Packet>& packets)
{
    iocp::AspFrameWriter writer;
    for (const Packet& p : packets)
        writer.AddPacket(p.type, p.id, p.sid, p.type == iocp::kAspTypeRead ? Bytes{} : Bytes{1, 0, 0, 0});
    return writer.Finish();
}

Packet Read(std::uint16_t id, std::uint16_t sid) { return {iocp::kAspTypeRead, id, sid}; }
Packet Data(std::uint16_t id, std::uint16_t sid) { return {0x1A, id, sid}; }

class AnswerWatchTest : public testing::Test {
protected:
    void Send(const std::vector<Packet>& packets, std::uint32_t now)
    {
        const Bytes frame = Frame(packets);
        watch.ReadsSent(frame.data(), now);
    }
    void Receive(const std::vector<Packet>& packets, std::uint32_t now)
    {
        const Bytes frame = Frame(packets);
        watch.AnswersReceived([&](const auto& take) { iocp::AspForEachPacket(frame.data(), take); },
                              [now] { return now; });
    }

    iocp::AnswerWatch watch{kLimit};
};

// A read is answered by a data or error packet naming its (id, sid); nothing else answers it,
// however many frames arrive.
TEST_F(AnswerWatchTest, OnlyDataOrErrorOfTheReadsObjectAnswersIt)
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
        {"acknowledge", {{0x1B, 5, 1}}, false},
        {"kinds 0, 6 and 7", {{0x18, 5, 1}, {0x1E, 5, 1}, {0x1F, 5, 1}}, false},
        {"data of another sub-id", {Data(5, 2)}, false},
        {"data of another object", {Data(6, 1)}, false},
        {"the keep-alive's answer", {{0x1C, 0, 0}}, false},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        const Bytes sent = Frame({Read(5, 1)});
        fresh.ReadsSent(sent.data(), 1000);
        const Bytes received = Frame(row.received);
        fresh.AnswersReceived([&](const auto& take) { iocp::AspForEachPacket(received.data(), take); },
                              [] { return 1200u; });
        EXPECT_EQ(fresh.MsLeft(1200), row.answered ? std::nullopt : std::optional<int>(kLimit - 200)) << row.name;
        EXPECT_EQ(fresh.IsOverdue(1000 + kLimit), !row.answered) << row.name;
    }
}

// A peer that answers only the keep-alives leaves the older read waiting: it is overdue at its own
// time, however often the later reads are answered.
TEST_F(AnswerWatchTest, AnswersOfLaterReadsLeaveTheOldestWaiting)
{
    Send({Read(5, 1)}, 0);
    for (std::uint32_t tick = 100; tick < kLimit; tick += 100) {
        Send({Read(0, 0)}, tick);
        Receive({{0x1C, 0, 0}}, tick + 5);
        EXPECT_FALSE(watch.IsOverdue(tick + 5)) << tick;
    }
    EXPECT_EQ(watch.MsLeft(kLimit - 1), 1);
    EXPECT_TRUE(watch.IsOverdue(kLimit));
}

// Each read's time runs from when it left: a peer whose answers keep coming but fall ever
// further behind is overdue once its oldest read has waited the limit; one that answers each read
// a steady while late is not, however long it goes on.
TEST_F(AnswerWatchTest, EachReadIsTimedFromWhenItLeft)
{
    struct Row {
        const char* name;
        int lagGrowth;             // ms more for each read, one read each 100 ms
        std::uint32_t overdueFrom; // 0: never
    };
    const Row rows[] = {
        {"answers each read 600 ms late", 0, 0},
        // Read n leaves at 100n and is answered at 100n + 600 + 50n: read 4 just in time at
        // 1200, read 5 (left at 500, answered at 1350) has waited the limit at 1300.
        {"answers 50 ms later each read", 50, 1300},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        std::optional<std::uint32_t> overdueAt;
        std::vector<std::uint32_t> answerAt;
        for (std::uint32_t tick = 0; tick <= 4000; tick += 10) {
            if (tick % 100 == 0 && tick < 3000) {
                const Bytes sent = Frame({Read(48, static_cast<std::uint16_t>(answerAt.size()))});
                fresh.ReadsSent(sent.data(), tick);
                answerAt.push_back(tick + 600 + row.lagGrowth * static_cast<std::uint32_t>(answerAt.size()));
            }
            for (std::size_t n = 0; n < answerAt.size(); ++n)
                if (answerAt[n] == tick) {
                    const Bytes received = Frame({Data(48, static_cast<std::uint16_t>(n))});
                    fresh.AnswersReceived([&](const auto& take) { iocp::AspForEachPacket(received.data(), take); },
                                          [tick] { return tick; });
                }
            if (!overdueAt && fresh.IsOverdue(tick))
                overdueAt = tick;
        }
        EXPECT_EQ(overdueAt.value_or(0), row.overdueFrom) << row.name;
    }
}

// What a link sends and receives, step by step, on the test's clock.
struct Step {
    std::uint32_t at;
    bool sent; // else received
    std::vector<Packet> packets;
};

Packet Error(std::uint16_t id, std::uint16_t sid) { return {0x1C, id, sid}; }
Packet WriteInt(std::uint16_t id, std::uint16_t sid) { return {iocp::kAspTypeWriteInts, id, sid}; }
const Packet kKeepAlive = Read(0, 0);

void Play(iocp::AnswerWatch& watch, const Step& step)
{
    const Bytes frame = Frame(step.packets);
    if (step.sent)
        watch.ReadsSent(frame.data(), step.at);
    else
        watch.AnswersReceived([&](const auto& take) { iocp::AspForEachPacket(frame.data(), take); },
                              [at = step.at] { return at; });
}

// The values a write asked for are progress of what was sent behind the write: a load far longer
// than the limit keeps its end marker from falling due while its values come, up to the number
// announced; the keep-alives sent during it wait from its end. The write of (1, 100) leaves at 0
// with the marker (0, 999) behind it, a value arrives every 100 ms from 100 on, keep-alives leave
// at 1000 and 2000; after the last value the marker is answered 50 ms later and the keep-alives
// 750 ms later.
TEST_F(AnswerWatchTest, AnnouncedValuesAreProgressOfWhatWasSentBehindTheirWrite)
{
    struct Row {
        const char* name;
        int announced;
        int values;
        std::uint32_t overdueFrom; // 0: never
    };
    const Row rows[] = {
        {"a load of 30 values, 30 announced", 30, 30, 0},
        {"the same load, announced for another write", -1, 30, 800},
        {"30 values where 10 were announced", 10, 30, 1800},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        if (row.announced > 0)
            fresh.ExpectValuesAfterWrite(1, 100, row.announced);
        else
            fresh.ExpectValuesAfterWrite(1, 101, 30);
        std::vector<Step> steps = {{0, true, {WriteInt(1, 100), Read(0, 999)}},
                                   {1000, true, {kKeepAlive}},
                                   {2000, true, {kKeepAlive}}};
        const std::uint32_t end = 100 * static_cast<std::uint32_t>(row.values);
        for (int n = 1; n <= row.values; ++n)
            steps.push_back({100 * static_cast<std::uint32_t>(n), false, {Data(20, static_cast<std::uint16_t>(n))}});
        steps.push_back({end + 50, false, {Error(0, 999)}});
        steps.push_back({end + 750, false, {Error(0, 0), Error(0, 0)}});
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
        std::optional<std::uint32_t> overdueAt;
        std::size_t next = 0;
        for (std::uint32_t tick = 0; tick <= end + 1000; ++tick) {
            for (; next < steps.size() && steps[next].at == tick; ++next)
                Play(fresh, steps[next]);
            if (!overdueAt && fresh.IsOverdue(tick))
                overdueAt = tick;
        }
        EXPECT_EQ(overdueAt.value_or(0), row.overdueFrom) << row.name;
        if (row.overdueFrom == 0) {
            EXPECT_EQ(fresh.MsLeft(end + 1000), std::nullopt) << row.name;
        }
    }
}

// An error answer only answers a request: the reads before it that still wait were passed over.
// While the peer answers only keep-alives they keep waiting and fall due; once it answers another
// read, they are forgotten, and an answer goes to the read it answers, not to an older read of
// the same object that the peer passed over.
TEST_F(AnswerWatchTest, ReadsThePeerPassedOverAreForgottenOnceItAnswersAnotherRead)
{
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::optional<int> leftAtLastStep;
    };
    const Row rows[] = {
        {"only keep-alives answered",
         {{0, true, {Read(5, 1)}}, {100, true, {kKeepAlive}}, {105, false, {Error(0, 0)}}},
         kLimit - 105},
        {"a question asked again between answered keep-alives, the last one answered",
         {{0, true, {Read(1, 3)}},
          {100, true, {kKeepAlive}},
          {105, false, {Error(0, 0)}},
          {200, true, {Read(1, 3)}},
          {300, true, {kKeepAlive}},
          {305, false, {Error(0, 0)}},
          {400, true, {Read(1, 3)}},
          {450, false, {Data(1, 3)}}},
         std::nullopt},
        {"a question asked again while nothing was answered, then an end marker answered",
         {{0, true, {Read(1, 3)}},
          {100, true, {kKeepAlive}},
          {200, true, {Read(1, 3)}},
          {300, true, {kKeepAlive}},
          {400, true, {Read(1, 3)}},
          {450, false, {Data(1, 3)}},
          {460, true, {Read(0, 999)}},
          {470, false, {Error(0, 999)}}},
         std::nullopt},
        {"an error answer of a read behind one still waiting",
         {{0, true, {Read(4, 1), Read(0, 999)}}, {10, false, {Error(0, 999)}}},
         std::nullopt},
        {"a data answer of a read behind one still waiting",
         {{0, true, {Read(4, 1), Read(4, 2)}}, {10, false, {Data(4, 2)}}},
         kLimit - 10},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        for (const Step& step : row.steps)
            Play(fresh, step);
        EXPECT_EQ(fresh.MsLeft(row.steps.back().at), row.leftAtLastStep) << row.name;
    }
}

// Values nobody asked for that name a waiting read answer it early; its own answer, coming later,
// then answers the next read of that object or nothing. No read is left waiting once every read
// has had its answer, in order.
TEST_F(AnswerWatchTest, ValuesNobodyAskedForLeaveNoReadWaitingForEver)
{
    Send({Read(0, 999), Read(4, 1), Read(4, 1), Read(7, 2)}, 0);
    Receive({Data(4, 1), Data(9, 9), Data(7, 2)}, 10); // a load-all flood
    EXPECT_EQ(watch.MsLeft(10), kLimit - 10) << "the oldest read still waits from when it left";
    Receive({{0x1C, 0, 999}, Data(4, 1)}, 20);
    EXPECT_EQ(watch.MsLeft(20), std::nullopt);
    Receive({Data(4, 1), Data(7, 2)}, 30); // the answers of the reads answered early
    EXPECT_EQ(watch.MsLeft(30), std::nullopt);
}

// Two keep-alives are answered oldest first; an answer far behind the oldest read is not looked
// for.
TEST_F(AnswerWatchTest, AnswersTakeTheOldestMatchWithinTheWindow)
{
    Send({kKeepAlive, kKeepAlive}, 0);
    Receive({Error(0, 0)}, 50);
    EXPECT_EQ(watch.MsLeft(60), kLimit - 60) << "the second keep-alive's time runs from when it left";
    Receive({Error(0, 0)}, 70);
    EXPECT_EQ(watch.MsLeft(70), std::nullopt);

    std::vector<Packet> reads;
    std::vector<Packet> answers;
    for (std::size_t i = 0; i < iocp::AnswerWatch::kSearchWindow; ++i) {
        reads.push_back(Read(1, static_cast<std::uint16_t>(i)));
        answers.push_back(Data(1, static_cast<std::uint16_t>(i)));
    }
    reads.push_back(Read(2, 0));
    Send(reads, 100);
    Receive({Data(2, 0)}, 110); // behind the window
    Receive(answers, 120);
    EXPECT_EQ(watch.MsLeft(120), kLimit - 20) << "(2, 0) still waits";
    Receive({Data(2, 0)}, 130);
    EXPECT_EQ(watch.MsLeft(130), std::nullopt);
}

// Only the first value of each object is progress of a load: a value the peer pushes between the
// load's values, or one object sent again and again, pays nothing. The load's 30 objects come one
// each 100 ms from 100 on, with the end marker 50 ms after the last; 30 were announced.
TEST_F(AnswerWatchTest, APushedOrRepeatedValueIsNoProgressOfALoad)
{
    struct Row {
        const char* name;
        int pushEveryMs;           // (48, 100) between the load's values this often (0: never)
        bool oneObject;            // the load sends (20, 1) every time
        std::uint32_t overdueFrom; // 0: never
    };
    const Row rows[] = {
        // 30 announced would be used up at 1500 by 15 values and 15 pushes.
        {"30 objects amid a value pushed every 100 ms", 100, false, 0},
        {"30 objects amid a value pushed every 20 ms", 20, false, 0},
        // Progress at 100 only: the marker falls due 800 ms later.
        {"one object 30 times", 0, true, 900},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        fresh.ExpectValuesAfterWrite(1, 100, 30);
        std::vector<Step> steps = {{0, true, {WriteInt(1, 100), Read(0, 999)}}};
        for (std::uint16_t n = 1; n <= 30; ++n)
            steps.push_back({100u * n, false, {Data(20, row.oneObject ? std::uint16_t(1) : n)}});
        for (std::uint32_t at = 50; row.pushEveryMs > 0 && at < 3000; at += static_cast<std::uint32_t>(row.pushEveryMs))
            steps.push_back({at, false, {Data(48, 100)}});
        steps.push_back({3050, false, {Error(0, 999)}});
        std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
        std::optional<std::uint32_t> overdueAt;
        std::size_t next = 0;
        for (std::uint32_t tick = 0; tick <= 3100; ++tick) {
            for (; next < steps.size() && steps[next].at == tick; ++next)
                Play(fresh, steps[next]);
            if (!overdueAt && fresh.IsOverdue(tick))
                overdueAt = tick;
        }
        EXPECT_EQ(overdueAt.value_or(0), row.overdueFrom) << row.name;
    }
}

// A question asked again replaces its copy still waiting, which the peer may have swallowed: the
// answer to the copy asked again leaves nothing of it waiting, and the keep-alives sent before it
// are answered with it. A peer that answers no copy is overdue when the first copy has waited the
// limit, however often it is asked again.
TEST_F(AnswerWatchTest, AQuestionAskedAgainReplacesItsUnansweredCopy)
{
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::uint32_t at;
        std::optional<int> left;
    };
    const Row rows[] = {
        {"asked again, the copy asked again answered",
         {{0, true, {Read(1, 3)}}, {300, true, {Read(1, 3)}}, {350, false, {Data(1, 3)}}},
         350,
         std::nullopt},
        {"asked twice again behind a swallowed keep-alive, the last copy answered",
         {{0, true, {kKeepAlive}},
          {10, true, {Read(1, 3), WriteInt(10, 15)}},
          {300, true, {Read(1, 3)}},
          {600, true, {Read(1, 3)}},
          {650, false, {Data(1, 3)}}},
         650,
         std::nullopt},
        {"asked again, neither copy answered",
         {{0, true, {Read(1, 3)}}, {300, true, {Read(1, 3)}}, {600, true, {Read(1, 3)}}},
         700,
         kLimit - 700},
        {"asked again, a load behind it; the copy asked again answered, then the load's values",
         {{0, true, {Read(1, 3)}},
          {300, true, {Read(1, 3)}},
          {350, false, {Data(1, 3)}},
          {360, true, {WriteInt(1, 100), Read(0, 999)}},
          {700, false, {Data(20, 1)}},
          {1100, false, {Data(20, 2)}}},
         1100,
         kLimit},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        fresh.ExpectValuesAfterWrite(1, 100, 10);
        for (const Step& step : row.steps)
            Play(fresh, step);
        EXPECT_EQ(fresh.MsLeft(row.at), row.left) << row.name;
    }
}

// The tick at which the watch first finds a read overdue while the steps play, up to `until` (none
// when it never does).
std::optional<std::uint32_t> OverdueAt(iocp::AnswerWatch& watch, std::vector<Step> steps, std::uint32_t until)
{
    std::stable_sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.at < b.at; });
    std::size_t next = 0;
    for (std::uint32_t tick = 0; tick <= until; ++tick) {
        for (; next < steps.size() && steps[next].at == tick; ++next)
            Play(watch, steps[next]);
        if (watch.IsOverdue(tick))
            return tick;
    }
    return std::nullopt;
}

Packet Ack(std::uint16_t id, std::uint16_t sid) { return {0x1B, id, sid}; }

// Writes are not waited for, but what answers one, an acknowledge or an error, shows the peer has
// reached what was sent behind it. Twenty writes leave at 0 with the end marker (0, 1000) behind
// them; a slow peer answers write n at 100n and the marker 50 ms after the last write, far later
// than the limit.
TEST_F(AnswerWatchTest, TheAnswerOfAWriteIsProgressOfWhatWasSentBehindIt)
{
    constexpr std::uint16_t kWrites = 20;
    struct Row {
        const char* name;
        bool readBefore;                         // (5, 1) leaves before the writes and is never answered
        std::uint16_t unansweredFrom, unansweredTo; // writes left unanswered (0, 0: none)
        Packet (*answer)(std::uint16_t, std::uint16_t);
        std::uint16_t lastAnswered;              // the peer stops after this write
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        {"every write acknowledged", false, 0, 0, Ack, kWrites, std::nullopt},
        {"every write refused with an error", false, 0, 0, Error, kWrites, std::nullopt},
        // The answers pause from 400 to 1000, less than the limit.
        {"writes 5 to 9 left unanswered", false, 5, 9, Ack, kWrites, std::nullopt},
        // The last answer came at 1000: the marker has waited the limit at 1800.
        {"the peer stops after the tenth acknowledge", false, 0, 0, Ack, 10, 1800},
        {"a read sent before the writes never answered", true, 0, 0, Ack, kWrites, kLimit},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        std::vector<Packet> sent;
        if (row.readBefore)
            sent.push_back(Read(5, 1));
        for (std::uint16_t n = 1; n <= kWrites; ++n)
            sent.push_back(WriteInt(26, n));
        sent.push_back(Read(0, 1000));
        std::vector<Step> steps = {{0, true, sent}};
        for (std::uint16_t n = 1; n <= row.lastAnswered; ++n)
            if (n < row.unansweredFrom || n > row.unansweredTo)
                steps.push_back({100u * n, false, {row.answer(26, n)}});
        if (row.lastAnswered == kWrites)
            steps.push_back({100u * kWrites + 50, false, {Error(0, 1000)}});
        EXPECT_EQ(OverdueAt(fresh, steps, 3000), row.overdueAt) << row.name;
    }
}

// Writes alone are never overdue, answered or not: nothing waits for them.
TEST_F(AnswerWatchTest, WritesAloneAreNeverOverdue)
{
    Send({WriteInt(4, 1), {iocp::kAspTypeWriteFloats, 3, 1}}, 0);
    EXPECT_EQ(watch.MsLeft(10 * kLimit), std::nullopt);
    Send({Read(4, 1)}, 10 * kLimit);
    Receive({Data(4, 1)}, 10 * kLimit + 10);
    EXPECT_EQ(watch.MsLeft(10 * kLimit + 10), std::nullopt);
    Receive({Ack(4, 1), Ack(3, 1)}, 10 * kLimit + 20); // late answers of writes passed over
    EXPECT_EQ(watch.MsLeft(20 * kLimit), std::nullopt);
}

// (1, 3) leaves at 0; at 100 ten writes leave with (1, 3) asked again behind them. The peer
// acknowledges write n at 100 + 100n up to the `acks`th, and answers (1, 3) at 1200 when asked.
std::vector<Step> AskedAgainBehindWrites(std::uint16_t acks, bool answered)
{
    std::vector<Step> steps = {{0, true, {Read(1, 3)}}};
    std::vector<Packet> burst;
    for (std::uint16_t n = 1; n <= 10; ++n)
        burst.push_back(WriteInt(26, n));
    burst.push_back(Read(1, 3));
    steps.push_back({100, true, burst});
    for (std::uint16_t n = 1; n <= acks; ++n)
        steps.push_back({100u + 100u * n, false, {Ack(26, n)}});
    if (answered)
        steps.push_back({1200, false, {Data(1, 3)}});
    return steps;
}

// A copy asked again waits from when it was asked again, or from when the peer shows it has
// reached it; the copy it replaced holds the bound until the peer answers anything sent after it.
// (1, 3) leaves at 0 and is swallowed; it is asked again later.
TEST_F(AnswerWatchTest, ACopyAskedAgainIsTimedFromWhenThePeerCouldAnswerIt)
{
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::uint32_t> overdueAt;
    };
    const Row rows[] = {
        // Nothing answered since 0: asking again puts nothing off.
        {"asked again behind a later read, the peer silent",
         {{0, true, {Read(1, 3)}}, {300, true, {Read(5, 1)}}, {400, true, {Read(1, 3)}}},
         kLimit},
        // The answer at 500 shows a peer past the swallowed copy: the keep-alive sent at 300 is
        // the oldest it owes.
        {"asked again behind a later read and a keep-alive, the later read answered, then silent",
         {{0, true, {Read(1, 3)}},
          {300, true, {Read(5, 1), kKeepAlive}},
          {400, true, {Read(1, 3)}},
          {500, false, {Data(5, 1)}}},
         300 + kLimit},
        // Ten writes acknowledged one each 100 ms from 200; the copy asked again behind them is
        // answered at 1200, 1200 ms after the swallowed copy left.
        {"asked again behind a burst of writes the peer works off",
         AskedAgainBehindWrites(10, true),
         std::nullopt},
        // The same peer stops after the fifth acknowledge (at 600).
        {"asked again behind a burst of writes, the peer hangs in it",
         AskedAgainBehindWrites(5, false),
         600 + kLimit},
        // Behind a load, what waits runs from the load's end.
        {"asked again behind a load whose values come each 100 ms",
         [] {
             std::vector<Step> steps = {{0, true, {Read(1, 3)}},
                                        {100, true, {WriteInt(1, 100), Read(0, 999)}},
                                        {200, true, {Read(1, 3)}},
                                        {250, false, {Ack(1, 100)}}};
             for (std::uint16_t n = 1; n <= 20; ++n)
                 steps.push_back({250u + 100u * n, false, {Data(20, n)}});
             steps.push_back({2300, false, {Error(0, 999), Data(1, 3)}});
             return steps;
         }(),
         std::nullopt},
    };
    for (const Row& row : rows) {
        iocp::AnswerWatch fresh(kLimit);
        fresh.ExpectValuesAfterWrite(1, 100, 20);
        EXPECT_EQ(OverdueAt(fresh, row.steps, 3000), row.overdueAt) << row.name;
    }
}

// Whether a keep-alive would only queue behind what the peer already owes: a read or a load
// waits, or a keep-alive waits behind writes not yet answered.
TEST_F(AnswerWatchTest, KnowsWhetherAKeepAliveWouldOnlyQueue)
{
    EXPECT_FALSE(watch.KeepAliveWouldQueue());
    Send({kKeepAlive, kKeepAlive}, 0);
    EXPECT_FALSE(watch.KeepAliveWouldQueue());
    Send({Read(5, 1)}, 10);
    EXPECT_TRUE(watch.KeepAliveWouldQueue());
    Receive({Data(5, 1)}, 20);
    EXPECT_FALSE(watch.KeepAliveWouldQueue()) << "the keep-alives were answered with it";
    watch.ExpectValuesAfterWrite(1, 100, 10);
    Send({WriteInt(1, 100)}, 30);
    EXPECT_TRUE(watch.KeepAliveWouldQueue()) << "the load's values";

    iocp::AnswerWatch writes(kLimit);
    const auto send = [&writes](const std::vector<Packet>& packets) {
        const Bytes frame = Frame(packets);
        writes.ReadsSent(frame.data(), 0);
    };
    send({WriteInt(26, 1), WriteInt(26, 2)});
    EXPECT_FALSE(writes.KeepAliveWouldQueue()) << "nothing watches writes alone";
    send({kKeepAlive});
    EXPECT_TRUE(writes.KeepAliveWouldQueue()) << "a keep-alive waits behind the writes";
    const Bytes acks = Frame({{0x1B, 26, 1}, {0x1B, 26, 2}});
    writes.AnswersReceived([&](const auto& take) { iocp::AspForEachPacket(acks.data(), take); }, [] { return 10u; });
    EXPECT_FALSE(writes.KeepAliveWouldQueue()) << "the writes were answered";
}

TEST_F(AnswerWatchTest, TheClockMayWrap)
{
    const std::uint32_t start = 0xFFFFFF00u;
    Send({Read(1, 1), Read(1, 2)}, start);
    Receive({Data(1, 1)}, start + 0x80);
    EXPECT_EQ(watch.MsLeft(start + 0x180), kLimit - 0x180);
    EXPECT_FALSE(watch.IsOverdue(start + kLimit - 1));
    EXPECT_TRUE(watch.IsOverdue(start + kLimit));
}

} // namespace
