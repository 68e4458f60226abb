#include "sim/SimDevice.h"

#include "AnswerSupport.h"
#include "discovery/DiscoveryResponder.h"
#include "IOCP/AspFrame.h"
#include "sim/BuiltinObjects.h"
#include "sim/ControlObjects.h"
#include "sim/DeviceBehaviour.h"
#include "sim/ObjectFile.h"
#include "sim/Simulator.h"
#include "platform/TcpSocket.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace simtest;

class SimDeviceTest : public testing::Test {
protected:
    sim::BuiltinObjects objects;
    sim::SimDevice device{"127.0.7.1", 110, objects};
    iocp::AspFrameWriter request;
};

TEST_F(SimDeviceTest, AnswersReadsAndWritesInOrder)
{
    request.AddPacket(iocp::kAspTypeRead, 1, 1);
    request.AddPacket(iocp::kAspTypeRead, 0, 999);
    request.AddPacket(iocp::kAspTypeWriteInts, 5, 10, Int(3));
    request.AddPacket(iocp::kAspTypeWriteFloats, 5, 10, Int(3));
    request.AddPacket(iocp::kAspTypeWriteInts, 77, 1, Int(3));
    request.AddPacket(0x1B, 1, 1); // an acknowledge sent to the device: ignored
    request.AddPacket(iocp::kAspTypeRead, 5, 10);
    const std::vector<Answer> expected = {
        {0x1A, 1, 1, Int(110)},
        {0x1C, 0, 999, Int(sim::kSimErrorNoObject)},
        {0x1B, 5, 10, {}},
        {0x1C, 5, 10, Int(sim::kSimErrorWrongType)},
        {0x1C, 77, 1, Int(sim::kSimErrorNoObject)},
        {0x1A, 5, 10, Int(3)},
    };
    EXPECT_EQ(AnswersTo(device, request), expected);
    EXPECT_EQ(device.FramesReceived(), 1);
    ASSERT_EQ(device.ReceivedFrames().size(), 1u);
    EXPECT_EQ(device.ReceivedFrames()[0].size(), 7u);
}

TEST_F(SimDeviceTest, FaultSwitchesChangeTheAnswers)
{
    device.Faults().errorAnswers = true;
    request.AddPacket(iocp::kAspTypeRead, 1, 1);
    EXPECT_EQ(AnswersTo(device, request), (std::vector<Answer>{{0x1C, 1, 1, Int(sim::kSimErrorForced)}}));
    device.Faults().silent = true;
    request.AddPacket(iocp::kAspTypeRead, 1, 1);
    EXPECT_TRUE(AnswersTo(device, request).empty());

    // Hung behind a live network side: the keep-alive alone is answered, in order.
    device.Faults().silent = false;
    device.Faults().errorAnswers = false;
    device.Faults().keepAliveOnly = true;
    request.AddPacket(iocp::kAspTypeRead, 1, 1);
    request.AddPacket(iocp::kAspTypeWriteInts, 5, 10, Int(3));
    request.AddPacket(iocp::kAspTypeRead, 0, 0);
    request.AddPacket(iocp::kAspTypeRead, 0, 999);
    EXPECT_EQ(AnswersTo(device, request), (std::vector<Answer>{{0x1C, 0, 0, Int(sim::kSimErrorNoObject)}}));
    EXPECT_EQ(device.Store().Read(5, 10)->value, Int(0)) << "the write was not taken";
}

TEST_F(SimDeviceTest, LoadAllSendsEveryObjectAfterTheAcknowledge)
{
    request.AddPacket(iocp::kAspTypeWriteInts, sim::kSimLoadAllId, sim::kSimLoadAllSid, Int(1));
    const auto answers = AnswersTo(device, request);
    ASSERT_EQ(answers.size(), 1 + device.Store().Size());
    EXPECT_EQ(answers[0], (Answer{0x1B, 1, 100, {}}));
    EXPECT_EQ(answers[1], (Answer{0x1A, 1, 1, Int(110)}));
    request.AddPacket(iocp::kAspTypeWriteInts, sim::kSimLoadAllId, sim::kSimLoadAllSid, Int(0));
    EXPECT_EQ(AnswersTo(device, request).size(), 1u);
}

// A device may acknowledge its load command after the values: the same answers, the acknowledge
// last, whether the device's own store or a behaviour sends the values; a read behind the load is
// answered after both.
TEST_F(SimDeviceTest, TheLoadCommandIsAcknowledgedAfterItsValuesWhenTheDeviceDoesSo)
{
    sim::ControlObjects control({sim::SimObjectKey(1, 1), sim::SimObjectKey(5, 10)});
    struct Row {
        const char* name;
        sim::ControlObjects* behaviour;
        std::size_t values;
    };
    const Row rows[] = {{"the store's values", nullptr, device.Store().Size()}, {"a behaviour's values", &control, 2}};
    device.Faults().ackLoadAfterValues = true;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        device.SetBehaviour(nullptr);
        if (row.behaviour)
            row.behaviour->Attach(device);
        request.AddPacket(iocp::kAspTypeWriteInts, sim::kSimLoadAllId, sim::kSimLoadAllSid, Int(1));
        request.AddPacket(iocp::kAspTypeRead, 5, 9);
        const auto answers = AnswersTo(device, request);
        ASSERT_EQ(answers.size(), row.values + 2);
        EXPECT_EQ(answers[0], (Answer{0x1A, 1, 1, Int(110)}));
        EXPECT_EQ(answers[row.values], (Answer{0x1B, 1, 100, {}})) << "acknowledged last";
        EXPECT_EQ(answers[row.values + 1], (Answer{0x1A, 5, 9, Int(0)}));
        EXPECT_EQ(std::count_if(answers.begin(), answers.end(), [](const Answer& a) { return a.type == 0x1B; }), 1);
    }
    device.SetBehaviour(nullptr);
}

