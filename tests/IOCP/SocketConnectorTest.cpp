/*
 * Checks how connection specs are parsed, then runs SocketConnector over loopback sockets against
 * a listener opened by the fixture. The results of a connect, close or read arrive through
 * callbacks after the starting call has returned, so the tests count them in atomics and poll with
 * WaitUntil. A callback must be set before the operation that triggers it. Several tests also wait
 * for the connector to be idle, since a callback count alone does not show that nothing is still
 * pending.
 */
#include "IOCP/SocketConnector.h"

#include "IOCP/ConnSpec.h"
#include "IOCP/IOCPPool.h"
#include "platform/TcpListener.h"

#include "support/FullListener.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using iocp::Connection;
using iocp::SocketConnector;

using testsupport::WaitUntil;

TEST(ConnSpecTest, ParsesOnlyTcpSpecsWithHostAndPort)
{
    struct Row {
        const char* spec;
        bool ok;
        const char* host;
        int port;
    };
    // White space around the port is accepted and fields after it are ignored, so " 2101\r\n" and
    // "2101,extra" both give 2101. A port with other characters, such as "21x", or a blank one
    // fails the whole spec.
    const Row rows[] = {
        {"SOCK$TCP,192.0.2.10,2101", true, "192.0.2.10", 2101},
        {"SOCK$TCP,192.0.2.10,2101,extra", true, "192.0.2.10", 2101},
        {"SOCK$UDP,192.0.2.10,2101", false, "", 0},
        {"SOCK$TCP,192.0.2.10", false, "", 0},
        {"TCP,192.0.2.10,2101", false, "", 0},
        {"SOCK$TCP,192.0.2.10,2101 ", true, "192.0.2.10", 2101},
        {"SOCK$TCP,192.0.2.10, 2101\r\n", true, "192.0.2.10", 2101},
        {"SOCK$TCP,192.0.2.10,21x", false, "", 0},
        {"SOCK$TCP,192.0.2.10, ", false, "", 0},
    };
    for (const Row& row : rows) {
        std::string host;
        int port = 0;
        EXPECT_EQ(iocp::ParseConnSpec(row.spec, host, port), row.ok) << row.spec;
        // In rejected rows the host and port are only fillers: what the parser leaves in its
        // outputs on failure is not checked.
        if (row.ok) {
            EXPECT_EQ(host, row.host);
            EXPECT_EQ(port, row.port);
        }
    }
    EXPECT_EQ(iocp::MakeConnSpec("192.0.2.10", 2101), "SOCK$TCP,192.0.2.10,2101");
}

class SocketConnectorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Port 0 lets the system pick a free port, so the spec can be built only after Listen has
        // succeeded. A failure here skips the test body, but TearDown still runs.
        ASSERT_EQ(listener.Listen("127.0.3.2", 0), 0);
        spec = iocp::MakeConnSpec("127.0.3.2", listener.Port());
        connector.SetConnectFunction([this](Connection&) { ++connects; });
        connector.SetCloseFunction([this](Connection&) { ++closes; });
    }
    void TearDown() override
    {
        if (peer >= 0)
            close(peer);
    }
    // Accepts the connector's connection on the server side.
    bool AcceptPeer()
    {
        // A negative result means no connection yet, and the next poll overwrites it; the
        // descriptor that ends the wait stays in peer for TearDown to close.
        return WaitUntil([this] { return (peer = listener.Accept()) >= 0; });
    }

    // Declared before connector, so it is destroyed after the connector that was built on it.
    iocp::IOCPPool pool{2};
    platform::TcpListener listener;
    std::string spec;
    SocketConnector connector{pool};
    std::atomic<int> connects{0};
    std::atomic<int> closes{0};
    int peer = -1;
};

TEST_F(SocketConnectorTest, ConnectReportsUpAndRefusesASecondConnect)
{
    ASSERT_EQ(connector.Connect(spec), 0);
    // The connect completes although the test never accepts it: the kernel finishes the handshake
    // into the listener's queue.
    EXPECT_TRUE(WaitUntil([this] { return connects == 1; }));
    EXPECT_TRUE(connector.IsOpen());
    EXPECT_EQ(connector.GetSpec(), spec);
    EXPECT_EQ(connector.Connect(spec), -1);
    EXPECT_EQ(connector.Close(), 0);
    EXPECT_TRUE(WaitUntil([this] { return closes == 1; }));
    EXPECT_EQ(connector.Close(), 0); // closed already: nothing posted
    // Gives a wrongly posted second close time to arrive; checked at once, the count could still
    // be 1 by luck.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(closes, 1);
}

TEST_F(SocketConnectorTest, MalformedSpecsFailAtOnceAndRefusedConnectsEndInOneClose)
{
    SocketConnector fresh(pool);
    std::atomic<int> freshConnects{0};
    std::atomic<int> freshCloses{0};
    fresh.SetConnectFunction([&](Connection&) { ++freshConnects; });
    fresh.SetCloseFunction([&](Connection&) { ++freshCloses; });
    EXPECT_EQ(fresh.Reconnect(), -1); // no spec stored yet
    EXPECT_EQ(fresh.Connect("SOCK$TCP,127.0.3.2"), -1);
    EXPECT_EQ(fresh.Connect("SOCK$TCP,not-an-address,2101"), -1);
    // Read while the listener is still open. Once it is closed nothing listens on that port, so
    // loopback refuses the connect.
    const int port = listener.Port();
    listener.Close();
    EXPECT_EQ(fresh.Connect(iocp::MakeConnSpec("127.0.3.2", port)), 0); // returns at once
    EXPECT_TRUE(WaitUntil([&] { return freshCloses == 1 && fresh.IsIdle(); }));
    // The refusal ends the connect: the time-out, had it ended it, would have left its text.
    EXPECT_EQ(freshConnects, 0);
    EXPECT_EQ(fresh.GetLastError(), "");
}

