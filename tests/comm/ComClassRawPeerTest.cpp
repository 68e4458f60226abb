// The device connection against a hand-driven peer that sends exactly the bytes a test wants.
#include "comm/ComClass.h"

#include "IOCP/AspFrame.h"
#include "IOCP/IOCPPool.h"
#include "comm/ThreadExecutor.h"
#include "platform/TcpListener.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using comm::ComClass;
using Bytes = std::vector<std::uint8_t>;

using testsupport::WaitUntil;
using Clock = std::chrono::steady_clock;

class ComClassRawPeerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(listener.Listen("127.0.4.20", 0), 0);
        com.SetIntFunction([this](int, int, const std::vector<int>& values) {
            if (values.size() == 1 && values[0] == expectedValue)
                ++intAnswers;
        });
        com.SetConChangeFunction([this](ComClass::_CON_CHANGE change) {
            if (change == ComClass::CON_DISCONNECTED)
                ++disconnects;
        });
        ASSERT_EQ(com.Connect(0, "127.0.4.20", listener.Port()), 0);
        ASSERT_TRUE(WaitUntil([this] { return (peer = listener.Accept()) >= 0; }));
        ASSERT_TRUE(WaitUntil([this] { return com.GetState() == comm::ComConnected; }));
    }
    void TearDown() override
    {
        if (peer >= 0)
            close(peer);
    }
    // Bytes from the peer's socket until `enough` holds for them or timeoutMs pass.
    Bytes ReceiveUntil(const std::function<bool(const Bytes&)>& enough, int timeoutMs = 3000)
    {
        Bytes bytes;
        WaitUntil([&] {
            std::uint8_t chunk[1500];
            const ssize_t n = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0)
                bytes.insert(bytes.end(), chunk, chunk + n);
            return enough(bytes);
        }, timeoutMs);
        return bytes;
    }
    void SendAll(const Bytes& bytes, std::size_t chunk)
    {
        for (std::size_t offset = 0; offset < bytes.size(); offset += chunk) {
            const std::size_t size = std::min(chunk, bytes.size() - offset);
            ASSERT_EQ(send(peer, bytes.data() + offset, size, MSG_NOSIGNAL), static_cast<ssize_t>(size));
        }
    }
    static Bytes DataFrame(std::int32_t value, std::uint16_t sid = 1)
    {
        iocp::AspFrameWriter writer;
        Bytes payload(4);
        std::memcpy(payload.data(), &value, 4);
        writer.AddPacket(0x1A, 1, sid, payload);
        return writer.Finish();
    }

    iocp::IOCPPool pool{2};
    comm::ThreadExecutor executor;
    platform::TcpListener listener;
    ComClass com{pool, executor};
    int peer = -1;
    const std::int32_t expectedValue = 0x12345678;
    std::atomic<int> intAnswers{0};
    std::atomic<int> disconnects{0};
};

TEST_F(ComClassRawPeerTest, SteadyTrafficSplitAcrossReadsIsParsedWhole)
{
    // 4000 frames of 28 bytes in pieces of 1000 bytes: almost every read ends inside a frame,
    // so the unparsed rest has to be carried along many times.
    Bytes stream;
    const Bytes frame = DataFrame(expectedValue);
    for (int i = 0; i < 4000; ++i)
        stream.insert(stream.end(), frame.begin(), frame.end());
    SendAll(stream, 1000);
    EXPECT_TRUE(WaitUntil([this] { return intAnswers == 4000; }, 10000));
    EXPECT_EQ(com.GetState(), comm::ComConnected);
}

