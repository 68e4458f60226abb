// The network view's IP change against a simulated device in a private network of namespaces,
// read through the program's own discovery: a device that needs longer to re-bind its new address
// than the change waits is reported not confirmed, then, with its first answer from there, marked
// changed in its row and reported late.

#include "comm/TestNetwork.h"

#include "ToolFakes.h"
#include "comm/FakeDiscoveryHost.h"
#include "comm/DiscoveryProtocol.h"
#include "comm/UdpDiscovery.h"
#include "discovery/DiscoveryResponder.h"
#include "platform/Ipv4Address.h"
#include "sim/Simulator.h"
#include "support/LoopbackBlock.h"
#include "netscan/ConnectorTable.h"
#include "netscan/NamespaceDevice.h"
#include "sim/ObjectSource.h"
#include "support/FakeProgressView.h"
#include "tools/IpChangeDialogs.h"
#include "tools/UDPDeviceListC.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr int kManufacturer = 2;
constexpr auto kRequestPeriod = 300ms;
constexpr auto kRebind = 1000ms;
// Rows come with the answers to the next discovery requests.
constexpr int kAnswerWaitMs = 5000;

enum DeviceColumn { ColIp = 1, ColValidity = 2, ColSelect = 11, ColIpStatus = 14 };

class NoDeviceObjects final : public sim::ObjectSource {
public:
    std::vector<sim::SimObject> ObjectsOf(int) const override { return {}; }
};

class NamespaceNetworkViewTest : public TestNetworkTest {
protected:
    void TearDown() override
    {
        if (view)
            view->EarlyClose(false);
        view.reset();
        discovery.reset();
        device.reset();
        TestNetworkTest::TearDown();
    }

    // The view over the PC namespace's adapters and the program's discovery; unless told to
    // wait, the change does not wait for the answers at all, so that the late one decides.
    void OpenView(bool loopbackOnly = false, tools::IpChangeTimings changeTimings = {0, 50})
    {
        comm::DiscoveryTimings timings;
        timings.sendPeriod = kRequestPeriod;
        discovery = std::make_unique<comm::UdpDiscovery>(host, kManufacturer, timings);
        discovery->SetLoopbackOnly(loopbackOnly);
        tools::NetworkViewServices services{probes, addresses, sleeper, {}, kManufacturer, [] { return false; },
                                            [] { return false; }, loopbackOnly, 4};
        services.discovery = discovery.get();
        services.progress = &progress;
        services.ipChangeTimings = changeTimings;
        services.prompts.message = [this](QWidget*, tools::IpChangePrompts::Icon, const QString& title,
                                          const QString& text) {
            messages.push_back(title.toStdString() + ": " + text.toStdString());
        };
        services.prompts.run = [this](QDialog& dialog) {
            auto* single = qobject_cast<tools::IpChangeDialog*>(&dialog);
            if (single)
                single->NewIpEdit()->setText("10.77.0.60");
            if (auto* expert = qobject_cast<tools::ExpertIpChangeDialog*>(&dialog))
                expertOpenedWith = expert->StartIpFirst().toStdString();
            return true; // the dialogs as they were prepared
        };
        view = std::make_unique<tools::UDPDeviceListC>(std::move(services));
        const comm::DiscoveryPorts ports = discovery->GetPorts();
        view->Execute(ports.first, ports.second);
        view->OpenView(); // a closed view keeps its rows undrawn
        discovery->Start();
    }

    QString Cell(int column) const { return Cell(device->Mac(), column); }
    QString Cell(const std::string& mac, int column) const
    {
        // The device's row is in the table a moment before the refresh draws it.
        const int row = view->Devices().FindRowByMac(mac);
        const QTableWidgetItem* item = row < 0 ? nullptr : view->DeviceGrid()->item(row, column);
        return item ? item->text() : QString();
    }

    NoDeviceObjects objects;
    std::unique_ptr<NamespaceDevice> device;
    FakeDiscoveryHost host;
    SilentHosts probes;
    netscan::SystemAddressTable addresses;
    netscan::SystemSleeper sleeper;
    testsupport::FakeProgressView progress;
    std::unique_ptr<comm::UdpDiscovery> discovery;
    std::unique_ptr<tools::UDPDeviceListC> view;
    std::vector<std::string> messages;
    std::string expertOpenedWith;
};