TEST_F(SimDeviceTest, LargeAnswersAreSplitIntoValidFrames)
{
    device.Store().Put(sim::SimObject::Ints(40, 1, std::vector<std::int32_t>(1000, 5)));
    for (int i = 0; i < 3; ++i)
        request.AddPacket(iocp::kAspTypeRead, 40, 1);
    const auto answers = AnswersTo(device, request);
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].payload.size(), 4000u);
}

TEST(ObjectFileTest, ReadsObjectLinesAndNamesTheBadLine)
{
    sim::ObjectFile file;
    std::string error;
    ASSERT_TRUE(file.Parse("# objects\n1 1 int 110 -2\n\n3 1 float 1.5\n2 1 text Stage left\r\n", error)) << error;
    const auto objects = file.ObjectsOf(110);
    ASSERT_EQ(objects.size(), 3u);
    EXPECT_EQ(objects[0].value, sim::SimObject::Ints(1, 1, {110, -2}).value);
    EXPECT_EQ(objects[1].value, sim::SimObject::Floats(3, 1, {1.5f}).value);
    EXPECT_EQ(objects[2].value, sim::SimObject::Text(2, 1, "Stage left").value);

    const char* const bad[] = {"1 1 int x\n", "1 int 5\n", "70000 1 int 5\n", "1 1 double 5\n"};
    for (const char* text : bad) {
        EXPECT_FALSE(file.Parse(std::string("# ok\n") + text, error)) << text;
        EXPECT_EQ(error, "2: malformed object line") << text;
    }
    EXPECT_FALSE(file.Load("/nonexistent/objects.txt", error));
}

class SimulatorTest : public testing::Test {
protected:
    sim::SimDevice* AddDevice(const std::string& address)
    {
        sim::SimDevice* device = simulator.AddDevice(address, 0, 110, error);
        EXPECT_NE(device, nullptr) << error;
        return device;
    }
    static std::pair<platform::TcpSocket, int> Connect(const std::string& address, int port)
    {
        platform::TcpSocket socket;
        int result = socket.StartConnect(address, port);
        if (result == 0)
            result = socket.WaitConnected(2000);
        return std::pair(std::move(socket), result);
    }

