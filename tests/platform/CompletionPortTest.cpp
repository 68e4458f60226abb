#include "platform/CompletionPort.h"
#include "platform/TcpListener.h"
#include "platform/TcpSocket.h"
#include "platform/TickCount.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using platform::Completion;
using platform::CompletionPort;

// A connected pair of non-blocking stream sockets.
struct SocketPair {
    SocketPair() { socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, fds); }
    ~SocketPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    int fds[2] = {-1, -1};
};

class CompletionPortTest : public testing::Test {
protected:
    Completion Take()
    {
        Completion completion;
        port.Get(completion, 2000);
        return completion;
    }
    CompletionPort port;
    SocketPair pair;
    int context = 0;
    std::uint8_t buffer[64] = {};
};

TEST_F(CompletionPortTest, PostedCompletionsComeOutInOrderAndWaitsTimeOut)
{
    ASSERT_TRUE(port.IsValid());
    int a = 0;
    int b = 0;
    port.Post(5, 9, &a);
    port.Post(6, 9, &b);
    Completion first = Take();
    Completion second = Take();
    EXPECT_TRUE(first.ok);
    EXPECT_EQ(first.context, &a);
    EXPECT_EQ(first.bytes, 5u);
    EXPECT_EQ(first.key, 9u);
    EXPECT_EQ(second.context, &b);
    Completion none;
    EXPECT_FALSE(port.Get(none, 10));
    EXPECT_EQ(none.error, CompletionPort::kWaitTimeout);
    EXPECT_EQ(none.context, nullptr);
}

TEST_F(CompletionPortTest, ReadCompletesWhenDataArrivesAndWriteWhenAllIsSent)
{
    ASSERT_EQ(port.Associate(pair.fds[0], 77), 0);
    ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), 0);
    EXPECT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), -EBUSY);
    const std::uint8_t hello[] = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(write(pair.fds[1], hello, sizeof hello), 5);
    const Completion read = Take();
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, 5u);
    EXPECT_EQ(read.key, 77u);
    EXPECT_EQ(read.context, &context);
    EXPECT_EQ(buffer[4], 'o');

    std::vector<std::uint8_t> big(300000, 0x5A); // more than the socket buffer takes at once
    ASSERT_EQ(port.StartWrite(pair.fds[0], &context, big.data(), big.size()), 0);
    std::size_t drained = 0;
    std::uint8_t sink[65536];
    Completion write;
    while (!port.Get(write, 0) && write.context == nullptr) {
        const ssize_t got = ::read(pair.fds[1], sink, sizeof sink);
        if (got > 0)
            drained += static_cast<std::size_t>(got);
    }
    EXPECT_TRUE(write.ok);
    EXPECT_EQ(write.bytes, big.size());
}

// A read asks the socket at once unless the last receive left it empty; bytes left behind by a
// full buffer, bytes that arrived while no read was pending and the end of the stream are all
// found by the next read, though no new readiness is reported for them.
TEST_F(CompletionPortTest, NextReadFindsWhatThePreviousReadsLeft)
{
    ASSERT_EQ(port.Associate(pair.fds[0], 1), 0);
    const std::uint8_t ten[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    ASSERT_EQ(write(pair.fds[1], ten, sizeof ten), 10);
    for (std::uint32_t expected : {4u, 4u, 2u}) { // a four-byte buffer takes them in three reads
        ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, 4), 0);
        EXPECT_EQ(Take().bytes, expected);
    }
    ASSERT_EQ(write(pair.fds[1], ten, 3), 3);
    Completion none;
    EXPECT_FALSE(port.Get(none, 50)); // the readiness comes while no read is pending
    ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), 0);
    EXPECT_EQ(Take().bytes, 3u);
    close(pair.fds[1]);
    pair.fds[1] = -1;
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), 0);
        const Completion end = Take();
        EXPECT_TRUE(end.ok);
        EXPECT_EQ(end.bytes, 0u);
    }
}

TEST_F(CompletionPortTest, PeerClosingCompletesTheReadWithZeroBytes)
{
    ASSERT_EQ(port.Associate(pair.fds[0], 1), 0);
    ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), 0);
    close(pair.fds[1]);
    pair.fds[1] = -1;
    const Completion read = Take();
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, 0u);
}

// Bytes and the end of the stream reported as one readiness: the read takes the bytes, and the
// next read finds the end though no readiness follows.
TEST_F(CompletionPortTest, TheEndOfTheStreamBehindTheLastBytesCompletesTheNextRead)
{
    ASSERT_EQ(port.Associate(pair.fds[0], 1), 0);
    ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), 0);
    const std::uint8_t half[] = {0xDA, 0xFE, 0x30, 0x00, 0x00};
    ASSERT_EQ(write(pair.fds[1], half, sizeof half), 5);
    close(pair.fds[1]);
    pair.fds[1] = -1;
    EXPECT_EQ(Take().bytes, 5u);
    ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), 0);
    const Completion end = Take();
    EXPECT_EQ(end.context, &context) << "the end of the stream was not reported";
    EXPECT_EQ(end.bytes, 0u);
}

TEST_F(CompletionPortTest, DissociatingFailsThePendingReadAndRefusesNewOperations)
{
    ASSERT_EQ(port.Associate(pair.fds[0], 1), 0);
    ASSERT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), 0);
    port.Dissociate(pair.fds[0]);
    const Completion read = Take();
    EXPECT_FALSE(read.ok);
    EXPECT_EQ(read.error, ECANCELED);
    EXPECT_EQ(read.context, &context);
    EXPECT_EQ(port.StartRead(pair.fds[0], &context, buffer, sizeof buffer), -EBADF);
    EXPECT_EQ(port.StartWrite(pair.fds[0], &context, buffer, 1), -EBADF);
}

