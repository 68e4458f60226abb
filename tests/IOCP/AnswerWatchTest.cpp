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

// Writes are not waited for; a frame of writes and reads waits for its reads only.
TEST_F(AnswerWatchTest, WritesAreNotWaitedFor)
{
    Send({{iocp::kAspTypeWriteInts, 4, 1}, {iocp::kAspTypeWriteFloats, 3, 1}}, 0);
    EXPECT_EQ(watch.MsLeft(100), std::nullopt);
    Send({{iocp::kAspTypeWriteInts, 4, 1}, Read(4, 1)}, 100);
    Receive({{0x1B, 4, 1}}, 150); // the write's acknowledge
    EXPECT_EQ(watch.MsLeft(150), kLimit - 50);
    Receive({Data(4, 1)}, 160);
    EXPECT_EQ(watch.MsLeft(160), std::nullopt);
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

// Whether a keep-alive would only queue behind what the peer already owes: a read or a load waits.
TEST_F(AnswerWatchTest, KnowsWhetherMoreThanKeepAlivesWait)
{
    EXPECT_FALSE(watch.AwaitsMoreThanKeepAlives());
    Send({kKeepAlive, kKeepAlive}, 0);
    EXPECT_FALSE(watch.AwaitsMoreThanKeepAlives());
    Send({Read(5, 1)}, 10);
    EXPECT_TRUE(watch.AwaitsMoreThanKeepAlives());
    Receive({Data(5, 1)}, 20);
    EXPECT_FALSE(watch.AwaitsMoreThanKeepAlives()) << "the keep-alives were answered with it";
    watch.ExpectValuesAfterWrite(1, 100, 10);
    Send({WriteInt(1, 100)}, 30);
    EXPECT_TRUE(watch.AwaitsMoreThanKeepAlives()) << "the load's values";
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