    static void SendRead(platform::TcpSocket& peer, std::uint16_t id, std::uint16_t sid)
    {
        iocp::AspFrameWriter read;
        read.AddPacket(iocp::kAspTypeRead, id, sid);
        const Bytes frame = read.Finish();
        EXPECT_EQ(send(peer.Handle(), frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    }
    // The packets received so far, after taking what arrived.
    static std::vector<Answer> TakeReceived(platform::TcpSocket& peer, Bytes& received)
    {
        std::uint8_t chunk[256];
        const ssize_t n = recv(peer.Handle(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            received.insert(received.end(), chunk, chunk + n);
        return PacketsOf(received);
    }
    // Whether one of the packets received so far is of (id, sid), after taking what arrived. Values
    // pushed after it may have come with it.
    static bool ReceivedOneOf(platform::TcpSocket& peer, Bytes& received, std::uint16_t id, std::uint16_t sid)
    {
        const std::vector<Answer> answers = TakeReceived(peer, received);
        return std::any_of(answers.begin(), answers.end(),
                           [&](const Answer& answer) { return answer.id == id && answer.sid == sid; });
    }

    static void SendFrame(platform::TcpSocket& peer, iocp::AspFrameWriter& writer)
    {
        const Bytes frame = writer.Finish();
        EXPECT_EQ(send(peer.Handle(), frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    }
    // The packets of each whole frame received so far, frame by frame.
    static std::vector<std::vector<Answer>> FramesOf(const Bytes& received)
    {
        std::vector<std::vector<Answer>> frames;
        iocp::AspFrameScanner().Scan(received.data(), received.size(), [&](const std::uint8_t* frame, std::size_t length) {
            frames.push_back(PacketsOf(Bytes(frame, frame + length)));
        });
        return frames;
    }
    // Takes what arrives until `done` holds of the packets received (false when it does not in
    // timeoutMs), noting when each packet arrived.
    static bool ReceiveUntil(platform::TcpSocket& peer, Bytes& received,
                             std::vector<std::chrono::steady_clock::time_point>& arrivals,
                             const std::function<bool(const std::vector<Answer>&)>& done, int timeoutMs = 5000)
    {
        return testsupport::WaitUntil([&] {
            const std::vector<Answer> packets = TakeReceived(peer, received);
            arrivals.resize(packets.size(), std::chrono::steady_clock::now());
            return done(packets);
        }, timeoutMs);
    }

    sim::BuiltinObjects objects;
    sim::Simulator simulator{objects};
    std::string error;
};

TEST_F(SimulatorTest, RunsDevicesOnConsecutiveLoopbackAddressesOnly)
{
    ASSERT_TRUE(simulator.AddDevices("127.0.7.254", 0, 120, 3, error)) << error;
    ASSERT_EQ(simulator.DeviceCount(), 3);
    EXPECT_EQ(simulator.Device(0).Address(), "127.0.7.254");
    EXPECT_EQ(simulator.Device(2).Address(), "127.0.8.0");
    EXPECT_EQ(simulator.Device(1).Type(), 120);
    EXPECT_GT(simulator.Device(1).Port(), 0);
    EXPECT_EQ(simulator.AddDevice("192.0.2.10", 0, 110, error), nullptr);
    EXPECT_NE(error.find("not a loopback address"), std::string::npos);
}

TEST_F(SimulatorTest, MovingADeviceTakesItsListenerToTheNewAddressAndDropsItsLinks)
{
    sim::SimDevice* device = AddDevice("127.0.61.1");
    ASSERT_NE(device, nullptr);
    const int port = device->Port();
    simulator.Start();
    const auto connect = [port](const std::string& address) { return Connect(address, port); };
    auto [old, connected] = connect("127.0.61.1");
    ASSERT_EQ(connected, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return device->Connections() == 1; }));

    ASSERT_TRUE(simulator.MoveDevice(0, "127.0.61.2", error)) << error;
    EXPECT_EQ(device->Address(), "127.0.61.2");
    EXPECT_EQ(device->Port(), port);
    pollfd closed{old.Handle(), POLLIN, 0};
    ASSERT_EQ(poll(&closed, 1, 2000), 1);
    char byte = 0;
    EXPECT_EQ(recv(old.Handle(), &byte, 1, 0), 0) << "the old link ends with the move";
    EXPECT_EQ(connect("127.0.61.2").second, 0);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return device->Connections() == 2; }));
    EXPECT_EQ(connect("127.0.61.1").second, -ECONNREFUSED);

    EXPECT_FALSE(simulator.MoveDevice(0, "192.0.2.1", error));
    EXPECT_NE(error.find("not a loopback address"), std::string::npos);
    EXPECT_FALSE(simulator.MoveDevice(3, "127.0.61.3", error));
    simulator.Stop();
    ASSERT_TRUE(simulator.MoveDevice(0, "127.0.61.3", error)) << "a stopped simulator moves at once: " << error;
    EXPECT_EQ(device->Address(), "127.0.61.3");

    simulator.AllowNonLoopback();
    EXPECT_EQ(simulator.AddDevice("192.0.2.10", 0, 110, error), nullptr);
    EXPECT_NE(error.find("cannot listen"), std::string::npos) << "allowed, but not an address of this host";
}

// Holds the simulator's thread in the device's first read until the test lets it go. Attached to
// the device for its lifetime; on leaving it lets the thread go and stops the simulator first.
class HeldFirstRead final : public sim::DeviceBehaviour {
public:
    HeldFirstRead(sim::Simulator& simulator, sim::SimDevice& device) : simulator_(simulator), device_(device)
    {
        device_.SetBehaviour(this);
    }
    ~HeldFirstRead() override
    {
        Release();
        simulator_.Stop();
        device_.SetBehaviour(nullptr);
    }
    void Release()
    {
        std::call_once(released_, [this] { release_.set_value(); });
    }
    bool WaitUntilHeld()
    {
        return entered_.get_future().wait_for(std::chrono::seconds(3)) == std::future_status::ready;
    }