// Bursts of readiness on many sockets at once, with several threads waiting in Get as the pool's
// workers do (each re-arming the read it completed): every byte sent is read once, in order per
// socket, whichever thread polls and whichever takes the round's completions.
TEST(CompletionPortBurstTest, EveryReadOfABurstCompletesOnce)
{
    constexpr int kSockets = 24;
    constexpr int kBursts = 20;
    constexpr int kThreads = 4;
    CompletionPort port;
    std::array<SocketPair, kSockets> pairs;
    struct Reader {
        int fd = -1;
        std::uint8_t buffer[8] = {};
        std::vector<std::uint8_t> got;
    };
    std::array<Reader, kSockets> readers;
    for (int i = 0; i < kSockets; ++i) {
        readers[i].fd = pairs[i].fds[0];
        ASSERT_EQ(port.Associate(readers[i].fd, 1), 0);
        ASSERT_EQ(port.StartRead(readers[i].fd, &readers[i], readers[i].buffer, sizeof readers[i].buffer), 0);
    }
    std::atomic<int> bytes{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            while (!stop) {
                Completion done;
                if (!port.Get(done, 20) || !done.context)
                    continue;
                auto& reader = *static_cast<Reader*>(done.context);
                reader.got.insert(reader.got.end(), reader.buffer, reader.buffer + done.bytes);
                bytes += static_cast<int>(done.bytes);
                port.StartRead(reader.fd, &reader, reader.buffer, sizeof reader.buffer);
            }
        });
    for (int burst = 0; burst < kBursts; ++burst)
        for (int i = 0; i < kSockets; ++i) {
            const std::uint8_t byte = static_cast<std::uint8_t>(burst);
            ASSERT_EQ(write(pairs[i].fds[1], &byte, 1), 1);
        }
    testsupport::WaitUntil([&] { return bytes == kSockets * kBursts; }, 5000);
    stop = true;
    for (auto& worker : workers)
        worker.join();
    ASSERT_EQ(bytes.load(), kSockets * kBursts);
    for (int i = 0; i < kSockets; ++i) {
        ASSERT_EQ(readers[i].got.size(), std::size_t(kBursts)) << i;
        for (int burst = 0; burst < kBursts; ++burst)
            EXPECT_EQ(readers[i].got[std::size_t(burst)], burst) << i;
    }
}

// The thread that polled keeps the completions of its round; when the handler of the first one
// blocks, the rest of the round is not held up behind it: a thread waiting in Get (for ever, as
// the pool's workers do) takes them over.
TEST(CompletionPortBurstTest, AHandlerThatBlocksHoldsUpNoOtherCompletionOfItsRound)
{
    constexpr int kSockets = 16;
    constexpr int kThreads = 3;
    CompletionPort port;
    std::array<SocketPair, kSockets> pairs;
    std::array<std::uint8_t, kSockets> buffers{};
    for (int i = 0; i < kSockets; ++i) {
        ASSERT_EQ(port.Associate(pairs[i].fds[0], 1), 0);
        ASSERT_EQ(port.StartRead(pairs[i].fds[0], &buffers[i], &buffers[i], 1), 0);
    }
    std::atomic<int> taken{0};
    std::atomic<bool> othersCameWhileBlocked{false};
    std::vector<std::thread> workers;
    for (int t = 0; t < kThreads; ++t)
        workers.emplace_back([&] {
            for (;;) {
                Completion done;
                if (!port.Get(done) || !done.context)
                    return;
                if (taken++ == 0)
                    othersCameWhileBlocked = testsupport::WaitUntil([&] { return taken == kSockets; }, 3000);
            }
        });
    // The burst comes while the threads wait: the one that polls takes it, the others sleep.
    for (int i = 0; i < kSockets; ++i) {
        const std::uint8_t byte = 1;
        ASSERT_EQ(write(pairs[i].fds[1], &byte, 1), 1);
    }
    EXPECT_TRUE(testsupport::WaitUntil([&] { return taken == kSockets; }, 5000));
    for (int t = 0; t < kThreads; ++t)
        port.Post(0, 0, nullptr);
    for (auto& worker : workers)
        worker.join();
    EXPECT_TRUE(othersCameWhileBlocked);
}

TEST(TcpSocketTest, ConnectsRefusesAndTimesOutOnLoopback)
{
    platform::TcpListener listener;
    ASSERT_EQ(listener.Listen("127.0.3.1", 0, 0), 0);
    const int port = listener.Port();

    platform::TcpSocket up;
    ASSERT_EQ(up.StartConnect("127.0.3.1", port), 0);
    EXPECT_EQ(up.WaitConnected(1000), 0);

    // The listener never accepts: once its queue is full, further connects hang.
    std::vector<platform::TcpSocket> fillers(3);
    for (auto& filler : fillers) {
        filler.StartConnect("127.0.3.1", port);
        filler.WaitConnected(50);
    }
    platform::TcpSocket hanging;
    ASSERT_EQ(hanging.StartConnect("127.0.3.1", port), 0);
    const std::uint32_t start = platform::TickCount();
    EXPECT_EQ(hanging.WaitConnected(100), -ETIMEDOUT);
    EXPECT_GE(platform::TickDiff(platform::TickCount(), start), 90);

    listener.Close();
    platform::TcpSocket refused;
    const int started = refused.StartConnect("127.0.3.1", port);
    if (started == 0)
        EXPECT_EQ(refused.WaitConnected(1000), -ECONNREFUSED);
    else
        EXPECT_EQ(started, -ECONNREFUSED);

    platform::TcpSocket malformed;
    EXPECT_EQ(malformed.StartConnect("device.local", port), -EINVAL);
    EXPECT_EQ(malformed.StartConnect("127.0.3.1", 70000), -EINVAL);
}

} // namespace
