#include "IOCP/PacketBuilder.h"

#include "FakeConnection.h"
#include "IOCP/AspFrame.h"
#include "IOCP/BufferStream.h"
#include "IOCP/Timer.h"
#include "base/Log.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using iocp::ASPPacket;
using iocp::ASPPacketBuilder;
using iocp::test::RecordingConnection;
using iocp::test::RecordingConnector;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

const Bytes kKeepAliveFrame = {0xDA, 0xFE, 0x18, 0x00, 0x00, 0x00, 0xE8, 0xFF,
                               0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0xE8, 0xFF, 0xFE, 0xDA};

class PacketBuilderTest : public testing::Test {
protected:
    void AddRead(ASPPacketBuilder& builder, std::uint16_t id, int hint = 0)
    {
        std::uint8_t* at = builder.AddData(iocp::kAspPacketHeaderSize);
        ASSERT_NE(at, nullptr);
        iocp::AspWritePacketHeader(at, iocp::kAspTypeRead, 0, id, 1);
        builder.Send(hint);
    }
    void AddInts(ASPPacketBuilder& builder, std::uint16_t id, int count, int hint = 0)
    {
        const int bytes = 4 * count;
        std::uint8_t* at = builder.AddData(iocp::kAspPacketHeaderSize + bytes);
        ASSERT_NE(at, nullptr);
        iocp::AspWritePacketHeader(at, iocp::kAspTypeWriteInts, static_cast<std::uint32_t>(bytes),
                                   id, 1);
        std::fill(at + iocp::kAspPacketHeaderSize, at + iocp::kAspPacketHeaderSize + bytes, 0x42);
        builder.Send(hint);
    }
    // A frame from the peer with one packet of type and payload; the bytes Receive consumed.
    static std::size_t Answer(ASPPacketBuilder& builder, std::uint8_t type = 0x1A, const Bytes& payload = {0, 0, 0, 0})
    {
        iocp::AspFrameWriter writer;
        writer.AddPacket(type, 1, 1, payload);
        const Bytes frame = writer.Finish();
        iocp::BufferStream in;
        in.Put(frame.data(), frame.size());
        in.SetSize(frame.size());
        in.Seek(0);
        builder.Receive(in);
        return in.GetPos() == frame.size() ? frame.size() : 0;
    }
    static bool IsLostSignal(const ASPPacket& p)
    {
        return p.Type() == 0 && p.Id() == 0 && p.Sid() == 0 && p.PayloadLength() == 0;
    }
    static std::vector<int> Ids(const Bytes& frame)
    {
        std::vector<int> ids;
        iocp::AspForEachPacket(frame.data(), [&](const ASPPacket& p) { ids.push_back(p.Id()); });
        return ids;
    }

    iocp::IOCPPool pool{0};
    RecordingConnector connector{pool};
    RecordingConnection connection{connector};
};

TEST_F(PacketBuilderTest, SmallPacketsLeaveTogetherAfterTheFlushDelay)
{
    ASPPacketBuilder builder(connection);
    const auto start = Clock::now();
    AddRead(builder, 1);
    AddRead(builder, 2);
    AddRead(builder, 3);
    EXPECT_TRUE(connection.Writes().empty());
    ASSERT_TRUE(connection.WaitForWrites(1, 1000));
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(iocp::kFlushDelayMs - 1)); // millisecond ticks
    EXPECT_LT(waited, std::chrono::milliseconds(400));
    const auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Ids(writes[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(iocp::AspFrameLength(writes[0].data()), writes[0].size());
}

TEST_F(PacketBuilderTest, HintsDecideWhenAFrameLeaves)
{
    struct Row {
        const char* name;
        int hint;
        bool atOnce;
    };
    const Row rows[] = {
        {"send now", iocp::kSendNowHint, true},
        {"announced bytes pass the limit", 1400, true},
        {"announced bytes within the limit", 1300, false},
        {"hint above 10000 counts as 0", 20000, false},
    };
    for (const Row& row : rows) {
        RecordingConnection output(connector);
        ASPPacketBuilder builder(output);
        AddRead(builder, 7, row.hint);
        EXPECT_EQ(output.Writes().size(), row.atOnce ? 1u : 0u) << row.name;
        output.WaitForWrites(1, 1000);
    }
}

TEST_F(PacketBuilderTest, PacketTakingTheFramePastTheLimitLeavesAtOnceInsideIt)
{
    ASPPacketBuilder builder(connection);
    AddRead(builder, 1);
    AddInts(builder, 2, 350); // 8 + 12 + 12 + 1400 bytes
    const auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Ids(writes[0]), (std::vector<int>{1, 2}));
}