    void BeforeRead(sim::SimDevice&, std::uint16_t, std::uint16_t) override
    {
        if (held_)
            return;
        held_ = true;
        entered_.set_value();
        release_.get_future().wait();
    }
    void AfterWrite(sim::SimDevice&, std::uint16_t, std::uint16_t, const AnswerSink&) override {}
    std::vector<std::uint8_t> TakeStream(sim::SimDevice&, Clock::time_point) override { return {}; }
    int StreamPollMs() const override { return 50; }

private:
    sim::Simulator& simulator_;
    sim::SimDevice& device_;
    std::promise<void> entered_;
    std::promise<void> release_;
    std::once_flag released_;
    bool held_ = false; // simulator thread only
};

// A peer that sends and then resets the link: the frames that came first are still handled,
// although the simulator reads them in the same go as the reset.
TEST_F(SimulatorTest, FramesBeforeAResetAreHandledAndTheLinkThenLeaves)
{
    sim::SimDevice* device = AddDevice("127.0.62.1");
    ASSERT_NE(device, nullptr);
    HeldFirstRead held(simulator, *device);
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.1", device->Port());
    ASSERT_EQ(connected, 0);
    const auto sendRead = [&] {
        iocp::AspFrameWriter frame;
        frame.AddPacket(iocp::kAspTypeRead, 1, 1);
        const std::vector<std::uint8_t> bytes = frame.Finish();
        return send(peer.Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    ASSERT_TRUE(sendRead());
    ASSERT_TRUE(held.WaitUntilHeld());
    ASSERT_TRUE(sendRead());
    ASSERT_TRUE(sendRead());
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(peer.Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    peer.Close();
    held.Release();

    EXPECT_TRUE(testsupport::WaitUntil([&] { return device->OpenConnections() == 0; }));
    EXPECT_EQ(device->FramesReceived(), 3);
    EXPECT_EQ(device->Connections(), 1);
}

// The empty-frame fault sends frames without packets on every link, each period, also from a
// silent device, which answers nothing else.
TEST_F(SimulatorTest, TheEmptyFrameFaultSendsEmptyFramesEachPeriodAlsoWhenSilent)
{
    sim::SimDevice* device = AddDevice("127.0.62.2");
    ASSERT_NE(device, nullptr);
    device->Faults().silent = true;
    device->Faults().emptyFramePeriodMs = 50;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.2", device->Port());
    ASSERT_EQ(connected, 0);
    iocp::AspFrameWriter read;
    read.AddPacket(iocp::kAspTypeRead, 1, 1);
    const Bytes frame = read.Finish();
    ASSERT_EQ(send(peer.Handle(), frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    Bytes received;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::uint8_t chunk[256];
        const ssize_t n = recv(peer.Handle(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0)
            received.insert(received.end(), chunk, chunk + n);
        return received.size() >= 3 * static_cast<std::size_t>(iocp::kAspMinFrameSize);
    }));
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(2 * 50)) << "one frame a period, not more";
    std::size_t consumed = 0;
    EXPECT_TRUE(PacketsOf(received, &consumed).empty()) << "no answer, only empty frames";
    EXPECT_EQ(consumed, received.size());
    EXPECT_EQ(device->FramesReceived(), 1);
}

// The pace fault: a device that answers a frame of five reads one packet at a time, each in a
// frame of its own and a pace apart, in order; the record tells how many answers waited, how long
// the last one waited to leave, and the longest time it owed answers and sent none.
TEST_F(SimulatorTest, ThePaceFaultSendsOneAnswerPacketEachPaceInOrder)
{
    sim::SimDevice* device = AddDevice("127.0.62.3");
    ASSERT_NE(device, nullptr);
    constexpr int kPaceMs = 60;
    device->Faults().answerPaceMs = kPaceMs;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.3", device->Port());
    ASSERT_EQ(connected, 0);
    iocp::AspFrameWriter reads;
    for (std::uint16_t sid = 1; sid <= 5; ++sid)
        reads.AddPacket(iocp::kAspTypeRead, 2, sid);
    const Bytes frame = reads.Finish();
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(send(peer.Handle(), frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    Bytes received;
    std::vector<std::chrono::steady_clock::duration> frameTimes;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        std::uint8_t chunk[256];
        const ssize_t n = recv(peer.Handle(), chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            received.insert(received.end(), chunk, chunk + n);
            frameTimes.push_back(std::chrono::steady_clock::now() - start);
        }
        return PacketsOf(received).size() == 5;
    }));
    std::size_t consumed = 0;
    const std::vector<Answer> answers = PacketsOf(received, &consumed);
    EXPECT_EQ(consumed, received.size());
    for (std::uint16_t sid = 1; sid <= 5; ++sid)
        EXPECT_EQ(answers[sid - 1].sid, sid) << "in order";
    int frames = 0;
    iocp::AspFrameScanner().Scan(received.data(), received.size(), [&frames](const std::uint8_t*, std::size_t) { ++frames; });
    EXPECT_EQ(frames, 5) << "a frame each";
    EXPECT_GE(frameTimes.back(), std::chrono::milliseconds(4 * kPaceMs)) << "a pace apart";
    EXPECT_EQ(device->MostAnswersWaiting(), 5);
    EXPECT_TRUE(testsupport::WaitUntil([&] { return device->AnswersWaiting() == 0; }));
    EXPECT_GE(device->LongestAnswerWaitMs(), 4 * kPaceMs);
    EXPECT_GE(device->LongestAnswerGapMs(), kPaceMs - 1) << "no answer for a pace while they waited";
    device->ClearAnswerWaits();
    EXPECT_EQ(device->MostAnswersWaiting(), 0);
    EXPECT_EQ(device->LongestAnswerWaitMs(), 0);
    EXPECT_EQ(device->LongestAnswerGapMs(), 0);
}

// The record of reads a slow device owes: three reads of one object waiting in one frame and one
// more read of another count as three of one object at once; errors answering reads of objects it
// does not hold count nothing; once the answers left and the record is cleared, none.
TEST_F(SimulatorTest, TheRecordTellsTheMostReadsOfOneObjectTheDeviceOwedAtOnce)
{
    sim::SimDevice* device = AddDevice("127.0.62.4");
    ASSERT_NE(device, nullptr);
    device->Faults().answerPaceMs = 20;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.4", device->Port());
    ASSERT_EQ(connected, 0);
    iocp::AspFrameWriter reads;
    for (const auto& [id, sid] : {std::pair{1, 1}, {5, 10}, {1, 1}, {77, 1}, {77, 1}, {77, 1}, {77, 1}, {1, 1}})
        reads.AddPacket(iocp::kAspTypeRead, static_cast<std::uint16_t>(id), static_cast<std::uint16_t>(sid));
    SendFrame(peer, reads);
    Bytes received;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return TakeReceived(peer, received).size() == 8; }));
    EXPECT_EQ(device->MostReadsOfOneObjectWaiting(), 3);
    device->ClearAnswerWaits();
    EXPECT_EQ(device->MostReadsOfOneObjectWaiting(), 0);
}