// The link is handed over while one of its reads is being parsed: the new owner goes on where
// that read stopped, neither parsing its answers again nor skipping any. The peer sends frame 1
// with the head of frame 2, then the rest of frame 2, then frame 3; the old owner is held in
// the answer of `parkedSid` while the link changes hands.
TEST_F(ComClassRawPeerTest, AHandOverDuringAReadGoesOnWhereThatReadStopped)
{
    struct Row {
        const char* name;
        int parkedSid;
        std::vector<int> newOwnerHears;
    };
    const Row rows[] = {
        {"the parked read ends inside a frame", 1, {2, 3}},
        {"the parked read ends the frame an earlier read began", 2, {3}},
    };
    const Bytes second = DataFrame(expectedValue, 2);
    Bytes chunks[3] = {DataFrame(expectedValue, 1), Bytes(second.begin() + 10, second.end()),
                       DataFrame(expectedValue, 3)};
    chunks[0].insert(chunks[0].end(), second.begin(), second.begin() + 10);

    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ComClass probe(pool, executor);
        ASSERT_EQ(probe.Connect(0, "127.0.4.20", listener.Port()), 0);
        int probePeer = -1;
        ASSERT_TRUE(WaitUntil([&] { return (probePeer = listener.Accept()) >= 0; }));
        const auto send = [&](const Bytes& bytes) {
            ASSERT_EQ(::send(probePeer, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                      static_cast<ssize_t>(bytes.size()));
        };
        ASSERT_TRUE(WaitUntil([&] { return probe.GetState() == comm::ComConnected; }));
        std::mutex lock;
        std::condition_variable changed;
        std::vector<int> oldOwnerHeard;
        std::vector<int> newOwnerHeard;
        bool released = false;
        probe.SetIntFunction([&](int, int sid, const std::vector<int>&) {
            std::unique_lock guard(lock);
            oldOwnerHeard.push_back(sid);
            changed.notify_all();
            if (sid == row.parkedSid)
                changed.wait_for(guard, std::chrono::seconds(3), [&] { return released; });
        });
        ComClass owner(pool, executor);
        owner.SetIntFunction([&](int, int sid, const std::vector<int>&) {
            std::lock_guard guard(lock);
            newOwnerHeard.push_back(sid);
            changed.notify_all();
        });
        const auto waitFor = [&](const std::vector<int>& heard, int sid) {
            std::unique_lock guard(lock);
            return changed.wait_for(guard, std::chrono::seconds(3), [&] {
                return std::find(heard.begin(), heard.end(), sid) != heard.end();
            });
        };

        int chunk = 0;
        for (int sid = 1; sid <= row.parkedSid; ++sid) {
            send(chunks[chunk]);
            ++chunk;
            ASSERT_TRUE(waitFor(oldOwnerHeard, sid));
        }
        ASSERT_EQ(owner.PickConnection(probe), 0);
        {
            std::lock_guard guard(lock);
            released = true;
            changed.notify_all();
        }
        // The peer's next bytes are read only after the parked read has ended.
        for (; chunk < 3; ++chunk)
            send(chunks[chunk]);
        EXPECT_TRUE(waitFor(newOwnerHeard, 3));
        {
            std::lock_guard guard(lock);
            EXPECT_EQ(newOwnerHeard, row.newOwnerHears);
        }
        owner.Kill();
        close(probePeer);
    }
}

TEST_F(ComClassRawPeerTest, ZeroReadRequestFromThePeerClosesLikeALoss)
{
    iocp::AspFrameWriter writer;
    writer.AddPacket(0x00, 0, 0);
    SendAll(writer.Finish(), 1000);
    EXPECT_TRUE(WaitUntil([this] { return disconnects >= 1 && com.GetState() == comm::ComIdle; }));
}

TEST_F(ComClassRawPeerTest, ErrorAnswersWithOneElementReachTheOwnerWithTheCodeZeroPadded)
{
    std::vector<std::pair<int, int>> errors; // (sid, code)
    std::mutex lock;
    com.SetErrorFunction([&](int, int sid, int code) {
        std::lock_guard guard(lock);
        errors.emplace_back(sid, code);
    });
    struct Row {
        std::uint8_t type;
        Bytes payload;
        int code; // -1: no call
    };
    const Row rows[] = {
        {0x0C, {0x2A}, 0x2A},                         // one byte
        {0x0C, {0x2A, 0x01, 0x02}, 0x02012A},         // three bytes
        {0x14, {0x34, 0x12}, 0x1234},                 // one 16-bit value
        {0x14, {0x34}, -1},                           // half a 16-bit value: no element
        {0x1C, {0x2A, 0x00}, -1},                     // half a 32-bit value: no element
        {0x1C, {0x2A, 0x00, 0x00, 0x00, 0x07}, 0x2A}, // the first word only
        {0x0D, {}, -1},
    };
    iocp::AspFrameWriter writer;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        writer.AddPacket(rows[i].type, 9, static_cast<std::uint16_t>(i), rows[i].payload);
    writer.AddPacket(0x0C, 9, 99, Bytes{0x01});
    SendAll(writer.Finish(), 1000);
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard guard(lock);
        return !errors.empty() && errors.back().first == 99;
    }));
    std::vector<std::pair<int, int>> expected;
    for (std::size_t i = 0; i < std::size(rows); ++i)
        if (rows[i].code >= 0)
            expected.emplace_back(static_cast<int>(i), rows[i].code);
    expected.emplace_back(99, 1);
    std::lock_guard guard(lock);
    EXPECT_EQ(errors, expected);
    EXPECT_EQ(com.GetCounters().errors, static_cast<int>(std::size(rows)) + 1);
}

