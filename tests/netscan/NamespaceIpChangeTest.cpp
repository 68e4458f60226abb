// IP changes over a private network of namespaces: the PC with two subnets, simulated devices in
// namespaces of their own, some outside the PC's subnets and some sharing an address. Each change
// is confirmed by the device's discovery reply from its new address, and its TCP listener moves
// there too; a device that re-binds its new address only after the wait is confirmed by its
// first answer from there.

#include "comm/TestNetwork.h"

#include "IpChangeFakes.h"
#include "NamespaceDevice.h"
#include "TallySleeper.h"
#include "comm/FakeDiscoveryHost.h"
#include "comm/UDPThreadClass.h"
#include "comm/UdpDiscovery.h"
#include "netscan/AdapterTable.h"
#include "netscan/ConnectorTable.h"
#include "netscan/DeviceTable.h"
#include "netscan/DiscoveryChangeSender.h"
#include "netscan/ExpertAdapters.h"
#include "netscan/GroupChangeReport.h"
#include "netscan/IpAddressPlan.h"
#include "netscan/IpChangeRun.h"
#include "netscan/IpValidity.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"
#include "sim/ObjectSource.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>

namespace {

using namespace std::chrono_literals;

constexpr int kChangeManufacturer = 2;
// Rows come from the replies to discovery requests sent this often.
constexpr auto kRequestPeriod = 500ms;
constexpr int kRowWaitMs = 5000;

class NoDeviceObjects final : public sim::ObjectSource {
public:
    std::vector<sim::SimObject> ObjectsOf(int) const override { return {}; }
};

class NamespaceIpChangeTest : public TestNetworkTest {
protected:
    void TearDown() override
    {
        // The receive thread reaches the table and the run no more.
        if (reader)
            reader->SetWhenDevice({});
        run.reset();
        sender.reset();
        reader.reset();
        discovery.reset();
        devices.clear();
        TestNetworkTest::TearDown();
    }

    void AddDevice(int subnet, const char* address, int index, NamespaceDevice::Options options = {})
    {
        auto device = NamespaceDevice::Start(net, objects, kChangeManufacturer, subnet, address, index, options);
        ASSERT_TRUE(device);
        devices.push_back(std::move(device));
    }

    // The PC side: discovery, the view's reader feeding the table, the adapter table and a run.
    void StartPc(std::vector<bool> checkedAdapters)
    {
        comm::DiscoveryTimings timings;
        timings.sendPeriod = kRequestPeriod;
        discovery = std::make_unique<comm::UdpDiscovery>(host, kChangeManufacturer, timings);
        reader = std::make_unique<comm::UDPThreadClass>(*discovery);
        const auto ports = discovery->GetPorts();
        reader->SetPorts(ports.first, ports.second);
        sender = std::make_unique<netscan::DiscoveryChangeSender>(*reader);
        run = std::make_unique<netscan::IpChangeRun>(table, *sender, *runSleeper, waitMs);
        reader->SetWhenDevice([this](comm::PingListEntry entry) {
            table.AddOrUpdateDevice(netscan::MakerRecord(entry));
            if (const auto late = run->OnReply(entry.mac, entry.ip))
                netscan::ApplyChangeResults(table, {*late});
        });
        adapters.Fill(netscan::GetConnectorList(addresses), netscan::AdapterTable::Kind::View);
        ASSERT_EQ(adapters.Size(), checkedAdapters.size());
        for (std::size_t i = 0; i < checkedAdapters.size(); ++i)
            adapters.SetSelected(i, checkedAdapters[i]);
        discovery->Start();
        ASSERT_TRUE(testsupport::WaitUntil([&] { return table.Size() == devices.size(); }, kRowWaitMs));
    }

    std::string Validity(std::size_t device)
    {
        netscan::CheckAddresses(table, adapters, false);
        const auto row = table.RowByMac(devices[device]->Mac());
        return row ? row->validity : "gone";
    }

    std::string AddressOf(std::size_t device) const { return devices[device]->Address(); }