// A device that speeds up while answers wait sends them at its new pace, also when a frame of
// requests arrives right after the change, before the simulator looked at the pace again.
TEST_F(SimulatorTest, AnswersWaitingLeaveAtTheNewPaceWhenARequestFollowsTheChange)
{
    sim::SimDevice* device = AddDevice("127.0.62.5");
    ASSERT_NE(device, nullptr);
    constexpr int kSlowMs = 5000;
    device->Faults().answerPaceMs = kSlowMs;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.5", device->Port());
    ASSERT_EQ(connected, 0);
    for (std::uint16_t sid = 1; sid <= 4; ++sid)
        SendRead(peer, 2, sid);
    // The first answer leaves at once, the rest a slow pace apart.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return device->AnswersWaiting() == 3; }));
    device->Faults().answerPaceMs = 1;
    SendRead(peer, 2, 5);
    Bytes received;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return TakeReceived(peer, received).size() == 5; },
        6 * kSlowMs));
    // The next answer may keep its time; the others follow it at once, not a slow pace apart: the
    // longest the device held an answer, by its own pace (a busy machine may send late, but the
    // device did not hold the answer longer), is the one slow pace of the answer that kept its time.
    EXPECT_LT(device->LongestAnswerWaitMs(), 2 * kSlowMs);
}

// A slow device that hangs drops the answers it had waiting; answering again, it sends its next
// answer a pace after the request, not after the dropped ones' turns.
TEST_F(SimulatorTest, ADeviceAnsweringAgainAfterAHangDoesNotWaitForTheAnswersItDropped)
{
    sim::SimDevice* device = AddDevice("127.0.62.6");
    ASSERT_NE(device, nullptr);
    constexpr int kPaceMs = 1000;
    device->Faults().answerPaceMs = kPaceMs;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.6", device->Port());
    ASSERT_EQ(connected, 0);
    for (std::uint16_t sid = 1; sid <= 10; ++sid)
        SendRead(peer, 2, sid);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return device->AnswersWaiting() == 9; }));
    // It hangs before its next answer leaves, nine seconds of answers still to go.
    device->Faults().answersBeforeHang = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return device->AnswersWaiting() == 0 && device->Faults().silent; }));
    device->Faults().answersBeforeHang = -1;
    device->Faults().silent = false;
    device->ClearAnswerWaits();
    SendRead(peer, 2, 11);
    Bytes received;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return TakeReceived(peer, received).size() == 2; },
        20 * kPaceMs));
    // Held by the device's own pace for a pace at most, not for the turns of the dropped ones.
    EXPECT_LT(device->LongestAnswerWaitMs(), 3 * kPaceMs);
}

// The growing-lag fault: an answer leaves later the longer the fault has been on, here a second
// more for every second since its first answer.
TEST_F(SimulatorTest, TheLagGrowthFaultAnswersEverLater)
{
    sim::SimDevice* device = AddDevice("127.0.62.4");
    ASSERT_NE(device, nullptr);
    device->Faults().lagGrowthMsPerSecond = 1000;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.4", device->Port());
    ASSERT_EQ(connected, 0);
    Bytes received;
    // How long the device held the answer, by its own lag (a busy machine may send late, but the
    // device did not hold the answer longer).
    const auto heldFor = [&](std::uint16_t sid) {
        device->ClearAnswerWaits();
        SendRead(peer, 2, sid);
        EXPECT_TRUE(testsupport::WaitUntil([&] { return ReceivedOneOf(peer, received, 2, sid); }));
        EXPECT_TRUE(testsupport::WaitUntil([&] { return device->AnswersWaiting() == 0; }));
        return device->LongestAnswerWaitMs();
    };
    EXPECT_LT(heldFor(1), 300) << "no lag at the first answer";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_GE(heldFor(2), 500);
}

// The push fault: the device sends the value of (2, 1) unasked every 50 ms, ahead of an answer
// that waits to leave for a second.
TEST_F(SimulatorTest, ThePushFaultSendsAValueUnaskedAheadOfTheWaitingAnswers)
{
    sim::SimDevice* device = AddDevice("127.0.62.5");
    ASSERT_NE(device, nullptr);
    device->Faults().answerDelayMs = 1000;
    device->Faults().pushId = 2;
    device->Faults().pushSid = 1;
    device->Faults().pushPeriodMs = 50;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.5", device->Port());
    ASSERT_EQ(connected, 0);
    SendRead(peer, 2, 2);
    Bytes received;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return ReceivedOneOf(peer, received, 2, 2); }));
    const std::vector<Answer> answers = PacketsOf(received);
    const auto answer = std::find_if(answers.begin(), answers.end(),
                                     [](const Answer& packet) { return packet.id == 2 && packet.sid == 2; });
    EXPECT_GE(answer - answers.begin(), 6) << "pushed values before the answer";
    for (auto pushed = answers.begin(); pushed != answer; ++pushed) {
        EXPECT_EQ(pushed->id, 2);
        EXPECT_EQ(pushed->sid, 1);
        EXPECT_EQ(pushed->type & 7, iocp::AspKindData);
    }
}

