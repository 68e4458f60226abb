#include "sim/SimDevice.h"

#include "AnswerSupport.h"
#include "discovery/DiscoveryResponder.h"
#include "IOCP/AspFrame.h"
#include "sim/BuiltinObjects.h"
#include "sim/DeviceBehaviour.h"
#include "sim/ObjectFile.h"
#include "sim/Simulator.h"
#include "platform/TcpSocket.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <poll.h>
#include <sys/socket.h>
#include <string>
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

TEST(SimulatorTest, RunsDevicesOnConsecutiveLoopbackAddressesOnly)
{
    sim::BuiltinObjects objects;
    sim::Simulator simulator(objects);
    std::string error;
    ASSERT_TRUE(simulator.AddDevices("127.0.7.254", 0, 120, 3, error)) << error;
    ASSERT_EQ(simulator.DeviceCount(), 3);
    EXPECT_EQ(simulator.Device(0).Address(), "127.0.7.254");
    EXPECT_EQ(simulator.Device(2).Address(), "127.0.8.0");
    EXPECT_EQ(simulator.Device(1).Type(), 120);
    EXPECT_GT(simulator.Device(1).Port(), 0);
    EXPECT_EQ(simulator.AddDevice("192.0.2.10", 0, 110, error), nullptr);
    EXPECT_NE(error.find("not a loopback address"), std::string::npos);
}

TEST(SimulatorTest, MovingADeviceTakesItsListenerToTheNewAddressAndDropsItsLinks)
{
    sim::BuiltinObjects objects;
    sim::Simulator simulator(objects);
    std::string error;
    sim::SimDevice* device = simulator.AddDevice("127.0.61.1", 0, 110, error);
    ASSERT_NE(device, nullptr) << error;
    const int port = device->Port();
    simulator.Start();
    const auto connect = [port](const std::string& address) {
        platform::TcpSocket socket;
        int result = socket.StartConnect(address, port);
        if (result == 0)
            result = socket.WaitConnected(2000);
        return std::pair(std::move(socket), result);
    };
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

// Holds the simulator's thread in the device's first read until the test lets it go.
class HeldFirstRead final : public sim::DeviceBehaviour {
public:
    void BeforeRead(sim::SimDevice&, std::uint16_t, std::uint16_t) override
    {
        if (held_)
            return;
        held_ = true;
        entered.set_value();
        release.get_future().wait();
    }
    void AfterWrite(sim::SimDevice&, std::uint16_t, std::uint16_t, const AnswerSink&) override {}
    std::vector<std::uint8_t> TakeStream(sim::SimDevice&, Clock::time_point) override { return {}; }
    int StreamPollMs() const override { return 50; }

    std::promise<void> entered;
    std::promise<void> release;

private:
    bool held_ = false; // simulator thread only
};

// A peer that sends and then resets the link: the frames that came first are still handled,
// although the simulator reads them in the same go as the reset.
TEST(SimulatorTest, FramesBeforeAResetAreHandledAndTheLinkThenLeaves)
{
    sim::BuiltinObjects objects;
    sim::Simulator simulator(objects);
    std::string error;
    sim::SimDevice* device = simulator.AddDevice("127.0.62.1", 0, 110, error);
    ASSERT_NE(device, nullptr) << error;
    HeldFirstRead behaviour;
    device->SetBehaviour(&behaviour);
    simulator.Start();
    platform::TcpSocket peer;
    ASSERT_EQ(peer.StartConnect("127.0.62.1", device->Port()), 0);
    ASSERT_EQ(peer.WaitConnected(2000), 0);
    const auto sendRead = [&] {
        iocp::AspFrameWriter frame;
        frame.AddPacket(iocp::kAspTypeRead, 1, 1);
        const std::vector<std::uint8_t> bytes = frame.Finish();
        return send(peer.Handle(), bytes.data(), bytes.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(bytes.size());
    };
    ASSERT_TRUE(sendRead());
    behaviour.entered.get_future().wait();
    ASSERT_TRUE(sendRead());
    ASSERT_TRUE(sendRead());
    const linger reset{1, 0};
    ASSERT_EQ(setsockopt(peer.Handle(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset), 0);
    peer.Close();
    behaviour.release.set_value();

    EXPECT_TRUE(testsupport::WaitUntil([&] { return device->OpenConnections() == 0; }));
    EXPECT_EQ(device->FramesReceived(), 3);
    EXPECT_EQ(device->Connections(), 1);
    simulator.Stop();
    device->SetBehaviour(nullptr);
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
