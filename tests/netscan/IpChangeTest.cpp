// A change of address counts only when the device answers from its new address; the run sends
// to the device of the MAC it was given, whatever happened to the table meanwhile. A device that
// answers from its new address only after the wait is confirmed then, once.

#include "IpChangeFakes.h"

#include "netscan/DeviceTable.h"
#include "netscan/IpChangeRun.h"
#include "netscan/NetscanConstants.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

namespace {

using netscan::IpChangeOutcome;

class IpChangeTest : public ::testing::Test {
protected:
    IpChangeTest()
    {
        AddMaker("10.0.0.5", "02B4E9000001", 3001);
        AddMaker("10.0.0.6", "02B4E9000002", 3000);
        devices.answer = [this](const std::string& mac, const std::string& ip) { run.OnReply(mac, ip); };
    }
    void AddMaker(const std::string& ip, const std::string& mac, int port)
    {
        netscan::NetDeviceRecord record;
        record.Ip = ip;
        record.Mac = mac;
        record.Port = port;
        record.Device = netscan::kMakerDevice;
        table.AddOrUpdateDevice(record);
    }

    netscan::DeviceTable table{[] { return 1; }};
    FakeChangedDevices devices;
    CountingSleeper sleeper;
    netscan::IpChangeRun run{table, devices, sleeper};
};

TEST_F(IpChangeTest, AnAnswerFromTheNewAddressConfirmsTheChange)
{
    const auto results = run.Run({{"02B4E9000002", "192.168.10.7"}}, 0);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].outcome, IpChangeOutcome::Confirmed);
    EXPECT_EQ(results[0].from, "10.0.0.6") << "where the device stood when it was sent the change";
    const auto sent = devices.SentChanges();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].address, "192.168.10.7");
    EXPECT_EQ(sent[0].port, 3000);
    // The wait ends once the device answered, a second after the request that made it answer.
    EXPECT_EQ(devices.asks.load(), 1);
    EXPECT_LE(sleeper.slept.load(), netscan::kChangeIpAskMs + netscan::kChangeIpPollMs);

    netscan::ApplyChangeResults(table, results);
    const auto row = table.RowByMac("02B4E9000002");
    EXPECT_EQ(row->ip, "192.168.10.7");
    EXPECT_EQ(row->changeStatus, netscan::kIpChanged);
}

TEST_F(IpChangeTest, ASilentDeviceIsNotConfirmedAfterTheWholeWait)
{
    devices.silent.insert("02B4E9000001");
    // Answers that do not match: another MAC from the new address, the MAC from its old one.
    devices.onAsk = [this] {
        run.OnReply("02B4E9000002", "192.168.10.8");
        run.OnReply("02B4E9000001", "10.0.0.5");
    };
    const auto results = run.Run({{"02B4E9000001", "192.168.10.8"}}, 0);
    EXPECT_EQ(results[0].outcome, IpChangeOutcome::NotConfirmed);
    EXPECT_EQ(sleeper.slept.load(), netscan::kChangeIpWaitMs);
    EXPECT_EQ(devices.asks.load(), netscan::kChangeIpWaitMs / netscan::kChangeIpAskMs - 1);

    netscan::ApplyChangeResults(table, results);
    const auto row = table.RowByMac("02B4E9000001");
    EXPECT_EQ(row->ip, "10.0.0.5") << "the row keeps the address the device last answered from";
    EXPECT_EQ(row->changeStatus, netscan::kIpNotConfirmed);
}

TEST_F(IpChangeTest, TheWaitLastsLongEnoughForADeviceThatRestartsItsLink)
{
    // The device comes back with its new address 12 s after the command: a link restart and a
    // reboot of its network module.
    devices.silent.insert("02B4E9000001");
    devices.onAsk = [this] {
        if (sleeper.slept.load() >= 12000)
            run.OnReply("02B4E9000001", "192.168.10.8");
    };
    const auto results = run.Run({{"02B4E9000001", "192.168.10.8"}}, 0);
    EXPECT_EQ(results[0].outcome, IpChangeOutcome::Confirmed);
    EXPECT_EQ(sleeper.slept.load(), 12000 + netscan::kChangeIpPollMs);
}

TEST_F(IpChangeTest, ALateAnswerFromTheNewAddressConfirmsTheChangeOnce)
{
    devices.silent = {"02B4E9000001", "02B4E9000002"};
    const auto results = run.Run({{"02B4E9000001", "192.168.10.8"}, {"02B4E9000002", "192.168.10.9"}}, 0);
    ASSERT_EQ(netscan::CountOutcome(results, IpChangeOutcome::NotConfirmed), 2);
    netscan::ApplyChangeResults(table, results);

    const struct {
        const char* mac;
        const char* ip;
        bool confirms;
    } replies[] = {
        {"02B4E9000001", "10.0.0.5", false},     // still at its old address
        {"02B4E9000002", "192.168.10.8", false}, // another device at the first one's new address
        {"02B4E9000001", "192.168.10.8", true},
        {"02B4E9000001", "192.168.10.8", false}, // confirmed once
    };
    for (const auto& reply : replies) {
        const auto late = run.OnReply(reply.mac, reply.ip);
        ASSERT_EQ(late.has_value(), reply.confirms) << reply.mac << " " << reply.ip;
        if (!late)
            continue;
        EXPECT_EQ(late->outcome, IpChangeOutcome::ConfirmedLate);
        EXPECT_EQ(late->address, reply.ip);
        EXPECT_EQ(late->from, "10.0.0.5");
        netscan::ApplyChangeResults(table, {*late});
    }
    EXPECT_EQ(table.RowByMac("02B4E9000001")->changeStatus, netscan::kIpChanged);
    EXPECT_EQ(table.RowByMac("02B4E9000001")->ip, "192.168.10.8");
    EXPECT_EQ(table.RowByMac("02B4E9000002")->changeStatus, netscan::kIpNotConfirmed);

    // A new change of the device replaces the address awaited from the first.
    run.Run({{"02B4E9000002", "192.168.10.20"}}, 0);
    EXPECT_FALSE(run.OnReply("02B4E9000002", "192.168.10.9"));
    EXPECT_TRUE(run.OnReply("02B4E9000002", "192.168.10.20"));
}