TEST_F(ComClassRawPeerTest, GarbageThenCloseMidFrameEndsInLossWithoutAnswers)
{
    Bytes bytes = {0x00, 0xDA, 0xFE, 0x13, 0x37};
    const Bytes frame = DataFrame(expectedValue);
    bytes.insert(bytes.end(), frame.begin(), frame.begin() + 10);
    SendAll(bytes, 1000);
    close(peer);
    peer = -1;
    EXPECT_TRUE(WaitUntil([this] { return disconnects >= 1; }));
    EXPECT_EQ(com.GetState(), comm::ComLost);
    EXPECT_EQ(intAnswers, 0);
}

// A hand-driven device at the far end of one link: it sees the requests that arrive and sends what
// a test row makes it send.
class RawDevice {
public:
    struct Request {
        std::uint16_t id;
        std::uint16_t sid;
        bool read;
    };

    explicit RawDevice(int fd) : fd_(fd) {}
    ~RawDevice() { close(fd_); }
    RawDevice(const RawDevice&) = delete;
    RawDevice& operator=(const RawDevice&) = delete;

    // Takes what arrived; the requests in it join those waiting for an answer.
    void Poll()
    {
        std::uint8_t chunk[4096];
        ssize_t n = 0;
        while ((n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT)) > 0)
            input_.insert(input_.end(), chunk, chunk + n);
        if (n == 0)
            closed_ = true;
        const std::size_t used = scanner_.Scan(input_.data(), input_.size(), [&](const std::uint8_t* frame, std::size_t) {
            iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& p) {
                requests_.push_back({p.Id(), p.Sid(), p.Kind() == iocp::AspKindRead});
            });
        });
        input_.erase(input_.begin(), input_.begin() + static_cast<std::ptrdiff_t>(used));
    }
    bool IsClosed() const { return closed_; }
    std::deque<Request>& Requests() { return requests_; }
    // Answers up to `count` waiting requests in order: a read with data (an error for objects of
    // id 0), a write with an acknowledge.
    void Answer(std::size_t count)
    {
        iocp::AspFrameWriter writer;
        for (; count > 0 && !requests_.empty(); --count) {
            const Request request = requests_.front();
            requests_.pop_front();
            const std::uint8_t type = !request.read ? 0x1B : request.id == 0 ? 0x1C : 0x1A;
            writer.AddPacket(type, request.id, request.sid, Bytes{1, 0, 0, 0});
        }
        if (!writer.IsEmpty())
            Send(writer.Finish());
    }
    void Send(const Bytes& bytes) { send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    int fd_;
    Bytes input_;
    iocp::AspFrameScanner scanner_;
    std::deque<Request> requests_;
    bool closed_ = false;
};

