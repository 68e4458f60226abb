// The live batch's wait, over a real link to a hand-driven device: it ends once the device has
// dealt with the batch's last read in the link's record, whatever values it sends unasked
// meanwhile, and it ends once only.
#include "models/LiveBatchWait.h"

#include "IOCP/AspFrame.h"
#include "IOCP/IOCPPool.h"
#include "comm/ComClass.h"
#include "comm/ThreadExecutor.h"
#include "platform/TcpListener.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;
using Packets = std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>>;

// A link to a device the test speaks for.
struct Link {
    Link(iocp::IOCPPool& pool, comm::Executor& executor, platform::TcpListener& listener) : com(pool, executor)
    {
        EXPECT_EQ(com.Connect(0, "127.0.15.40", listener.Port()), 0);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return (device = listener.Accept()) >= 0; }));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return com.GetState() == comm::ComConnected; }));
    }
    ~Link()
    {
        com.Kill();
        if (device >= 0)
            close(device);
    }
    // The device sends one frame with the packets given.
    void Send(const Packets& packets)
    {
        iocp::AspFrameWriter writer;
        for (const auto& [type, id, sid] : packets)
            writer.AddPacket(type, id, sid, Bytes{1, 0, 0, 0});
        const Bytes frame = writer.Finish();
        send(device, frame.data(), frame.size(), MSG_NOSIGNAL);
    }
    // The batch (48, 100), (48, 102), (48, 104) begun, and sent at once: the device may answer.
    void BeginBatch(models::LiveBatchWait& wait)
    {
        for (const std::uint16_t sid : {100, 102, 104})
            EXPECT_EQ(com.SendReadI32(48, sid, sid == 104), 0);
        wait.Begin(com.LastRequest());
    }

    comm::ComClass com;
    int device = -1;
};

class LiveBatchWaitTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(listener.Listen("127.0.15.40", 0), 0); }

    iocp::IOCPPool pool{2};
    comm::ThreadExecutor executor;
    platform::TcpListener listener;
};

// The link's first request is its keep-alive, which a device answering in order answers first.
TEST_F(LiveBatchWaitTest, TheWaitEndsOnceTheDeviceHasDealtWithTheBatchsLastRead)
{
    struct Row {
        const char* name;
        Packets sent;
        bool waits;
    };
    const Row rows[] = {
        {"every read answered in order", {{0x1C, 0, 0}, {0x1A, 48, 100}, {0x1A, 48, 102}, {0x1A, 48, 104}}, false},
        {"the last read's value sent unasked first",
         {{0x1C, 0, 0}, {0x1A, 48, 104}, {0x1A, 48, 100}, {0x1A, 48, 102}}, true},
        {"values of other objects between the answers",
         {{0x1C, 0, 0}, {0x1A, 48, 100}, {0x1A, 6, 4}, {0x1A, 48, 102}, {0x1A, 48, 104}}, false},
        {"the last answer missing", {{0x1C, 0, 0}, {0x1A, 48, 100}, {0x1A, 48, 102}}, true},
        {"the keep-alive alone answered", {{0x1C, 0, 0}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Link link(pool, executor, listener);
        models::LiveBatchWait wait;
        link.BeginBatch(wait);
        EXPECT_TRUE(wait.Waits(link.com));
        link.Send(row.sent);
        // Once the link has taken every packet sent.
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const comm::ComClass::Counters taken = link.com.GetCounters();
            return std::size_t(taken.intAnswers + taken.errors) == row.sent.size();
        }));
        EXPECT_EQ(wait.Waits(link.com), row.waits);
        EXPECT_EQ(wait.EndIfAnswered(link.com), !row.waits);
        EXPECT_FALSE(wait.EndIfAnswered(link.com)) << "once only";
    }
}

TEST_F(LiveBatchWaitTest, NoBatchWaitsOnceClearedOrOnceItsLinkIsGone)
{
    Link link(pool, executor, listener);
    models::LiveBatchWait cleared;
    link.BeginBatch(cleared);
    cleared.Clear();
    EXPECT_FALSE(cleared.Waits(link.com));

    models::LiveBatchWait gone;
    link.BeginBatch(gone);
    EXPECT_TRUE(gone.Waits(link.com));
    link.com.Kill();
    EXPECT_FALSE(gone.Waits(link.com));
    EXPECT_FALSE(gone.EndIfAnswered(link.com)) << "not answered, only gone";

    models::LiveBatchWait none;
    none.Begin(0);
    EXPECT_FALSE(none.Waits(link.com));
}

} // namespace