TEST_F(NamespaceNetworkViewTest, ADeviceThatReBindsSlowlyIsConfirmedByItsFirstAnswerFromItsNewAddress)
{
    device = NamespaceDevice::Start(net, objects, kManufacturer, 0, "10.99.0.5", 1, {std::nullopt, kRebind});
    ASSERT_TRUE(device);
    OpenView();
    ASSERT_TRUE(ProcessUntil([&] { return Cell(ColValidity) == "Invalid"; }, kAnswerWaitMs));

    view->BeginSingleIpChange(view->Devices().FindRowByMac(device->Mac()));
    ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 1 && !view->Changes().IsBusy(); }));
    EXPECT_EQ(messages[0], "IP Change: IP change to 10.77.0.60 is not confirmed: the device did not answer from it.");
    EXPECT_EQ(Cell(ColIpStatus), "IP Not Confirmed");

    ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 2; }, static_cast<int>(kRebind.count()) + kAnswerWaitMs));
    EXPECT_EQ(messages[1],
              "IP Changed: IP change to 10.77.0.60 is confirmed: the device answered from it after the wait. \n");
    EXPECT_EQ(Cell(ColIpStatus), "IP Changed");
    EXPECT_EQ(Cell(ColIp), "10.77.0.60");
    EXPECT_EQ(Cell(ColValidity), "Valid");
    EXPECT_EQ(device->Address(), "10.77.0.60");
    EXPECT_TRUE(ListensAt("10.77.0.60"));
}

// Under the loopback switch the view offers the loopback adaptor on which its devices answer, and
// an expert change there moves a simulated device on loopback (the PC namespace's own, so nothing
// reaches another process): it answers discovery from its new address and takes connections
// there.
TEST_F(NamespaceNetworkViewTest, UnderTheLoopbackSwitchAnExpertChangeMovesADeviceOnLoopback)
{
    ASSERT_TRUE(net.PcIp({"link", "set", "lo", "up"}));
    const std::string first = testsupport::LoopbackAddress(11, 12);
    const std::string adaptor = testsupport::LoopbackAddress(11, 1);
    const std::string moved = testsupport::LoopbackAddress(11, 2);
    sim::Simulator simulator(objects);
    std::string error;
    ASSERT_NE(simulator.AddDevice(first, NamespaceDevice::kListenerPort, 110, error), nullptr) << error;
    simulator.Start();
    const comm::DiscoveryPorts ports = comm::DiscoveryPortsFor(kManufacturer);
    sim::DiscoveryResponder responder(ports.first, ports.second);
    const std::string mac = "02B4E9000007";
    responder.AddDevice({"DSP-8", mac, platform::ParseIpv4(first).value_or(0), std::nullopt, std::nullopt});
    responder.SetWhenChangeIp([&simulator](std::size_t device, std::uint32_t address) {
        std::string refused;
        return simulator.MoveDevice(static_cast<int>(device), platform::FormatIpv4(address), refused);
    });
    ASSERT_TRUE(responder.Start());

    OpenView(true, {kAnswerWaitMs, 50});
    EXPECT_EQ(view->AdapterGrid()->rowCount(), 0) << "no adaptor before a device answered on loopback";
    ASSERT_TRUE(ProcessUntil([&] { return view->Devices().FindRowByMac(mac) >= 0; }, kAnswerWaitMs));
    ASSERT_TRUE(ProcessUntil([&] { return view->AdapterGrid()->rowCount() == 1; }));
    QTableWidget& adapters = *view->AdapterGrid();
    EXPECT_EQ(adapters.item(0, 2)->text().toStdString(), adaptor);
    EXPECT_EQ(adapters.item(0, 3)->text(), "255.255.255.0");
    EXPECT_EQ(adapters.item(0, 9)->text().toStdString(), adaptor + " : 255");
    EXPECT_TRUE(qobject_cast<QCheckBox*>(adapters.cellWidget(0, 10))->isChecked());
    ASSERT_TRUE(ProcessUntil([&] { return Cell(mac, ColValidity) == "Valid"; }));

    const int row = view->Devices().FindRowByMac(mac);
    view->DeviceGrid()->item(row, ColSelect)->setCheckState(Qt::Checked);
    view->OnExpertButton();
    ASSERT_TRUE(ProcessUntil([&] { return messages.size() == 1 && !view->Changes().IsBusy(); }, 2 * kAnswerWaitMs));
    EXPECT_EQ(expertOpenedWith, testsupport::LoopbackBlock::OfThisProcess().Subnet(11));
    EXPECT_EQ(messages[0], "Group IP Change: IP is changed on 1 devices successfuly. \n");
    EXPECT_EQ(Cell(mac, ColIp).toStdString(), moved) << "the PC's own address there is passed over";
    EXPECT_EQ(Cell(mac, ColIpStatus), "IP Changed");
    EXPECT_EQ(simulator.Device(0).Address(), moved);
    EXPECT_TRUE(ListensAt(moved));
    responder.Stop();
    simulator.Stop();
}

} // namespace
