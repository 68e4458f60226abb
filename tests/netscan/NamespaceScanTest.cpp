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
#include "support/LogCapture.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <net/if.h>
#include <set>
#include <thread>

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

// A sweep echoes every host of its subnets, and each unanswered one leaves an entry in the
// kernel's neighbour table, which all namespaces of the machine share: two /24 subnets left 508
// of its 1024 entries, so with a second such sweep running in another test process the table
// overflowed and echoes were never sent. The swept subnets are /27: 30 hosts each.
class NamespaceSweepTest : public NamespaceScanTest {
protected:
    int SubnetPrefixLength() const override { return 27; }
};

TEST_F(NamespaceSweepTest, AdapterTableAndSweepOfBothSubnets)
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
    EXPECT_EQ(adapters.Rows()[0].mask, "255.255.255.224");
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

// The address kinds come from the system's flags: a further address of a subnet is secondary, an
// address given for a lifetime (as DHCP gives it) is dynamic, a link without carrier is
// disconnected; the view's adapter table starts with the dynamic primary /24 one selected.
TEST_F(NamespaceScanTest, AdapterTypesFollowTheSystemsFlags)
{
    AddDevice(0, 11, "02:00:00:00:00:0b", 1); // the bridges' ports give them carrier
    AddDevice(1, 12, "02:00:00:01:00:0c", 2);
    ASSERT_TRUE(net.PcIp({"addr", "add", "10.77.0.2/24", "dev", "br0"}));
    ASSERT_TRUE(net.PcIp({"addr", "add", "10.79.0.5/24", "dev", "br1", "valid_lft", "3600", "preferred_lft", "3600"}));
    // A cable whose other end is down.
    ASSERT_TRUE(net.PcIp({"link", "add", "cable0", "type", "veth", "peer", "name", "cable1"}));
    ASSERT_TRUE(net.PcIp({"addr", "add", "10.90.0.1/24", "dev", "cable0"}));
    ASSERT_TRUE(net.PcIp({"link", "set", "cable0", "up"}));

    const netscan::SystemAddressTable addresses;
    std::map<std::string, std::string> types;
    for (const std::string& line : netscan::GetConnectorList(addresses)) {
        const auto first = line.find(','), second = line.find(',', first + 1), third = line.find(',', second + 1);
        types[line.substr(first + 1, second - first - 1)] = line.substr(third + 1);
    }
    EXPECT_EQ(types, (std::map<std::string, std::string>{{"10.77.0.1", "primary IP"},
                                                          {"10.77.0.2", "unkown(0)"},
                                                          {"10.78.0.1", "primary IP"},
                                                          {"10.79.0.5", "dynamic primary IP"},
                                                          {"10.90.0.1", "unkown(9) Primary IP Disconnected"}}));
    netscan::AdapterTable adapters;
    adapters.Fill(netscan::GetConnectorList(addresses), netscan::AdapterTable::Kind::View);
    std::vector<std::string> selected;
    for (const netscan::AdapterRow& row : adapters.Rows())
        if (row.selected)
            selected.push_back(row.address);
    EXPECT_EQ(selected, std::vector<std::string>{"10.79.0.5"});
}

// The sweep's echoes leave through the adapter whose subnet they probe: bound to another
// adapter's interface, a host is not reached even where the routes would find it.
TEST_F(NamespaceScanTest, EchoesAreBoundToTheirAdapter)
{
    AddDevice(1, 12, "02:00:00:01:00:0c", 2);
    const unsigned br0 = if_nametoindex("br0");
    const unsigned br1 = if_nametoindex("br1");
    ASSERT_TRUE(br0 != 0 && br1 != 0);
    const std::string host = platform::FormatIpv4(TestNetwork::SubnetAddress(1, 12));
    netscan::SystemHostProbes probes;
    EXPECT_GE(probes.Ping(host, {}), 0); // as the routes choose
    EXPECT_GE(probes.Ping(host, {TestNetwork::SubnetAddress(1, 1), br1}), 0);
    EXPECT_EQ(probes.Ping(host, {TestNetwork::SubnetAddress(0, 1), br0}), -1);
}

// Without the right to send echoes, a sweep says so once, not once per host and pass.
TEST_F(NamespaceScanTest, RefusedEchoIsLoggedOnce)
{
    std::ofstream("/proc/sys/net/ipv4/ping_group_range") << "1 0"; // no ping sockets in this namespace
    testsupport::LogCapture log(base::LogWarning);
    bool dropped = false;
    std::thread([&] {
        dropped = TestNetwork::DropRawSocketCapability();
        netscan::SystemHostProbes probes;
        netscan::SystemSleeper sleeper;
        netscan::SweepTarget target{"10.77.0.", TestNetwork::SubnetAddress(0, 1), 0xFFFFFF00u, if_nametoindex("br0")};
        netscan::DiscoverySweep sweep(probes, sleeper, {[&] { return std::vector<netscan::SweepTarget>{target}; }, {}, {}},
                                      {16, false});
        sweep.ScanPass();
        sweep.ScanPass();
    }).join();
    ASSERT_TRUE(dropped);
    EXPECT_EQ(log.Count("ICMP echo not permitted"), 1);
}

} // namespace