TEST_F(PacketBuilderTest, LargestPacketFitsAfterEarlierFrames)
{
    ASPPacketBuilder builder(connection);
    AddRead(builder, 1, iocp::kSendNowHint);
    AddInts(builder, 2, iocp::kAspMaxPayloadSize / 4);
    AddInts(builder, 3, iocp::kAspMaxPayloadSize / 4);
    const auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[1].size(), static_cast<std::size_t>(iocp::kAspMaxFrameSize));
    EXPECT_EQ(Ids(writes[2]), (std::vector<int>{3}));
}

TEST_F(PacketBuilderTest, KeepAliveGoesOutAtOnceAndAfterTheRealIdleInterval)
{
    ASPPacketBuilder builder(connection);
    const auto start = Clock::now();
    builder.SetKeepAlive(true);
    auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], kKeepAliveFrame);
    ASSERT_TRUE(connection.WaitForWrites(2, 3000));
    const auto waited = Clock::now() - start;
    // The timer counts whole milliseconds of the tick count, so it may fire up to one tick early.
    EXPECT_GE(waited, std::chrono::milliseconds(iocp::kKeepAliveIntervalMs - 1));
    // Well below two intervals, with room for a loaded machine.
    EXPECT_LT(waited, std::chrono::milliseconds(iocp::kKeepAliveIntervalMs + 900));
    EXPECT_EQ(connection.Writes()[1], kKeepAliveFrame);
    // Counted right after the frame went out.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return builder.UnansweredKeepAlives() == 2; }));
}

TEST_F(PacketBuilderTest, SilentPeerGivesOneLostSignalAndNoFurtherKeepAlive)
{
    iocp::LinkTiming fast;
    fast.keepAliveIntervalMs = 15;
    ASPPacketBuilder builder(connection, fast);
    std::atomic<int> lost{0};
    builder.SetPacketFunction([&](ASPPacketBuilder&, const ASPPacket& p) {
        if (p.Type() == 0 && p.Id() == 0 && p.Sid() == 0 && p.PayloadLength() == 0)
            ++lost;
    });
    builder.SetKeepAlive(true);
    ASSERT_TRUE(connection.WaitForWrites(iocp::kMaxUnansweredKeepAlives, 3000));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return lost == 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * fast.keepAliveIntervalMs)); // nothing more
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(connection.Writes().size(), static_cast<std::size_t>(iocp::kMaxUnansweredKeepAlives));
}