// Over real links: devices that answer none of their reads are lost, whatever else they send, and
// the link closes (when, in the link's own time, the packet builder's tests count); one that works
// through a long queue of reads, or sends the values of a long load, which a write asked for, keeps
// its link however long that takes. All rows run side by side.
TEST_F(ComClassRawPeerTest, ALinkIsLostWithinTheBoundWhenItsReadsGoUnansweredWhateverElseArrives)
{
    enum Traffic { Idle, OneRead, ReadEachCycle, LongQueue, LongLoad };
    struct Row {
        const char* name;
        Traffic traffic; // what the link sends besides its keep-alives
        std::function<void(RawDevice&)> device; // once each cycle
        bool lost;
    };
    const auto keepAlivesOnly = [](RawDevice& device) {
        std::erase_if(device.Requests(), [](const RawDevice::Request& r) { return r.id != 0 || r.sid != 0; });
        device.Answer(device.Requests().size());
    };
    const auto unasked = [this](RawDevice& device) { device.Send(DataFrame(expectedValue, 77)); };
    // What came before the load (the first keep-alive) and the load-all are answered first, then
    // two values of the load's objects a cycle.
    const auto loadSlowly = [sid = std::make_shared<std::uint16_t>(0)](RawDevice& device) {
        while (!device.Requests().empty() && device.Requests().front().sid != 999)
            device.Answer(1);
        iocp::AspFrameWriter writer;
        writer.AddPacket(0x1A, 20, ++*sid, Bytes{1, 0, 0, 0});
        writer.AddPacket(0x1A, 20, ++*sid, Bytes{1, 0, 0, 0});
        device.Send(writer.Finish());
    };
    const Row rows[] = {
        {"an empty frame each cycle", Idle, [](RawDevice& device) { device.Send(iocp::AspFrameWriter().Finish()); }, true},
        {"answers only the keep-alives while a read waits", OneRead, keepAlivesOnly, true},
        {"values nobody asked for", ReadEachCycle, unasked, true},
        {"works through a long queue of reads slowly", LongQueue, [](RawDevice& device) { device.Answer(2); }, false},
        {"sends a long load slowly", LongLoad, loadSlowly, false},
    };
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 100;
    timing.maxUnansweredKeepAlives = 4;
    const auto bound = std::chrono::milliseconds(timing.keepAliveIntervalMs * timing.maxUnansweredKeepAlives);
    // Before the links: their close events may still come while they are destroyed.
    std::vector<std::atomic<int>> losses(std::size(rows));
    std::vector<std::unique_ptr<ComClass>> links;
    std::vector<std::unique_ptr<RawDevice>> devices;
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        links.push_back(std::make_unique<ComClass>(pool, executor));
        ComClass& link = *links.back();
        link.SetLinkTiming(timing);
        link.SetConChangeFunction([&losses, i](ComClass::_CON_CHANGE change) {
            if (change == ComClass::CON_DISCONNECTED)
                ++losses[i];
        });
        ASSERT_EQ(link.Connect(0, "127.0.4.20", listener.Port()), 0);
        int fd = -1;
        ASSERT_TRUE(WaitUntil([&] { return (fd = listener.Accept()) >= 0; }));
        devices.push_back(std::make_unique<RawDevice>(fd));
        ASSERT_TRUE(WaitUntil([&] { return link.GetState() == comm::ComConnected; }));
    }
    const auto start = Clock::now();
    std::vector<bool> lostSeen(std::size(rows));
    for (int cycle = 0;; ++cycle) {
        for (std::size_t i = 0; i < std::size(rows); ++i) {
            if (lostSeen[i])
                continue;
            if (losses[i] > 0) {
                lostSeen[i] = true;
                continue;
            }
            if (rows[i].traffic == ReadEachCycle || (rows[i].traffic == OneRead && cycle == 0))
                links[i]->SendReadI32(5, 1, false);
            for (int read = 0; rows[i].traffic == LongQueue && cycle == 0 && read < 500; ++read)
                links[i]->SendReadI32(1 + read % 40, read / 40, false);
            if (rows[i].traffic == LongLoad && cycle == 0) {
                links[i]->ExpectLoadAfterWrite(1, 100, 0, 999);
                links[i]->WriteI32s(1, 100, {1}, false);
                links[i]->SendReadI32(0, 999, false);
            }
            devices[i]->Poll();
            rows[i].device(*devices[i]);
        }
        const auto elapsed = Clock::now() - start;
        const bool lostOnes = std::all_of(std::begin(rows), std::end(rows), [&](const Row& row) {
            return !row.lost || lostSeen[static_cast<std::size_t>(&row - rows)];
        });
        if ((elapsed >= 3 * bound && lostOnes) || elapsed >= 3 * bound + std::chrono::seconds(3))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        if (!rows[i].lost) {
            EXPECT_FALSE(lostSeen[i]);
            EXPECT_EQ(links[i]->GetState(), comm::ComConnected);
            EXPECT_FALSE(devices[i]->Requests().empty()) << "the work outlasted the bound";
            continue;
        }
        EXPECT_TRUE(lostSeen[i]);
        if (!lostSeen[i])
            continue;
        EXPECT_TRUE(WaitUntil([&] { return links[i]->GetState() == comm::ComIdle; }));
        EXPECT_TRUE(WaitUntil([&] {
            devices[i]->Poll();
            return devices[i]->IsClosed();
        })) << "the link is closed";
    }
}

