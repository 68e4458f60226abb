// The range the scan dialog proposes in a program run under the loopback switch, with simulated
// devices that answer discovery on loopback in a network namespace of the test's own: opened
// before they answered, it proposes 127.0.0.1 - 127.0.0.254; opened again once the device list
// shows that they all answered, and in a later run that starts with that range kept, it proposes
// the range from the lowest to the highest of them.

#include "MainWindowFixture.h"
#include "WindowClicks.h"
#include "ModalSteps.h"
#include "app/DeviceListC.h"
#include "app/DeviceListTools.h"
#include "comm/DiscoveryProtocol.h"
#include "comm/TestNetwork.h"
#include "discovery/DiscoveryResponder.h"
#include "platform/Ipv4Address.h"
#include "tools/ScanDialog2C.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <string>

namespace scan_range_window {

namespace {

constexpr int kManufacturer = 2;
// Discovery asks every 3 s; the bound only keeps a machine run two tests per core from failing.
constexpr int kDiscoveryBoundMs = 20000;

struct Proposal {
    std::string from;
    std::string to;
    std::string newDevices; // the dialog's count of devices discovery found
};

class ScanRangeWindowTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        const std::string why = TestNetwork::Unavailable();
        if (!why.empty())
            GTEST_SKIP() << "skipped: " << why;
        ASSERT_TRUE(net_.Create(1)) << "could not build the test network";
        ASSERT_TRUE(net_.EnterPc());
        entered_ = true;
        ASSERT_TRUE(net_.PcIp({"link", "set", "lo", "up"}));
    }
    void TearDown() override
    {
        CloseWindow();
        if (responder_)
            responder_->Stop();
        responder_.reset();
        if (entered_)
            net_.Leave();
    }

    void CloseWindow()
    {
        if (!window_)
            return;
        window_->EarlyClose();
        EXPECT_TRUE(window_->StoreSettingsFiles());
        window_.reset();
    }

    // Three devices answer discovery, none of them in the system.
    void StartDevices()
    {
        const comm::DiscoveryPorts ports = comm::DiscoveryPortsFor(kManufacturer);
        responder_ = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
        const char* const macs[] = {"02B4E9000C14", "02B4E9000C12", "02B4E9000C71"};
        const char* const addresses[] = {"127.0.11.14", "127.0.11.12", "127.0.11.71"};
        for (int i = 0; i < 3; ++i)
            responder_->AddDevice(
                {"NV-P24SX", macs[i], platform::ParseIpv4(addresses[i]).value_or(0), std::nullopt, std::nullopt});
        ASSERT_TRUE(responder_->Start());
    }

    // The main window's scan command as the user runs it: what the dialog shows, read once it is
    // up, then its Close button.
    Proposal OpenScan()
    {
        Proposal shown;
        ModalSteps steps({[&shown] {
            auto* dialog = qobject_cast<tools::ScanDialog2C*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible())
                return false;
            shown.from = dialog->findChild<QLineEdit*>("IP")->text().toStdString();
            shown.to = dialog->findChild<QLineEdit*>("IPTO")->text().toStdString();
            shown.newDevices = dialog->findChild<QLabel*>("newupdevice")->text().toStdString();
            ClickOnMiddle(*dialog->findChild<QPushButton*>("close"));
            return true;
        }});
        window_->ScanNetworkCB();
        EXPECT_TRUE(steps.AllRan()) << "the scan dialog did not open";
        return shown;
    }

    // The user watches the device list, refreshing it, until discovery has found the three
    // devices, then closes it. A scan opened while only some had answered would propose the range
    // of those, and that range, kept as the last one, would stand in later scans.
    void WaitUntilTheDeviceListShowsTheDevices()
    {
        app::DeviceListTools& tools = window_->FirmwareDeviceList();
        tools.ShowDeviceList();
        app::DeviceListC& list = tools.Window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QPushButton& refresh = *list.findChild<QPushButton*>("refresh");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                ClickOnMiddle(refresh);
                return list.Grid()->rowCount() == 3;
            },
            kDiscoveryBoundMs))
            << "the device list shows " << list.Grid()->rowCount() << " devices";
        ClickOnMiddle(*list.findChild<QPushButton*>("ok"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }));
    }

    Proposal OpenScanOnceDevicesAnswered()
    {
        WaitUntilTheDeviceListShowsTheDevices();
        const Proposal shown = OpenScan();
        EXPECT_EQ(shown.newDevices, "3");
        return shown;
    }

    TestNetwork net_;
    bool entered_ = false;
    std::unique_ptr<sim::DiscoveryResponder> responder_;
    std::unique_ptr<app::Sonvard3> window_;
};

TEST_F(ScanRangeWindowTest, TheScanProposesTheRangeOfTheDevicesDiscoveryFound)
{
    const Proposal fallback{"127.0.0.1", "127.0.0.254", "0"};
    window_ = open();
    const Proposal early = OpenScan();
    EXPECT_EQ(early.from, fallback.from);
    EXPECT_EQ(early.to, fallback.to);
    EXPECT_EQ(early.newDevices, fallback.newDevices);

    ASSERT_NO_FATAL_FAILURE(StartDevices());
    const Proposal answered = OpenScanOnceDevicesAnswered();
    EXPECT_EQ(answered.from, "127.0.11.12");
    EXPECT_EQ(answered.to, "127.0.11.71");
    CloseWindow();

    // A later run that finds the fallback kept, as an earlier one may have left it.
    shell::MainSettings settings;
    settings.scanFrom = fallback.from;
    settings.scanTo = fallback.to;
    storeSettings(settings);
    window_ = open();
    const Proposal restarted = OpenScanOnceDevicesAnswered();
    EXPECT_EQ(restarted.from, "127.0.11.12");
    EXPECT_EQ(restarted.to, "127.0.11.71");
}

} // namespace

} // namespace scan_range_window
