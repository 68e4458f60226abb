#include "netscan/ScanC.h"

#include "LoopbackPeers.h"
#include "TallySleeper.h"
#include "comm/TestNetwork.h"
#include "support/LoopbackBlock.h"
#include "support/WaitUntil.h"
#include "comm/ComClass.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <tuple>

namespace {

using testsupport::LoopbackAddress;

using netscan::ScanC;

sim::ProbeIdentity FullIdentity()
{
    sim::ProbeIdentity identity;
    identity.serial = 4711;
    identity.manufacturerId = 7;
    identity.hardwareVersion = 3;
    identity.softwareVersion = 214;
    identity.mac = {0x02, 0x11, 0x22, 0x33, 0x44, 0x55};
    identity.makerName = "Northwind Audio";
    identity.typeName = "NW-AMP4";
    identity.userName = "Stage left";
    identity.presetLibrary = "NWPRESET12";
    identity.speakerLibrary = "NWSPK3";
    identity.linkPosition = 2;
    identity.linkCount = 3;
    return identity;
}

class ScanCTest : public ::testing::Test {
protected:
    int Probe(ScanC& probe, const std::string& address, device::DeviceInfo& out)
    {
        return probe.Scan(address, netscan::kDevicePort, out, netscan::kScanProbeTimeoutMs);
    }
    LoopbackBench bench;
    netscan::SystemSleeper sleeper;
};

TEST_F(ScanCTest, DeviceThatAnswersEverythingIsFound)
{
    const sim::ProbeIdentity identity = FullIdentity();
    sim::SimDevice* device = bench.AddDevice(LoopbackAddress(1, 1), &identity);
    ScanC probe(bench.pool, bench.executor, sleeper);
    device::DeviceInfo out;
    ASSERT_EQ(Probe(probe, LoopbackAddress(1, 1), out), netscan::ScanFound);
    EXPECT_EQ(probe.Answers(), 14);
    EXPECT_EQ(out.Serial, 4711);
    EXPECT_EQ(out.Kennung, 7);
    EXPECT_EQ(out.HwVersion, 3);
    EXPECT_EQ(out.SwVersion, 214);
    EXPECT_EQ(out.Con.Mac, (std::vector<std::uint8_t>{0x02, 0x11, 0x22, 0x33, 0x44, 0x55}));
    EXPECT_EQ(out.Con.Text, "ETHER:" + LoopbackAddress(1, 1));
    EXPECT_EQ(out.Name, "Northwind Audio");
    EXPECT_EQ(out.DevName, "NW-AMP4");
    EXPECT_EQ(out.UserName, "Stage left");
    EXPECT_EQ(out.LibName, "NWPRESET");
    EXPECT_EQ(out.Version, 12);
    EXPECT_EQ(out.SpkLib, "NWSPK");
    EXPECT_EQ(out.SpkVersion, 3);
    EXPECT_EQ(out.LinkPosition, 2);
    EXPECT_EQ(out.LinkCount, 3);
    // The framing writes reached the device, the last one after the requests.
    EXPECT_EQ(device->Store().Read(10, 9)->value, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(device->Store().Read(10, 15)->value, (std::vector<std::uint8_t>{1, 0, 0, 0}));
    // The connection stays open for a device handler to take over.
    EXPECT_EQ(probe.ComLink().GetState(), comm::ComConnected);
}

// A device that answers a packet at a time, slowly: its 19 answers to the probe take nearly three
// seconds, twice what the probe waits for a user name from a device that answers nothing. It is
// found, as its answers keep coming.
TEST_F(ScanCTest, ADeviceAnsweringSlowlyIsFoundWhileItsAnswersKeepComing)
{
    const sim::ProbeIdentity identity = FullIdentity();
    sim::SimDevice* device = bench.AddDevice(LoopbackAddress(7, 1), &identity);
    device->Faults().answerPaceMs = 150;
    ScanC probe(bench.pool, bench.executor, sleeper);
    device::DeviceInfo out;
    EXPECT_EQ(Probe(probe, LoopbackAddress(7, 1), out), netscan::ScanFound);
    EXPECT_EQ(probe.Answers(), 14);
    EXPECT_EQ(out.UserName, "Stage left");
}

TEST_F(ScanCTest, MissingAnswers)
{
    struct Case {
        const char* name;
        std::function<void(sim::ProbeIdentity&)> change;
        std::vector<sim::SimObject> replace; // put after the identity
        int result;
        int answers;
    };
    const Case cases[] = {
        {"no speaker library: the error answer counts", [](sim::ProbeIdentity& i) { i.speakerLibrary.clear(); },
         {}, netscan::ScanFound, 14},
        {"address object with one value", {}, {sim::SimObject::Ints(6, 6, {5})}, netscan::ScanFound, 14},
    };
    int host = 1;
    for (const Case& c : cases) {
        sim::ProbeIdentity identity = FullIdentity();
        if (c.change)
            c.change(identity);
        const std::string address = LoopbackAddress(2, host++);
        sim::SimDevice* device = bench.AddDevice(address, &identity);
        for (const sim::SimObject& object : c.replace)
            device->Store().Put(object);
        ScanC probe(bench.pool, bench.executor, sleeper);
        device::DeviceInfo out;
        EXPECT_EQ(Probe(probe, address, out), c.result) << c.name;
        EXPECT_EQ(probe.Answers(), c.answers) << c.name;
        if (c.change)
            EXPECT_EQ(out.SpkLib, "") << c.name;
        else
            EXPECT_TRUE(out.Con.Mac.empty()) << c.name;
    }
}

TEST_F(ScanCTest, OnlyTheUserNameIsTooFew)
{
    bench.AddDeviceWithObjects(LoopbackAddress(3, 1), {sim::SimObject::Ints(9, 8, {0x454d414e})}); // "NAME"
    ScanC probe(bench.pool, bench.executor, sleeper);
    device::DeviceInfo out;
    out.Serial = 99;
    EXPECT_EQ(Probe(probe, LoopbackAddress(3, 1), out), netscan::ScanTooFewAnswers);
    EXPECT_EQ(probe.Answers(), 2); // the name, and the error answer of the speaker library
    EXPECT_GT(probe.ErrorAnswers(), 0);
    EXPECT_EQ(out.Serial, 99); // untouched on failure
}

TEST_F(ScanCTest, SilentPeerGivesNoUserNameAndKeepsTheConnection)
{
    SilentPeer peer(LoopbackAddress(4, 1), netscan::kDevicePort);
    ASSERT_TRUE(peer.IsListening());
    auto probe = std::make_unique<ScanC>(bench.pool, bench.executor, sleeper);
    device::DeviceInfo out;
    EXPECT_EQ(Probe(*probe, LoopbackAddress(4, 1), out), netscan::ScanNoUserName);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return peer.Accepted() == 1; })); // in the peer's own time
    EXPECT_EQ(peer.Open(), 1);
    probe.reset(); // deleting the probe closes its connection
    EXPECT_TRUE(testsupport::WaitUntil([&] { return peer.Open() == 0; }));
}