// Slow writes: the device works on each write in turn, so a frame of three writes and a read is
// answered in three frames as a raw peer sees them, each write's acknowledge when that write is
// done and the read behind the second write with it, never all at once after the last.
TEST_F(SimulatorTest, EachWriteIsAcknowledgedWhenItIsDoneAndTheRequestsBehindItWait)
{
    sim::SimDevice* device = AddDevice("127.0.62.7");
    ASSERT_NE(device, nullptr);
    constexpr int kWriteMs = 300;
    device->Faults().writeTimeMs = kWriteMs;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.7", device->Port());
    ASSERT_EQ(connected, 0);
    iocp::AspFrameWriter requests;
    requests.AddPacket(iocp::kAspTypeRead, 1, 1);
    requests.AddPacket(iocp::kAspTypeWriteInts, 5, 10, Int(1));
    requests.AddPacket(iocp::kAspTypeWriteInts, 5, 10, Int(2));
    requests.AddPacket(iocp::kAspTypeRead, 5, 10);
    requests.AddPacket(iocp::kAspTypeWriteInts, 5, 9, Int(3));
    const auto sent = std::chrono::steady_clock::now();
    SendFrame(peer, requests);
    // The read ahead of the writes waits for none: while it is the only answer that left, the
    // longest the device held an answer, by its own timing, is its wait (a busy machine may send
    // late, but the device did not hold the answer longer). Looked at only while no other left.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return device->MostAnswersWaiting() == 5 && device->AnswersWaiting() < 5; }));
    const int readHeldMs = device->LongestAnswerWaitMs();
    if (device->AnswersWaiting() == 4) {
        EXPECT_LT(readHeldMs, kWriteMs) << "the read ahead of the writes waits for none";
    }
    Bytes received;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    ASSERT_TRUE(ReceiveUntil(peer, received, arrivals, [](const auto& packets) { return packets.size() == 5; }));
    const auto frames = FramesOf(received);
    ASSERT_EQ(frames.size(), 4u);
    const std::vector<std::vector<Answer>> expected = {
        {{0x1A, 1, 1, Int(110)}},
        {{0x1B, 5, 10, {}}},
        {{0x1B, 5, 10, {}}, {0x1A, 5, 10, Int(2)}},
        {{0x1B, 5, 9, {}}},
    };
    EXPECT_EQ(frames, expected);
    const auto after = [&](std::size_t packet) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(arrivals[packet] - sent).count();
    };
    EXPECT_GE(after(1), kWriteMs);
    EXPECT_GE(after(2), 2 * kWriteMs);
    EXPECT_GE(after(4), 3 * kWriteMs);
}

// The pushes of a link end: after the time they are given on it, or after the number given in all
// (a device pushing once). Counted on the wire: the values that arrived unasked before a read's
// answer that was asked for well after the end.
TEST_F(SimulatorTest, PushesStopAfterTheirTimeOrTheirCount)
{
    struct Row {
        const char* name;
        int forMs;
        int count;
        int fewest;
        int most;
    };
    // Every 50 ms: within 300 ms at most the pushes due at 50 to 250 ms.
    const Row rows[] = {{"for 300 ms", 300, -1, 1, 5}, {"once", 0, 1, 1, 1}};
    std::uint8_t host = 10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string address = "127.0.62." + std::to_string(host++);
        sim::SimDevice* device = AddDevice(address);
        ASSERT_NE(device, nullptr);
        device->Faults().pushId = 1;
        device->Faults().pushSid = 1;
        device->Faults().pushForMs = row.forMs;
        device->Faults().pushesLeft = row.count;
        device->Faults().pushPeriodMs = 50;
        simulator.Start();
        auto [peer, connected] = Connect(address, device->Port());
        ASSERT_EQ(connected, 0);
        // Wait until the pushes are over: the first has come and ten periods passed without one.
        Bytes received;
        std::size_t seen = 0;
        auto quietSince = std::chrono::steady_clock::now();
        ASSERT_TRUE(testsupport::WaitUntil([&] {
            const std::size_t now = TakeReceived(peer, received).size();
            if (now != seen) {
                seen = now;
                quietSince = std::chrono::steady_clock::now();
            }
            return seen > 0 && std::chrono::steady_clock::now() - quietSince > std::chrono::milliseconds(500);
        }, 10000));
        SendRead(peer, 5, 10);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ReceivedOneOf(peer, received, 5, 10); }));
        const std::vector<Answer> packets = PacketsOf(received);
        const auto pushed = static_cast<int>(packets.size()) - 1;
        EXPECT_GE(pushed, row.fewest);
        EXPECT_LE(pushed, row.most);
        EXPECT_EQ(pushed, device->UnaskedValues());
        for (int i = 0; i < pushed; ++i)
            EXPECT_EQ(packets[static_cast<std::size_t>(i)], (Answer{0x1A, 1, 1, Int(110)}));
    }
}