    // Every device answers from its address as the table lists it, and is valid there.
    bool AllValidAtTheirNewAddresses(const std::vector<std::size_t>& changed)
    {
        return testsupport::WaitUntil([&] {
            for (std::size_t device : changed) {
                const auto row = table.RowByMac(devices[device]->Mac());
                if (!row || row->ip != AddressOf(device) || Validity(device) != netscan::kValidAddress)
                    return false;
            }
            return true;
        }, kRowWaitMs);
    }

    std::vector<netscan::IpChangeOrder> Orders(const netscan::AddressPlan& plan) const
    {
        std::vector<netscan::IpChangeOrder> orders;
        for (const auto& entry : plan.entries)
            orders.push_back({entry.mac, entry.address});
        return orders;
    }

    NoDeviceObjects objects;
    std::vector<std::unique_ptr<NamespaceDevice>> devices;
    FakeDiscoveryHost host;
    netscan::SystemAddressTable addresses;
    TallySleeper sleeper;
    netscan::DeviceTable table{[] { return 7; }};
    int waitMs = netscan::kChangeIpWaitMs;
    netscan::Sleeper* runSleeper = &sleeper;
    CountingSleeper noWait;
    netscan::AdapterTable adapters;
    std::unique_ptr<comm::UdpDiscovery> discovery;
    std::unique_ptr<comm::UDPThreadClass> reader;
    std::unique_ptr<netscan::DiscoveryChangeSender> sender;
    std::unique_ptr<netscan::IpChangeRun> run;
};

TEST_F(NamespaceIpChangeTest, SingleChangeMovesADeviceOutsideTheSubnetsIn)
{
    AddDevice(0, "10.99.0.5", 1);
    AddDevice(0, "10.77.0.20", 2);
    StartPc({true, true});
    EXPECT_EQ(Validity(0), netscan::kInvalidAddress);
    EXPECT_EQ(Validity(1), netscan::kValidAddress);

    const netscan::NewAddress typed = netscan::CheckNewAddress("10.77.0.050", false);
    ASSERT_EQ(typed.verdict, netscan::NewAddress::Accepted);
    ASSERT_EQ(table.FindRowByIp(typed.text), -1);
    const auto results = run->Run({{devices[0]->Mac(), typed.text}}, 0);
    ASSERT_EQ(results[0].outcome, netscan::IpChangeOutcome::Confirmed);
    netscan::ApplyChangeResults(table, results);
    EXPECT_EQ(table.RowByMac(devices[0]->Mac())->changeStatus, netscan::kIpChanged);

    EXPECT_EQ(AddressOf(0), "10.77.0.50");
    EXPECT_TRUE(AllValidAtTheirNewAddresses({0}));
    EXPECT_TRUE(ListensAt("10.77.0.50"));
    EXPECT_EQ(AddressOf(1), "10.77.0.20") << "only the device of the MAC moves";
}

TEST_F(NamespaceIpChangeTest, ADeviceThatReBindsAfterTheWaitIsConfirmedByItsFirstAnswerFromThere)
{
    // The run's wait passes at once; the device needs 1200 ms to answer from its new address.
    constexpr auto kRebind = std::chrono::milliseconds(1200);
    waitMs = 300;
    runSleeper = &noWait;
    AddDevice(0, "10.99.0.5", 1, {std::nullopt, kRebind});
    StartPc({true, true});

    const auto results = run->Run({{devices[0]->Mac(), "10.77.0.60"}}, 0);
    ASSERT_EQ(results[0].outcome, netscan::IpChangeOutcome::NotConfirmed);
    netscan::ApplyChangeResults(table, results);
    EXPECT_EQ(table.RowByMac(devices[0]->Mac())->changeStatus, netscan::kIpNotConfirmed);

    EXPECT_TRUE(testsupport::WaitUntil([&] {
        const auto row = table.RowByMac(devices[0]->Mac());
        return row && row->changeStatus == netscan::kIpChanged;
    }, static_cast<int>(kRebind.count()) + kRowWaitMs));
    EXPECT_EQ(AddressOf(0), "10.77.0.60");
    EXPECT_TRUE(AllValidAtTheirNewAddresses({0}));
    EXPECT_TRUE(ListensAt("10.77.0.60"));
}

TEST_F(NamespaceIpChangeTest, AutomaticChangeGivesInvalidDevicesFreeAddressesButNotThePcs)
{
    AddDevice(0, "10.77.0.40", 1); // two devices share an address
    AddDevice(0, "10.77.0.40", 2);
    AddDevice(0, "10.99.0.6", 3);        // outside the PC's subnets
    AddDevice(0, "10.99.0.7", 4, {120}); // a slave: its master takes it along
    AddDevice(0, "10.77.0.2", 5);        // valid; its address is taken
    StartPc({true, false});
    for (std::size_t device : {0, 1, 2, 3})
        EXPECT_EQ(Validity(device), netscan::kInvalidAddress) << device;

    const auto range = netscan::AutoChangeRange(adapters);
    ASSERT_EQ(range, "10.77.0.1 : 255");
    const auto rows = table.Rows();
    const auto selection = netscan::InvalidRowsForAuto(rows);
    EXPECT_EQ(selection.slaves, 1);
    const auto plan = netscan::AssignAddresses(rows, selection.rows, netscan::PrefixOf(*range), netscan::kFirstPlannedHost,
                                               netscan::OwnAddresses(adapters));
    ASSERT_EQ(plan.found, 3);
    // The PC's own 10.77.0.1 and the valid device's 10.77.0.2 are skipped.
    EXPECT_EQ(plan.entries[0].address, "10.77.0.3");

    const int sleptBefore = sleeper.SleptMs();
    const auto results = run->Run(Orders(plan), 0);
    // The run ends with the answers, long before the wait a slow device would get, counted in the
    // steps the run waits in.
    EXPECT_LT(sleeper.SleptMs() - sleptBefore, 4 * netscan::kChangeIpAskMs);
    netscan::ApplyChangeResults(table, results);
    const auto counts = netscan::CountGroupChange(static_cast<int>(selection.rows.size()), selection.slaves, plan.found, results);
    EXPECT_EQ(counts.confirmed, 3);

    EXPECT_TRUE(AllValidAtTheirNewAddresses({0, 1, 2}));
    EXPECT_EQ(Validity(3), netscan::kInvalidAddress);
    for (std::size_t device : {0, 1, 2})
        EXPECT_TRUE(ListensAt(AddressOf(device))) << AddressOf(device);
}

TEST_F(NamespaceIpChangeTest, ExpertChangeNumbersTheSelectedDevicesInTheChosenSubnet)
{
    AddDevice(1, "10.78.0.30", 1);
    AddDevice(1, "10.99.0.8", 2);
    AddDevice(1, "10.78.0.31", 3);
    StartPc({true, true});
    table.SetSelected(table.FindRowByMac(devices[0]->Mac()), true);
    table.SetSelected(table.FindRowByMac(devices[1]->Mac()), true);

    netscan::AdapterTable expert;
    expert.Fill(netscan::GetConnectorList(addresses), netscan::AdapterTable::Kind::Expert);
    EXPECT_EQ(netscan::PrepareExpertAdapters(expert), "10.77.0.");
    const std::string prefix = netscan::SelectExpertAdapter(expert, 1, true);
    ASSERT_EQ(prefix, "10.78.0.");
    const auto rows = table.Rows();
    const auto selection = netscan::SelectedRowsForExpert(rows, false);
    const auto plan = netscan::AssignAddresses(rows, selection.rows, prefix, 200, netscan::OwnAddresses(adapters));
    ASSERT_EQ(plan.found, 2);
    const auto results = run->Run(Orders(plan), netscan::kExpertPauseMs);
    EXPECT_EQ(netscan::CountOutcome(results, netscan::IpChangeOutcome::Confirmed), 2);
    netscan::ApplyChangeResults(table, results);

    // Numbered in table order, that is in the order of their first replies.
    EXPECT_EQ(std::set<std::string>({AddressOf(0), AddressOf(1)}), std::set<std::string>({"10.78.0.200", "10.78.0.201"}));
    for (const auto& entry : plan.entries)
        EXPECT_EQ(entry.mac == devices[0]->Mac() ? AddressOf(0) : AddressOf(1), entry.address);
    EXPECT_TRUE(AllValidAtTheirNewAddresses({0, 1}));
    EXPECT_TRUE(ListensAt("10.78.0.201"));
    EXPECT_EQ(AddressOf(2), "10.78.0.31");
}

} // namespace