TEST_F(IpChangeTest, CancelEndsTheWaitAndALaterAnswerStillConfirms)
{
    devices.silent.insert("02B4E9000001");
    netscan::IpChangeFeeds feeds;
    feeds.cancelled = [this] { return sleeper.slept.load() >= 300; };
    const auto results = run.Run({{"02B4E9000001", "192.168.10.8"}}, netscan::kExpertPauseMs, feeds);
    EXPECT_EQ(results[0].outcome, IpChangeOutcome::NotConfirmed);
    EXPECT_EQ(sleeper.slept.load(), 300) << "no pause after a cancelled wait";
    EXPECT_TRUE(run.OnReply("02B4E9000001", "192.168.10.8"));
}

TEST_F(IpChangeTest, TheChangeGoesToTheDeviceOfItsMacAfterRowsAgedOut)
{
    // The first row ages out between the double click and the change: the second row's device is
    // still the one addressed, on its own port.
    for (int pass = 0; pass < netscan::kNewRowLife - 1; ++pass)
        table.AgeRows();
    AddMaker("10.0.0.6", "02B4E9000002", 3000); // refreshed by its reply
    table.AgeRows();
    ASSERT_EQ(table.Size(), 1u);
    const auto results = run.Run({{"02B4E9000002", "192.168.10.9"}, {"02B4E9000001", "192.168.10.10"}}, 0);
    const auto sent = devices.SentChanges();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].mac, "02B4E9000002");
    EXPECT_EQ(sent[0].port, 3000);
    EXPECT_EQ(results[0].outcome, IpChangeOutcome::Confirmed);
    EXPECT_EQ(results[1].outcome, IpChangeOutcome::NotSent);
}

TEST_F(IpChangeTest, NothingToSendEndsWithoutWaiting)
{
    devices.ports = {4000}; // neither device's port is a discovery port
    const auto results = run.Run({{"02B4E9000001", "192.168.10.9"}, {"02B4E9000002", ""}}, 1000);
    EXPECT_EQ(results[0].outcome, IpChangeOutcome::NotSent);
    EXPECT_EQ(results[1].outcome, IpChangeOutcome::NoAddress);
    EXPECT_EQ(sleeper.slept.load(), 0);
    netscan::ApplyChangeResults(table, results);
    EXPECT_EQ(table.RowByMac("02B4E9000001")->changeStatus, netscan::kIpNotChanged);
    EXPECT_EQ(table.RowByMac("02B4E9000002")->changeStatus, netscan::kIpNotChanged);
}

TEST_F(IpChangeTest, ARunOnItsThreadReportsProgressAndEndsOnce)
{
    std::atomic<int> lastConfirmed{0};
    std::atomic<bool> done{false};
    std::vector<netscan::IpChangeResult> results;
    ASSERT_TRUE(run.Start({{"02B4E9000001", "192.168.10.11"}, {"02B4E9000002", "192.168.10.12"}}, 0,
                          {[&](int confirmed, int) { lastConfirmed = confirmed; },
                           [&](std::vector<netscan::IpChangeResult> out) {
                               results = std::move(out);
                               done = true;
                           }}));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return done.load(); }, 5000));
    run.Stop();
    EXPECT_FALSE(run.IsRunning());
    EXPECT_EQ(lastConfirmed.load(), 2);
    EXPECT_EQ(netscan::CountOutcome(results, IpChangeOutcome::Confirmed), 2);
}

TEST(IpChangeRunStop, StopCutsTheWaitShortAndASecondStartWaitsForTheFirst)
{
    netscan::DeviceTable table([] { return 1; });
    netscan::NetDeviceRecord record;
    record.Ip = "10.0.0.5";
    record.Mac = "02B4E9000001";
    record.Port = 3001;
    record.Device = netscan::kMakerDevice;
    table.AddOrUpdateDevice(record);
    FakeChangedDevices silentDevices;
    silentDevices.silent.insert(record.Mac);
    netscan::SystemSleeper sleeper;
    netscan::IpChangeRun run(table, silentDevices, sleeper);
    std::atomic<bool> done{false};
    ASSERT_TRUE(run.Start({{record.Mac, "192.168.10.11"}}, 0, {{}, [&](auto) { done = true; }}));
    EXPECT_FALSE(run.Start({{record.Mac, "192.168.10.12"}}, 0, {}));
    run.Stop();
    EXPECT_TRUE(done.load());
    EXPECT_FALSE(run.IsRunning());
}

} // namespace