// A device pushing several objects at once, every object of a list with each push's own, in one
// frame; one that sends each value it was asked for once more, a while after its answer, and
// nothing for a read it answered with an error.
TEST_F(SimulatorTest, PushesCarryAListOfObjectsOrMirrorEachValueRead)
{
    sim::SimDevice* listing = AddDevice("127.0.62.20");
    sim::SimDevice* mirroring = AddDevice("127.0.62.21");
    ASSERT_NE(listing, nullptr);
    ASSERT_NE(mirroring, nullptr);
    listing->Faults().pushId = 5;
    listing->Faults().pushSid = 10;
    listing->Faults().pushAlso.Set({{5, 9}, {1, 1}});
    listing->Faults().pushPeriodMs = 50;
    constexpr int kAgainMs = 200;
    mirroring->Faults().pushReadObjectsMs = kAgainMs;
    simulator.Start();
    {
        auto [peer, connected] = Connect("127.0.62.20", listing->Port());
        ASSERT_EQ(connected, 0);
        Bytes received;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return TakeReceived(peer, received).size() >= 6; }));
        const std::vector<Answer> push = {{0x1A, 5, 10, Int(0)}, {0x1A, 5, 9, Int(0)}, {0x1A, 1, 1, Int(110)}};
        const auto frames = FramesOf(received);
        ASSERT_GE(frames.size(), 2u);
        EXPECT_EQ(frames[0], push);
        EXPECT_EQ(frames[1], push);
    }
    auto [peer, connected] = Connect("127.0.62.21", mirroring->Port());
    ASSERT_EQ(connected, 0);
    iocp::AspFrameWriter reads;
    reads.AddPacket(iocp::kAspTypeRead, 5, 10);
    reads.AddPacket(iocp::kAspTypeRead, 0, 999);
    reads.AddPacket(iocp::kAspTypeRead, 1, 1);
    const auto sent = std::chrono::steady_clock::now();
    SendFrame(peer, reads);
    Bytes received;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    ASSERT_TRUE(ReceiveUntil(peer, received, arrivals, [](const auto& packets) { return packets.size() >= 5; }));
    const auto frames = FramesOf(received);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1], (std::vector<Answer>{{0x1A, 5, 10, Int(0)}, {0x1A, 1, 1, Int(110)}})) << "pushed once more";
    EXPECT_GE(arrivals[3] - sent, std::chrono::milliseconds(kAgainMs));
    // Only once: a read asked after the pushes is answered with nothing pushed ahead of it.
    SendRead(peer, 5, 9);
    ASSERT_TRUE(ReceiveUntil(peer, received, arrivals, [](const auto& packets) { return packets.size() >= 6; }));
    EXPECT_EQ(PacketsOf(received)[5], (Answer{0x1A, 5, 9, Int(0)}));
}

// A device that refuses writes: each write is answered with an error (refused) once the device is
// done with it, after its write time as an acknowledge would be, and nothing is stored; the reads
// around the writes are answered as before, in order.
TEST_F(SimulatorTest, RefusedWritesAreAnsweredWithAnErrorEachWhenItIsDone)
{
    sim::SimDevice* device = AddDevice("127.0.62.30");
    ASSERT_NE(device, nullptr);
    device->Faults().writeTimeMs = 200;
    device->Faults().refuseWrites = true;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.30", device->Port());
    ASSERT_EQ(connected, 0);
    iocp::AspFrameWriter requests;
    requests.AddPacket(iocp::kAspTypeRead, 5, 10);
    requests.AddPacket(iocp::kAspTypeWriteInts, 5, 10, Int(7));
    requests.AddPacket(iocp::kAspTypeWriteInts, 5, 9, Int(8));
    requests.AddPacket(iocp::kAspTypeRead, 5, 10);
    SendFrame(peer, requests);
    Bytes received;
    std::vector<std::chrono::steady_clock::time_point> arrivals;
    ASSERT_TRUE(ReceiveUntil(peer, received, arrivals, [](const auto& packets) { return packets.size() == 4; }));
    const std::vector<std::vector<Answer>> expected = {
        {{0x1A, 5, 10, Int(0)}},
        {{0x1C, 5, 10, Int(sim::kSimErrorRefused)}},
        {{0x1C, 5, 9, Int(sim::kSimErrorRefused)}, {0x1A, 5, 10, Int(0)}},
    };
    EXPECT_EQ(FramesOf(received), expected) << "each refusal in the frame its write's work ends";
    EXPECT_EQ(device->Store().Read(5, 10)->value, Int(0));
    EXPECT_EQ(device->Store().Read(5, 9)->value, Int(0));
}

// Pushes that a write or the load command begins: none before it, the first at once after it
// (ahead of the answers that wait), and a plain write does not begin those of a load.
TEST_F(SimulatorTest, PushesBeginWithTheWriteOrTheLoadCommandTheyWaitFor)
{
    struct Row {
        const char* name;
        int beginsWith;
        std::vector<std::pair<std::uint16_t, std::uint16_t>> writes; // in frames of their own, in order
    };
    const Row rows[] = {
        {"with a write", sim::PushWithWrite, {{5, 9}}},
        {"with the load command", sim::PushWithLoad, {{5, 9}, {sim::kSimLoadAllId, sim::kSimLoadAllSid}}},
    };
    std::uint8_t host = 31;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string address = "127.0.62." + std::to_string(host++);
        sim::SimDevice* device = AddDevice(address);
        ASSERT_NE(device, nullptr);
        sim::DeviceFaults& faults = device->Faults();
        faults.answerDelayMs = 300; // the answers wait: a push that has begun comes ahead of them
        faults.pushId = 1;
        faults.pushSid = 1;
        faults.pushBeginsWith = row.beginsWith;
        faults.pushFirstMs = 0;
        faults.pushesLeft = 1;
        faults.pushPeriodMs = 50;
        simulator.Start();
        auto [peer, connected] = Connect(address, device->Port());
        ASSERT_EQ(connected, 0);
        Bytes received;
        SendRead(peer, 5, 10);
        ASSERT_TRUE(testsupport::WaitUntil([&] { return ReceivedOneOf(peer, received, 5, 10); }));
        for (const auto& [id, sid] : row.writes) {
            iocp::AspFrameWriter write;
            write.AddPacket(iocp::kAspTypeWriteInts, id, sid, Int(1));
            SendFrame(peer, write);
            ASSERT_TRUE(testsupport::WaitUntil([&, id = id, sid = sid] {
                const std::vector<Answer> packets = TakeReceived(peer, received);
                return std::any_of(packets.begin(), packets.end(),
                                   [&](const Answer& p) { return p.type == 0x1B && p.id == id && p.sid == sid; });
            }));
        }
        std::vector<Answer> packets = PacketsOf(received);
        ASSERT_GE(packets.size(), 1 + row.writes.size() + 1);
        EXPECT_EQ(packets[0], (Answer{0x1A, 5, 10, Int(0)})) << "no push before the write that begins them";
        const auto pushed = std::find(packets.begin(), packets.end(), Answer{0x1A, 1, 1, Int(110)});
        ASSERT_NE(pushed, packets.end());
        EXPECT_EQ(pushed - packets.begin(), static_cast<long>(row.writes.size()))
            << "the push leaves ahead of the acknowledge of the write that began it";
        EXPECT_EQ(device->UnaskedValues(), 1);
    }
}