// Frames that keep a link busy never let the keep-alive go out; a peer that answers none of their
// reads is still lost within the keep-alive bound. Writes may go unanswered.
TEST_F(PacketBuilderTest, BusyLinkIsLostWhenItsReadsGoUnansweredForTheKeepAliveBound)
{
    struct Row {
        const char* name;
        bool reads;
        int hint;
        bool answered;
        bool lost;
    };
    const Row rows[] = {
        {"reads sent at once, unanswered", true, iocp::kSendNowHint, false, true},
        {"reads coalesced, unanswered", true, 0, false, true},
        {"reads answered", true, 0, true, false},
        {"writes after an answered keep-alive", false, iocp::kSendNowHint, false, false},
    };
    iocp::LinkTiming fast;
    fast.keepAliveIntervalMs = 30;
    fast.maxUnansweredKeepAlives = 4;
    const auto bound = std::chrono::milliseconds(fast.keepAliveIntervalMs * fast.maxUnansweredKeepAlives);
    for (const Row& row : rows) {
        RecordingConnection output(connector);
        ASPPacketBuilder builder(output, fast);
        const auto start = Clock::now();
        std::atomic<int> lost{0};
        std::atomic<Clock::duration> lostAfter{};
        builder.SetPacketFunction([&](ASPPacketBuilder&, const ASPPacket& p) {
            if (IsLostSignal(p) && lost++ == 0)
                lostAfter = Clock::now() - start;
        });
        builder.SetKeepAlive(true);
        if (!row.reads)
            Answer(builder);
        // The traffic runs on past the bound, with room for a loaded machine.
        const auto sending = row.lost ? bound + std::chrono::milliseconds(500) : 3 * bound;
        while (lost == 0 && Clock::now() - start < sending) {
            if (row.reads)
                AddRead(builder, 5, row.hint);
            else
                AddInts(builder, 5, 1, row.hint);
            if (row.answered)
                Answer(builder);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        if (!row.lost) {
            EXPECT_EQ(lost, 0) << row.name;
            continue;
        }
        ASSERT_EQ(lost, 1) << row.name << ": no lost signal while the traffic ran";
        EXPECT_GE(lostAfter.load(), bound - std::chrono::milliseconds(2)) << row.name; // millisecond ticks
        std::this_thread::sleep_for(std::chrono::milliseconds(3 * fast.keepAliveIntervalMs));
        EXPECT_EQ(lost, 1) << row.name;
    }
}

TEST_F(PacketBuilderTest, AnyReceivedFrameAnswersTheKeepAlives)
{
    iocp::LinkTiming fast;
    fast.keepAliveIntervalMs = 15;
    ASPPacketBuilder builder(connection, fast);
    std::atomic<int> packets{0};
    builder.SetPacketFunction([&](ASPPacketBuilder&, const ASPPacket&) { ++packets; });
    builder.SetKeepAlive(true);
    ASSERT_TRUE(connection.WaitForWrites(3, 3000));
    // A frame with nothing but an ignored 16-bit data packet still counts as an answer.
    EXPECT_NE(Answer(builder, 0x12, Bytes{1, 2}), 0u);
    EXPECT_LT(builder.UnansweredKeepAlives(), 3);
    EXPECT_EQ(packets, 1);
    EXPECT_EQ(builder.FramesReceived(), 1);
}

TEST_F(PacketBuilderTest, RegularTrafficSendsNoKeepAlive)
{
    iocp::LinkTiming fast;
    fast.keepAliveIntervalMs = 200;
    ASPPacketBuilder builder(connection, fast);
    builder.SetKeepAlive(true);
    for (int i = 0; i < 8; ++i) {
        AddRead(builder, 5, iocp::kSendNowHint);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto writes = connection.Writes();
    for (std::size_t i = 1; i < writes.size(); ++i)
        EXPECT_EQ(Ids(writes[i]), (std::vector<int>{5})) << "write " << i;
    EXPECT_EQ(builder.UnansweredKeepAlives(), 1);
}

TEST_F(PacketBuilderTest, KeepAliveFollowsEveryFrameEvenWhenNeverSwitchedOn)
{
    iocp::LinkTiming fast;
    fast.keepAliveIntervalMs = 15;
    ASPPacketBuilder builder(connection, fast);
    AddRead(builder, 4, iocp::kSendNowHint);
    ASSERT_TRUE(connection.WaitForWrites(2, 3000));
    EXPECT_EQ(Ids(connection.Writes()[0]), (std::vector<int>{4}));
    EXPECT_EQ(connection.Writes()[1], kKeepAliveFrame);
}

// Waits for one whole pass of the frame timer: any job that was due before has run by then.
void WaitForATimerPass()
{
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    int owner = 0;
    iocp::Timer::Get().Add(1, [&] {
        std::lock_guard guard(lock);
        done = true;
        ran.notify_all();
    }, &owner);
    std::unique_lock wait(lock);
    ASSERT_TRUE(ran.wait_for(wait, std::chrono::seconds(3), [&] { return done; }));
}

TEST_F(PacketBuilderTest, BuilderDestroyedWhileItsTimerJobsRunLeavesOnlyWholeFramesBehind)
{
    for (int round = 0; round < 40; ++round) {
        RecordingConnection output(connector);
        {
            iocp::LinkTiming fast;
            fast.flushDelayMs = 1;
            fast.keepAliveIntervalMs = 1;
            ASPPacketBuilder builder(output, fast);
            builder.SetKeepAlive(true);
            AddRead(builder, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 25)));
        }
        const std::size_t writesAtEnd = output.Writes().size();
        WaitForATimerPass();
        const auto writes = output.Writes();
        EXPECT_EQ(writes.size(), writesAtEnd) << "round " << round; // nothing after destruction
        for (const Bytes& frame : writes) {
            iocp::AspFrameScanner scanner;
            EXPECT_EQ(scanner.Scan(frame.data(), frame.size(), [](const std::uint8_t*, std::size_t) {}),
                      frame.size()) << "round " << round;
            EXPECT_EQ(scanner.FramesRejected(), 0) << "round " << round;
        }
    }
}

TEST_F(PacketBuilderTest, AddDataRefusesWhatCannotBePlaced)
{
    std::vector<std::string> lines;
    base::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    ASPPacketBuilder builder(connection);
    EXPECT_EQ(builder.AddData(3 * iocp::kAspMaxFrameSize), nullptr);
    base::SetLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PacketBuilder0::AddData: STREAM ERROR\r\n");
}

} // namespace