TEST_F(ScanCTest, NoConnection)
{
    TallySleeper steps;
    ScanC refused(bench.pool, bench.executor, steps);
    device::DeviceInfo out;
    EXPECT_EQ(Probe(refused, LoopbackAddress(5, 1), out), netscan::ScanNoConnection); // nobody listens
    // The refusal ends the wait: the probe does not sit out its time-out, counted in its own steps.
    EXPECT_LT(steps.SleptMs(), netscan::kScanProbeTimeoutMs / 2);

    // Outside loopback nothing is sent when the program is kept on loopback.
    ScanC kept(bench.pool, bench.executor, sleeper, true);
    EXPECT_EQ(Probe(kept, "192.0.2.1", out), netscan::ScanNoConnection);
    EXPECT_EQ(kept.ComLink().GetState(), comm::ComIdle);
}

} // namespace

namespace {

// The device program answers the probe on port 2000 when asked to, as a device of its type
// delivered with the described firmware.
TEST(DevsimProbe, IdentityOnTheDevicePort)
{
    ChildProcess devsim({SONVARD_BINARY_DIR "/sim/devsim", "--address", LoopbackAddress(6, 1), "--port",
                         std::to_string(netscan::kDevicePort), "--count", "2", "--identity", "--until-eof"});
    ASSERT_TRUE(devsim.IsRunning());
    LoopbackBench bench;
    netscan::SystemSleeper sleeper;
    device::DeviceInfo out;
    int result = netscan::ScanNoConnection;
    // Refused until the program listens. It reads the descriptions of every type first: some 3 s
    // beside a whole test run, over 18 s built with a race checker; the wait ends as it listens,
    // its bound only ends a start that never comes.
    constexpr int kStartBoundMs = 120000;
    testsupport::WaitUntil([&] {
        netscan::ScanC probe(bench.pool, bench.executor, sleeper);
        result = probe.Scan(LoopbackAddress(6, 2), netscan::kDevicePort, out, netscan::kProbeMinTimeoutMs);
        if (result != netscan::ScanNoConnection)
            return true;
        sleeper.SleepMs(50);
        return false;
    }, kStartBoundMs);
    ASSERT_EQ(result, netscan::ScanFound);
    EXPECT_EQ(out.Serial, 1001);
    EXPECT_EQ(out.UserName, "SIM-2");
    EXPECT_EQ(out.Kennung, 1);
    EXPECT_FALSE(out.DevName.empty());
    // It goes by its type's name and runs the firmware its description was made for (2.0.0).
    EXPECT_EQ(out.Name, out.DevName);
    EXPECT_EQ(std::make_pair(out.HwVersion, out.SwVersion), std::make_pair(2, 0));
    const auto block = static_cast<std::uint8_t>(testsupport::LoopbackBlock::OfThisProcess().SecondOctet());
    EXPECT_EQ(out.Con.Mac, (std::vector<std::uint8_t>{0x02, 0x00, 127, block, 6, 2}));
}

// The probe writes its framing objects only to a peer that told its manufacturer id, and only
// after that answer: a peer that answers the device protocol without an identity gets the reads
// alone.
TEST_F(ScanCTest, FramingWritesFollowTheManufacturerIdAnswer)
{
    const auto writesTo10 = [](const sim::SimDevice& device) {
        int writes = 0;
        for (const auto& frame : device.ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                writes += packet.id == 10;
        return writes;
    };
    const sim::ProbeIdentity identity = FullIdentity();
    sim::SimDevice* device = bench.AddDevice(LoopbackAddress(6, 1), &identity);
    sim::SimDevice* anonymous = bench.AddDeviceWithObjects(LoopbackAddress(6, 2), {sim::SimObject::Ints(9, 8, {0x41})});
    ASSERT_NE(device, nullptr);
    ASSERT_NE(anonymous, nullptr);
    ScanC probe(bench.pool, bench.executor, sleeper);
    ScanC anonymousProbe(bench.pool, bench.executor, sleeper);
    device::DeviceInfo out;
    ASSERT_EQ(Probe(probe, LoopbackAddress(6, 1), out), netscan::ScanFound);
    EXPECT_EQ(Probe(anonymousProbe, LoopbackAddress(6, 2), out), netscan::ScanTooFewAnswers);

    // Requests in the order sent (the link's keep-alives left out), each with its frame's number.
    std::vector<std::tuple<int, int, int>> requests;
    const auto frames = device->ReceivedFrames();
    for (std::size_t f = 0; f < frames.size(); ++f)
        for (const sim::ReceivedPacket& packet : frames[f])
            if (packet.id != 0)
                requests.emplace_back(packet.id, packet.sid, static_cast<int>(f));
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(std::get<0>(requests[0]), 1); // the manufacturer id, alone in its frame
    EXPECT_EQ(std::get<1>(requests[0]), 5);
    EXPECT_EQ(std::get<0>(requests[1]), 10);
    EXPECT_LT(std::get<2>(requests[0]), std::get<2>(requests[1]));
    EXPECT_EQ(writesTo10(*device), 3);
    EXPECT_EQ(writesTo10(*anonymous), 0);
}

// Stop ends a probe that waits for a silent peer at its next look.
TEST_F(ScanCTest, StopEndsTheWaitAtOnce)
{
    SilentPeer peer(LoopbackAddress(6, 3), netscan::kDevicePort);
    TallySleeper steps;
    ScanC probe(bench.pool, bench.executor, steps);
    device::DeviceInfo out;
    std::atomic<int> stepsWhenStopped{0};
    std::thread stopper([&] {
        testsupport::WaitUntil([&] { return peer.Open() == 1; });
        probe.Stop();
        stepsWhenStopped = steps.SleepsBegun();
    });
    EXPECT_EQ(Probe(probe, LoopbackAddress(6, 3), out), netscan::ScanStopped);
    stopper.join();
    // At most the step under way when it was stopped, not the rest of its wait for the user name.
    EXPECT_LE(steps.SleepsBegun() - stepsWhenStopped, 1);
}

} // namespace
