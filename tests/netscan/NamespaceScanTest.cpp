// The sweep, the adapter table and the scan over a private network of namespaces: the PC in a
// namespace of its own with two subnets, devices in namespaces of theirs.

#include "comm/TestNetwork.h"

#include "RecordingScanView.h"
#include "comm/JobQueue.h"
#include "comm/ThreadExecutor.h"
#include "IOCP/IOCPPool.h"
#include "netscan/AdapterTable.h"
#include "netscan/ConnectorTable.h"
#include "netscan/DeviceTable.h"
#include "netscan/DiscoverySweep.h"
#include "netscan/HostProbes.h"
#include "netscan/ScanRun.h"
#include "netscan/Sleeper.h"
#include "platform/Ipv4Address.h"
#include "sim/ObjectSource.h"
#include "sim/ProbeIdentity.h"
#include "sim/Simulator.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class NoObjects final : public sim::ObjectSource {
public:
    std::vector<sim::SimObject> ObjectsOf(int) const override { return {}; }
};

class NamespaceScanTest : public TestNetworkTest {
protected:
    void TearDown() override
    {
        simulators.clear();
        TestNetworkTest::TearDown();
    }
    // A device namespace with a simulated device answering the probe.
    void AddDevice(int subnet, int host, const std::string& macColons, int serial)
    {
        const std::uint32_t address = TestNetwork::SubnetAddress(subnet, host);
        const std::string ns = net.AddDevice(subnet, address, macColons);
        ASSERT_FALSE(ns.empty());
        auto simulator = std::make_unique<sim::Simulator>(objects);
        simulator->AllowNonLoopback();
        bool added = false;
        net.RunIn(ns, [&] {
            std::string error;
            sim::SimDevice* device = simulator->AddDevice(platform::FormatIpv4(address), netscan::kDevicePort, 110, error);
            if (device) {
                sim::ProbeIdentity identity;
                identity.serial = serial;
                sim::PutProbeIdentity(device->Store(), identity);
                simulator->Start();
                added = true;
            }
        });
        ASSERT_TRUE(added);
        simulators.push_back(std::move(simulator));
    }

    NoObjects objects;
    std::vector<std::unique_ptr<sim::Simulator>> simulators;
};

TEST_F(NamespaceScanTest, AdapterTableAndSweepOfBothSubnets)
{
    AddDevice(0, 11, "02:00:00:00:00:0b", 1);
    AddDevice(1, 12, "02:00:00:01:00:0c", 2);
    AddDevice(0, 13, "02:b4:e9:00:00:0d", 3); // a maker device: listed from discovery, not the sweep

    const netscan::SystemAddressTable addresses;
    const auto lines = netscan::GetConnectorList(addresses);
    EXPECT_EQ(lines.size(), 2u);
    netscan::AdapterTable adapters;
    adapters.Fill(lines, netscan::AdapterTable::Kind::View);
    ASSERT_EQ(adapters.Size(), 2u);
    EXPECT_EQ(adapters.Rows()[0].mask, "255.255.255.0");
    adapters.SetSelected(0, true);
    adapters.SetSelected(1, true);
    EXPECT_EQ(adapters.SelectedPrefixes(), (std::vector<std::string>{"10.77.0.", "10.78.0."}));

    netscan::SystemHostProbes probes;
    netscan::SystemSleeper sleeper;
    netscan::DeviceTable table([] { return 3; });
    netscan::SweepFeeds feeds{[&] { return adapters.SelectedSweeps(); },
                              [&](std::vector<netscan::NetDeviceRecord> found) {
                                  table.AddScanResults(found, adapters.SelectedPrefixes());
                              },
                              [&] { table.AgeRows(); }};
    netscan::DiscoverySweep sweep(probes, sleeper, feeds);
    sweep.ScanPass();
    const auto rows = table.Rows();
    std::set<std::string> listed;
    for (const auto& row : rows) {
        listed.insert(row.ip + " " + row.mac);
        EXPECT_EQ(row.device, netscan::kOtherDevice);
        EXPECT_EQ(row.timeout, netscan::kNewRowLife - 1);
    }
    EXPECT_EQ(listed, (std::set<std::string>{"10.77.0.11 02000000000B", "10.78.0.12 02000001000C"}));

    // Unselecting the second adapter removes its hosts at once.
    adapters.SetSelected(1, false);
    table.RemoveForeignRows(adapters.SelectedPrefixes());
    ASSERT_EQ(table.Size(), 1u);
    EXPECT_EQ(table.Rows()[0].ip, "10.77.0.11");
}

TEST_F(NamespaceScanTest, ScanFindsDevicesOnBothSubnets)
{
    AddDevice(0, 21, "02:00:00:00:00:15", 21);
    AddDevice(1, 22, "02:00:00:01:00:16", 22);
    iocp::IOCPPool pool(2);
    comm::ThreadExecutor executor;
    comm::JobQueue queue;
    netscan::SystemSleeper sleeper;
    RecordingScanView view;
    netscan::ScanRunConfig config;
    config.endPauseMs = 0;
    netscan::ScanRun run({pool, executor, queue, sleeper}, view, config);
    run.StartScan({"10.77.0.21", "10.78.0.22", "10.77.0.99"});
    ASSERT_TRUE(testsupport::WaitUntil([&] { return view.Completions() == 1; }, 20000));
    std::set<int> serials;
    for (const auto& info : run.Found())
        serials.insert(info.Serial);
    EXPECT_EQ(serials, (std::set<int>{21, 22}));
    run.CloseProbes();
}

} // namespace