// A link dropped while its frames are still being built and flushed, reconnected at once, many
// times over: each drop is reported once, and the new link carries only whole frames, none of
// them touched by the builder of the dropped link.
TEST_F(ComClassRawPeerTest, DropsWhileFramesAreFlushedAreReportedOnceAndReconnectCleanly)
{
    iocp::LinkTiming busy;
    busy.flushDelayMs = 1;
    busy.keepAliveIntervalMs = 1;
    busy.maxUnansweredKeepAlives = 1000000;
    com.SetLinkTiming(busy); // from the first reconnect on
    constexpr int kDrops = 20;
    for (int drop = 1; drop <= kDrops; ++drop) {
        for (int sid = 1; sid <= 3; ++sid)
            ASSERT_EQ(com.WriteI32s(7, sid, {drop}, false), 0);
        close(peer);
        peer = -1;
        ASSERT_TRUE(WaitUntil([&] { return com.GetState() == comm::ComLost; })) << drop;
        ASSERT_EQ(com.Reconnect(), 0) << drop;
        ASSERT_TRUE(WaitUntil([this] { return (peer = listener.Accept()) >= 0; })) << drop;
        ASSERT_TRUE(WaitUntil([this] { return com.GetState() == comm::ComConnected; })) << drop;
        // After the keep-alive, which the peer leaves unanswered, frames of writes.
        for (int sid = 1; sid <= 2; ++sid)
            ASSERT_EQ(com.WriteI32s(8, sid, {drop}, true), 0);

        iocp::AspFrameScanner scanner;
        ReceiveUntil([&](const Bytes& bytes) {
            scanner = {};
            scanner.Scan(bytes.data(), bytes.size(), [](const std::uint8_t*, std::size_t) {});
            return scanner.FramesReceived() >= 3;
        });
        EXPECT_GE(scanner.FramesReceived(), 3) << drop;
        EXPECT_EQ(scanner.FramesRejected(), 0) << drop;
        EXPECT_EQ(disconnects, drop);
    }
}

} // namespace

namespace {

// Resident memory of this process, in KiB.
long ResidentKiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE) / 1024;
}

// Run by hand, at the program's own link timing (it takes some ten seconds a row):
//   tests_comm --gtest_also_run_disabled_tests --gtest_filter='*Flood*'
// A peer that answers a load-all, announced as a WUX2448's, with a flood of some 5,000 values a
// second and never its end marker: when it is lost after the load-all, and this process's memory.
void FloodAfterALoadAll(ComClass& com, int peer, std::atomic<int>& disconnects, bool newObjects)
{
    com.ExpectLoadAfterWrite(1, 100, 0, 999);
    ASSERT_EQ(com.WriteI32s(1, 100, {1}, false), 0);
    ASSERT_EQ(com.SendReadI32(0, 999, false), 0);
    // The keep-alive the link sent when it came up is answered and the load-all acknowledged, as a
    // device answers in order.
    iocp::AspFrameWriter keepAlive;
    keepAlive.AddPacket(0x1C, 0, 0, Bytes{1, 0, 0, 0});
    keepAlive.AddPacket(0x1B, 1, 100, Bytes{});
    const Bytes answer = keepAlive.Finish();
    send(peer, answer.data(), answer.size(), MSG_NOSIGNAL);
    const long before = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    long most = before;
    std::uint32_t sent = 0;
    while (disconnects == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(60)) {
        iocp::AspFrameWriter writer;
        for (int i = 0; i < 16; ++i, ++sent)
            writer.AddPacket(0x1A, newObjects ? std::uint16_t(20 + sent / 60000) : 20,
                             newObjects ? std::uint16_t(sent % 60000) : 1, Bytes{1, 0, 0, 0});
        const Bytes frame = writer.Finish();
        send(peer, frame.data(), frame.size(), MSG_NOSIGNAL);
        std::uint8_t sink[4096];
        while (recv(peer, sink, sizeof sink, MSG_DONTWAIT) > 0) {
        }
        most = std::max(most, ResidentKiB());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    const double lostAfter = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: lost %.2f s after the load-all, %u values sent (%.0f a second); resident %ld KiB before, "
                "at most %ld KiB\n",
                newObjects ? "a new object each value" : "one object again and again", lostAfter, sent,
                sent / lostAfter, before, most);
    EXPECT_GT(disconnects, 0);
}

} // namespace

TEST_F(ComClassRawPeerTest, DISABLED_APeerFloodingOneValueAfterALoadAllIsLostAtTheBound)
{
    FloodAfterALoadAll(com, peer, disconnects, false);
}

TEST_F(ComClassRawPeerTest, DISABLED_APeerFloodingNewObjectsAfterALoadAllIsLost)
{
    FloodAfterALoadAll(com, peer, disconnects, true);
}
