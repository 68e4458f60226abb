// The network view's IP change against a simulated device in a private network of namespaces,
// read through the program's own discovery: a device that needs longer to re-bind its new address
// than the change waits is reported not confirmed, then, with its first answer from there, marked
// changed in its row and reported late.

#include "comm/TestNetwork.h"

#include "ToolFakes.h"
#include "comm/FakeDiscoveryHost.h"
#include "comm/UdpDiscovery.h"
#include "netscan/ConnectorTable.h"
#include "netscan/NamespaceDevice.h"
#include "sim/ObjectSource.h"
#include "support/FakeProgressView.h"
#include "tools/IpChangeDialogs.h"
#include "tools/UDPDeviceListC.h"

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

enum DeviceColumn { ColIp = 1, ColValidity = 2, ColIpStatus = 14 };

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

    // The view over the PC namespace's adapters and the program's discovery; the change does not
    // wait for the answers at all, so that the late one decides.
    void OpenView()
    {
        comm::DiscoveryTimings timings;
        timings.sendPeriod = kRequestPeriod;
        discovery = std::make_unique<comm::UdpDiscovery>(host, kManufacturer, timings);
        tools::NetworkViewServices services{probes, addresses, sleeper, {}, kManufacturer, [] { return false; },
                                            [] { return false; }, false, 4};
        services.discovery = discovery.get();
        services.progress = &progress;
        services.ipChangeTimings = {0, 50};
        services.prompts.message = [this](QWidget*, tools::IpChangePrompts::Icon, const QString& title,
                                          const QString& text) {
            messages.push_back(title.toStdString() + ": " + text.toStdString());
        };
        services.prompts.run = [](QDialog& dialog) {
            auto* single = qobject_cast<tools::IpChangeDialog*>(&dialog);
            if (single)
                single->NewIpEdit()->setText("10.77.0.60");
            return single != nullptr;
        };
        view = std::make_unique<tools::UDPDeviceListC>(std::move(services));
        const comm::DiscoveryPorts ports = discovery->GetPorts();
        view->Execute(ports.first, ports.second);
        view->OpenView(); // a closed view keeps its rows undrawn
        discovery->Start();
    }

    QString Cell(int column) const
    {
        // The device's row is in the table a moment before the refresh draws it.
        const int row = view->Devices().FindRowByMac(device->Mac());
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

} // namespace