// Pushes in bursts: a run of pushes stops after its time and a run begins again after the pause,
// on the same link.
TEST_F(SimulatorTest, PushesInBurstsStopAndBeginAgain)
{
    sim::SimDevice* device = AddDevice("127.0.62.35");
    ASSERT_NE(device, nullptr);
    sim::DeviceFaults& faults = device->Faults();
    faults.pushId = 1;
    faults.pushSid = 1;
    faults.pushForMs = 120;
    faults.pushPauseMs = 400;
    faults.pushPeriodMs = 50;
    simulator.Start();
    auto [peer, connected] = Connect("127.0.62.35", device->Port());
    ASSERT_EQ(connected, 0);
    // The pushes a burst sends, counted as they come, and whether a burst came after a quiet time.
    Bytes received;
    std::size_t seen = 0;
    auto lastAt = std::chrono::steady_clock::now();
    int bursts = 0;
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::size_t now = TakeReceived(peer, received).size();
        const auto at = std::chrono::steady_clock::now();
        if (now != seen) {
            if (seen == 0 || at - lastAt > std::chrono::milliseconds(250))
                ++bursts;
            seen = now;
            lastAt = at;
        }
        return bursts >= 3;
    }, 10000)) << bursts << " bursts";
    EXPECT_EQ(static_cast<int>(seen), device->UnaskedValues());
}

// A device hung behind a live network side goes on pushing: answering the keep-alive only, or
// reads of object 0 only, its pushes keep coming while every other request waits; a silent
// device sends nothing.
TEST_F(SimulatorTest, ADeviceHungBehindItsNetworkSideGoesOnPushing)
{
    struct Row {
        const char* name;
        std::function<void(sim::DeviceFaults&)> hang;
        bool pushes;
        bool keepAliveAnswered;
    };
    const Row rows[] = {
        {"keep-alive only", [](sim::DeviceFaults& f) { f.keepAliveOnly = true; }, true, true},
        {"object 0 only", [](sim::DeviceFaults& f) { f.objectZeroOnly = true; }, true, true},
        {"silent", [](sim::DeviceFaults& f) { f.silent = true; }, false, false},
    };
    std::uint8_t host = 40;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string address = "127.0.62." + std::to_string(host++);
        sim::SimDevice* device = AddDevice(address);
        ASSERT_NE(device, nullptr);
        row.hang(device->Faults());
        device->Faults().pushId = 1;
        device->Faults().pushSid = 1;
        device->Faults().pushPeriodMs = 20;
        simulator.Start();
        auto [peer, connected] = Connect(address, device->Port());
        ASSERT_EQ(connected, 0);
        iocp::AspFrameWriter requests;
        requests.AddPacket(iocp::kAspTypeRead, 5, 10);
        requests.AddPacket(iocp::kAspTypeRead, 0, 0);
        SendFrame(peer, requests);
        Bytes received;
        const auto done = [&] {
            const std::vector<Answer> packets = TakeReceived(peer, received);
            const auto pushes = std::count(packets.begin(), packets.end(), Answer{0x1A, 1, 1, Int(110)});
            return pushes >= 5 && (!row.keepAliveAnswered || ReceivedOneOf(peer, received, 0, 0));
        };
        EXPECT_EQ(testsupport::WaitUntil(done, row.pushes ? 5000 : 300), row.pushes);
        for (const Answer& packet : PacketsOf(received))
            EXPECT_FALSE(packet.id == 5 && packet.sid == 10) << "the hung device answered its read";
        EXPECT_EQ(ReceivedOneOf(peer, received, 0, 0), row.keepAliveAnswered);
    }
}

TEST(DeviceMacTest, EachDeviceReportsItsOwnMac)
{
    // By default the device's own address follows 0200, whatever its index.
    EXPECT_EQ(sim::DeviceMac(0x7F000F01, 0, ""), "02007F000F01");
    EXPECT_EQ(sim::DeviceMac(0x7F000F02, 1, ""), "02007F000F02");
    // A given first MAC counts up by the index.
    EXPECT_EQ(sim::DeviceMac(0x7F000F02, 1, "0200000000FF"), "020000000100");
}

} // namespace
