// The answer watch on a clock the test sets: which packets answer a read, and when the oldest
// waiting read is overdue.
#include "IOCP/AnswerWatch.h"

#include "IOCP/AspFrame.h"

#include <gtest/gtest.h>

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

// A peer answers in order, so the oldest read's time runs from the answer of the read before it:
// a long queue worked through slowly never falls due, a queue whose answers stop does.
TEST_F(AnswerWatchTest, ALongQueueWorkedThroughInOrderKeepsTheLink)
{
    constexpr int kReads = 5000;
    for (int i = 0; i < kReads; i += 100) {
        std::vector<Packet> frame;
        for (int j = i; j < i + 100; ++j)
            frame.push_back(Read(static_cast<std::uint16_t>(1 + j % 300), static_cast<std::uint16_t>(j / 300)));
        Send(frame, 0);
    }
    const std::uint32_t step = kLimit / 4;
    std::uint32_t tick = 0;
    for (int j = 0; j < kReads / 2; ++j) {
        tick += step;
        ASSERT_FALSE(watch.IsOverdue(tick)) << j;
        Receive({Data(static_cast<std::uint16_t>(1 + j % 300), static_cast<std::uint16_t>(j / 300))}, tick);
    }
    EXPECT_GT(tick, 100u * kLimit) << "the queue took far longer than the limit";
    EXPECT_EQ(watch.MsLeft(tick + 1), kLimit - 1);
    EXPECT_TRUE(watch.IsOverdue(tick + kLimit));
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

// Two reads of one object are answered oldest first; an answer far behind the oldest read is
// not looked for.
TEST_F(AnswerWatchTest, AnswersTakeTheOldestMatchWithinTheWindow)
{
    Send({Read(3, 3), Read(3, 3)}, 0);
    Receive({Data(3, 3)}, 50);
    EXPECT_EQ(watch.MsLeft(60), kLimit - 10) << "the second read's time runs from the first one's answer";
    Receive({Data(3, 3)}, 70);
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
    EXPECT_EQ(watch.MsLeft(120), kLimit) << "(2, 0) still waits";
    Receive({Data(2, 0)}, 130);
    EXPECT_EQ(watch.MsLeft(130), std::nullopt);
}

TEST_F(AnswerWatchTest, TheClockMayWrap)
{
    const std::uint32_t start = 0xFFFFFF00u;
    Send({Read(1, 1), Read(1, 2)}, start);
    Receive({Data(1, 1)}, start + 0x80);
    EXPECT_EQ(watch.MsLeft(start + 0x180), kLimit - 0x100);
    EXPECT_FALSE(watch.IsOverdue(start + 0x80 + kLimit - 1));
    EXPECT_TRUE(watch.IsOverdue(start + 0x80 + kLimit));
}

} // namespace
