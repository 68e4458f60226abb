// IP changes over a private network of namespaces: the PC with two subnets, simulated devices in
// namespaces of their own, some outside the PC's subnets and some sharing an address. Each change
// is confirmed by the device's discovery reply from its new address, and its TCP listener moves
// there too.

#include "comm/TestNetwork.h"

#include "comm/FakeDiscoveryHost.h"
#include "comm/UDPThreadClass.h"
#include "comm/UdpDiscovery.h"
#include "discovery/DiscoveryResponder.h"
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
#include "platform/Ipv4Address.h"
#include "platform/TcpSocket.h"
#include "sim/ObjectSource.h"
#include "sim/Simulator.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <set>

namespace {

using namespace std::chrono_literals;

constexpr int kChangeManufacturer = 2;
constexpr int kListenerPort = 2000;
// Rows come from the replies to discovery requests sent this often.
constexpr auto kRequestPeriod = 500ms;
constexpr int kRowWaitMs = 5000;

class NoDeviceObjects final : public sim::ObjectSource {
public:
    std::vector<sim::SimObject> ObjectsOf(int) const override { return {}; }
};

std::uint32_t Address(const char* text) { return *platform::ParseIpv4(text); }

bool Listens(const std::string& address)
{
    platform::TcpSocket socket;
    return socket.StartConnect(address, kListenerPort) >= 0 && socket.WaitConnected(2000) == 0;
}

class NamespaceIpChangeTest : public TestNetworkTest {
protected:
    struct SimulatedDevice {
        std::string ns;
        std::string mac;
        std::uint32_t address = 0;
        std::unique_ptr<sim::Simulator> simulator;
        std::unique_ptr<sim::DiscoveryResponder> responder;
    };

    void TearDown() override
    {
        run.reset();
        sender.reset();
        reader.reset();
        discovery.reset();
        devices.clear();
        TestNetworkTest::TearDown();
    }

    // A device namespace on the subnet's bridge whose device answers discovery and listens on
    // TCP; a change of address moves the namespace's address, the listener and the answers.
    void AddDevice(int subnet, const char* address, int index, std::optional<int> module = std::nullopt)
    {
        auto device = std::make_unique<SimulatedDevice>();
        char mac[13];
        std::snprintf(mac, sizeof mac, "02B4E90000%02X", index);
        device->mac = mac;
        device->address = Address(address);
        char colons[18];
        std::snprintf(colons, sizeof colons, "02:b4:e9:00:00:%02x", index);
        device->ns = net.AddDevice(subnet, device->address, colons);
        ASSERT_FALSE(device->ns.empty());
        device->simulator = std::make_unique<sim::Simulator>(objects);
        device->simulator->AllowNonLoopback();
        const auto ports = comm::DiscoveryPortsFor(kChangeManufacturer);
        device->responder = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
        device->responder->AddDevice({"DSP-8", device->mac, device->address, module, std::nullopt});
        SimulatedDevice* self = device.get();
        device->responder->SetWhenChangeIp([this, self](std::size_t, std::uint32_t to) {
            std::string error;
            const bool moved = net.MoveAddress(self->ns, self->address, to)
                               && self->simulator->MoveDevice(0, platform::FormatIpv4(to), error);
            if (moved)
                self->address = to;
            return moved;
        });
        bool started = false;
        net.RunIn(device->ns, [&] {
            std::string error;
            started = device->simulator->AddDevice(address, kListenerPort, 110, error) != nullptr;
            device->simulator->Start();
            started = started && device->responder->Start();
        });
        ASSERT_TRUE(started);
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
        run = std::make_unique<netscan::IpChangeRun>(table, *sender, sleeper);
        reader->SetWhenDevice([this](comm::PingListEntry entry) {
            table.AddOrUpdateDevice(netscan::MakerRecord(entry));
            run->OnReply(entry.mac, entry.ip);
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
        const auto row = table.RowByMac(devices[device]->mac);
        return row ? row->validity : "gone";
    }

    std::string AddressOf(std::size_t device) const { return platform::FormatIpv4(devices[device]->address); }

    // Every device answers from its address as the table lists it, and is valid there.
    bool AllValidAtTheirNewAddresses(const std::vector<std::size_t>& changed)
    {
        return testsupport::WaitUntil([&] {
            for (std::size_t device : changed) {
                const auto row = table.RowByMac(devices[device]->mac);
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
    std::vector<std::unique_ptr<SimulatedDevice>> devices;
    FakeDiscoveryHost host;
    netscan::SystemAddressTable addresses;
    netscan::SystemSleeper sleeper;
    netscan::DeviceTable table{[] { return 7; }};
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
    const auto results = run->Run({{devices[0]->mac, typed.text}}, 0);
    ASSERT_EQ(results[0].outcome, netscan::IpChangeOutcome::Confirmed);
    netscan::ApplyChangeResults(table, results);
    EXPECT_EQ(table.RowByMac(devices[0]->mac)->changeStatus, netscan::kIpChanged);

    EXPECT_EQ(AddressOf(0), "10.77.0.50");
    EXPECT_TRUE(AllValidAtTheirNewAddresses({0}));
    EXPECT_TRUE(Listens("10.77.0.50"));
    EXPECT_EQ(AddressOf(1), "10.77.0.20") << "only the device of the MAC moves";
}

TEST_F(NamespaceIpChangeTest, AutomaticChangeGivesInvalidDevicesFreeAddressesButNotThePcs)
{
    AddDevice(0, "10.77.0.40", 1); // two devices share an address
    AddDevice(0, "10.77.0.40", 2);
    AddDevice(0, "10.99.0.6", 3);        // outside the PC's subnets
    AddDevice(0, "10.99.0.7", 4, 120);   // a slave: its master takes it along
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

    const auto started = std::chrono::steady_clock::now();
    const auto results = run->Run(Orders(plan), 0);
    const auto took = std::chrono::steady_clock::now() - started;
    EXPECT_LT(took, std::chrono::milliseconds(netscan::kChangeIpWaitSteps * netscan::kChangeIpStepMs));
    netscan::ApplyChangeResults(table, results);
    const auto counts = netscan::CountGroupChange(static_cast<int>(selection.rows.size()), selection.slaves, plan.found, results);
    EXPECT_EQ(counts.confirmed, 3);

    EXPECT_TRUE(AllValidAtTheirNewAddresses({0, 1, 2}));
    EXPECT_EQ(Validity(3), netscan::kInvalidAddress);
    for (std::size_t device : {0, 1, 2})
        EXPECT_TRUE(Listens(AddressOf(device))) << AddressOf(device);
}

TEST_F(NamespaceIpChangeTest, ExpertChangeNumbersTheSelectedDevicesInTheChosenSubnet)
{
    AddDevice(1, "10.78.0.30", 1);
    AddDevice(1, "10.99.0.8", 2);
    AddDevice(1, "10.78.0.31", 3);
    StartPc({true, true});
    table.SetSelected(table.FindRowByMac(devices[0]->mac), true);
    table.SetSelected(table.FindRowByMac(devices[1]->mac), true);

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
        EXPECT_EQ(entry.mac == devices[0]->mac ? AddressOf(0) : AddressOf(1), entry.address);
    EXPECT_TRUE(AllValidAtTheirNewAddresses({0, 1}));
    EXPECT_TRUE(Listens("10.78.0.201"));
    EXPECT_EQ(AddressOf(2), "10.78.0.31");
}

} // namespace