TEST_F(SocketConnectorTest, ConnectThatIsNotUpInTimeIsGivenUpWithATimeOutText)
{
    testsupport::FullListener full;
    ASSERT_EQ(full.Open("127.0.3.3"), 0);
    // Taken before Connect, so the measured span includes the connector's whole wait.
    const auto start = std::chrono::steady_clock::now();
    SocketConnector waiting(pool);
    std::atomic<int> waitingCloses{0};
    waiting.SetCloseFunction([&](Connection&) { ++waitingCloses; });
    ASSERT_EQ(waiting.Connect(iocp::MakeConnSpec("127.0.3.3", full.Port())), 0);
    // Connect returns without waiting for the connection or its time-out: the connect is still
    // pending, given up by nobody.
    EXPECT_FALSE(waiting.IsIdle());
    EXPECT_EQ(waitingCloses, 0);
    EXPECT_EQ(waiting.GetLastError(), "");
    ASSERT_TRUE(WaitUntil([&] { return waitingCloses == 1; }, iocp::kConnectTimeoutMs + 2000));
    // The lower bound, with 20 ms of slack, shows that the time-out ended the connect and not an
    // earlier failure.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(iocp::kConnectTimeoutMs - 20));
    EXPECT_EQ(waiting.GetLastError(),
              "127.0.3.3:" + std::to_string(full.Port()) + ": connecting to host timed out");
    EXPECT_FALSE(waiting.IsOpen());
}

TEST_F(SocketConnectorTest, CloseWithAReadPendingReportsTwoCloses)
{
    ASSERT_EQ(connector.Connect(spec), 0);
    ASSERT_TRUE(WaitUntil([this] { return connects == 1; }));
    std::atomic<int> reads{0};
    auto& connection = connector.GetSocketConnection();
    connection.SetDestination(std::make_unique<iocp::BufferStream>());
    connection.SetReadFunction([&](Connection&, iocp::BufferStream&, int) { ++reads; });
    connection.InitiateRead(0);
    EXPECT_FALSE(connector.IsIdle());
    connector.Close();
    // Close on an open connection gives one close, as in the first test; the pending read adds the
    // second and never reaches the read function.
    EXPECT_TRUE(WaitUntil([this] { return closes == 2 && connector.IsIdle(); }));
    EXPECT_EQ(reads, 0);
}

TEST_F(SocketConnectorTest, ResetByThePeerArrivesAsCloseNotAsRead)
{
    ASSERT_EQ(connector.Connect(spec), 0);
    ASSERT_TRUE(AcceptPeer());
    std::atomic<int> reads{0};
    auto& connection = connector.GetSocketConnection();
    connection.SetDestination(std::make_unique<iocp::BufferStream>());
    connection.SetReadFunction([&](Connection&, iocp::BufferStream&, int) { ++reads; });
    connection.InitiateRead(0);
    // Linger on with zero seconds makes close() send a reset instead of an orderly end of stream.
    linger reset{1, 0};
    setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(peer);
    // Keeps TearDown from closing the same descriptor number again, which may by then belong to
    // something else.
    peer = -1;
    EXPECT_TRUE(WaitUntil([this] { return closes == 1 && connector.IsIdle(); }));
    EXPECT_EQ(reads, 0);
}

TEST_F(SocketConnectorTest, EachFlushIsOneWriteAndReadsReachTheDestination)
{
    ASSERT_EQ(connector.Connect(spec), 0);
    ASSERT_TRUE(AcceptPeer());
    auto& connection = connector.GetSocketConnection();
    connection.Put("abc", 3);
    connection.Flush();
    connection.Flush(); // nothing written since: an empty write
    connection.Put("de", 2);
    connection.Flush();
    EXPECT_EQ(connection.GetPos(), 0u);
    std::string received;
    // TCP keeps no write boundaries, so "abc" and "de" may arrive together or in pieces and are
    // gathered until five bytes are in. With nothing to read, recv returns -1 and the next poll
    // tries again.
    ASSERT_TRUE(WaitUntil([&] {
        char buffer[16];
        const ssize_t got = recv(peer, buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0)
            received.append(buffer, static_cast<std::size_t>(got));
        return received.size() >= 5;
    }));
    EXPECT_EQ(received, "abcde");
    // The peer can have the bytes before the writes are counted as done; waiting here leaves the
    // read below as the only pending operation.
    EXPECT_TRUE(WaitUntil([&] { return connection.PendingCount() == 0; }));

    std::atomic<int> bytes{0};
    connection.SetDestination(std::make_unique<iocp::BufferStream>());
    connection.SetReadFunction([&](Connection&, iocp::BufferStream& in, int n) {
        bytes += n;
        EXPECT_EQ(in.GetPos(), 4u);
    });
    connection.InitiateRead(0);
    ASSERT_EQ(send(peer, "wxyz", 4, 0), 4);
    // The read function writes to a local of this test, so the test ends only when no operation is
    // left that could call it.
    EXPECT_TRUE(WaitUntil([&] { return bytes == 4 && connection.PendingCount() == 0; }));
}

} // namespace
