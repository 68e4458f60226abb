// The range the scan dialog proposes in a program run under the loopback switch, with simulated
// devices that answer discovery on loopback in a network namespace of the test's own: opened
// before they answered, it proposes 127.0.0.1 - 127.0.0.254; opened again once the device list
// shows that they all answered, and in a later run that starts with that range kept, it proposes
// the range from the lowest to the highest of them. A range it proposed while only some had
// answered, and that the user neither changed nor scanned, is no choice of the user's: the next
// opening, and the next run, propose from what discovery knows then. A range the user typed, or
// scanned, is kept, in the run and after a restart.

#include "MainWindowFixture.h"
#include "WindowClicks.h"
#include "ModalSteps.h"
#include "app/DeviceListC.h"
#include "app/DeviceListTools.h"
#include "comm/DiscoveryProtocol.h"
#include "comm/TestNetwork.h"
#include "discovery/DiscoveryResponder.h"
#include "platform/Ipv4Address.h"
#include "shell/MainSettings.h"
#include "tools/ScanDialog2C.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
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

    // Three devices answer discovery, none of them in the system; those marked silent do not yet.
    void StartDevices(std::vector<bool> silent = {false, false, false})
    {
        const comm::DiscoveryPorts ports = comm::DiscoveryPortsFor(kManufacturer);
        responder_ = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
        const char* const macs[] = {"02B4E9000C14", "02B4E9000C12", "02B4E9000C71"};
        const char* const addresses[] = {"127.0.11.14", "127.0.11.12", "127.0.11.71"};
        for (int i = 0; i < 3; ++i) {
            const size_t device = responder_->AddDevice(
                {"NV-P24SX", macs[i], platform::ParseIpv4(addresses[i]).value_or(0), std::nullopt, std::nullopt});
            responder_->SetSilent(device, silent[size_t(i)]);
        }
        ASSERT_TRUE(responder_->Start());
    }

    // What the user does in the open dialog before closing it.
    using InDialog = std::function<void(tools::ScanDialog2C&)>;

    // The main window's scan command as the user runs it: what the dialog shows, read once it is
    // up, then what the user does in it, then its Close button.
    Proposal OpenScan(const InDialog& act = {})
    {
        Proposal shown;
        bool acted = false;
        ModalSteps steps({[&shown] {
                              auto* dialog = qobject_cast<tools::ScanDialog2C*>(QApplication::activeModalWidget());
                              if (!dialog || !dialog->isVisible())
                                  return false;
                              shown.from = dialog->findChild<QLineEdit*>("IP")->text().toStdString();
                              shown.to = dialog->findChild<QLineEdit*>("IPTO")->text().toStdString();
                              shown.newDevices = dialog->findChild<QLabel*>("newupdevice")->text().toStdString();
                              return true;
                          },
                          [&] {
                              auto* dialog = qobject_cast<tools::ScanDialog2C*>(QApplication::activeModalWidget());
                              if (!dialog)
                                  return false;
                              if (act)
                                  act(*dialog);
                              acted = true;
                              ClickOnMiddle(*dialog->findChild<QPushButton*>("close"));
                              return true;
                          }});
        window_->ScanNetworkCB();
        EXPECT_TRUE(steps.AllRan() && acted) << "the scan dialog did not open";
        return shown;
    }

    // The user types a range into the dialog's fields.
    static void TypeRange(tools::ScanDialog2C& dialog, const std::string& from, const std::string& to)
    {
        TypeInto(*dialog.findChild<QLineEdit*>("IP"), from);
        TypeInto(*dialog.findChild<QLineEdit*>("IPTO"), to);
    }

    // The user scans the range the fields show, and waits for the scan to end.
    static void ScanTheRange(tools::ScanDialog2C& dialog)
    {
        auto* progress = dialog.findChild<QProgressBar*>("progress");
        ClickOnMiddle(*dialog.findChild<QPushButton*>("scan"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return progress->maximum() > 0 && progress->value() == progress->maximum(); },
                                    kDiscoveryBoundMs))
            << "the scan did not end";
        // The dialog takes the mouse again once its scan has ended.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog.testAttribute(Qt::WA_TransparentForMouseEvents); }));
    }

    // The user watches the device list, refreshing it, until discovery has found `count` devices,
    // then closes it.
    void WaitUntilTheDeviceListShowsTheDevices(int count = 3)
    {
        app::DeviceListTools& tools = window_->FirmwareDeviceList();
        tools.ShowDeviceList();
        app::DeviceListC& list = tools.Window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        QPushButton& refresh = *list.findChild<QPushButton*>("refresh");
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                ClickOnMiddle(refresh);
                return list.Grid()->rowCount() == count;
            },
            kDiscoveryBoundMs))
            << "the device list shows " << list.Grid()->rowCount() << " devices";
        ClickOnMiddle(*list.findChild<QPushButton*>("ok"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !list.isVisible(); }));
    }

    Proposal OpenScanOnceDevicesAnswered(int count = 3, const InDialog& act = {})
    {
        WaitUntilTheDeviceListShowsTheDevices(count);
        const Proposal shown = OpenScan(act);
        EXPECT_EQ(shown.newDevices, std::to_string(count));
        return shown;
    }

    // The settings as the window writes them for the next run.
    shell::MainSettings Kept() { return storedSettings(*window_); }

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

// Opened while two of the three devices had answered, the dialog proposes their range; closed
// without a scan, that proposal is no choice of the user's: opened again once the third has
// answered, and in the next run, it proposes the range of all three, and the settings keep no
// range of it.
TEST_F(ScanRangeWindowTest, ARangeProposedAndNotUsedIsNotKept)
{
    window_ = open();
    const shell::MainSettings before = Kept();
    ASSERT_NO_FATAL_FAILURE(StartDevices({false, false, true}));
    const Proposal early = OpenScanOnceDevicesAnswered(2);
    EXPECT_EQ(early.from, "127.0.11.12");
    EXPECT_EQ(early.to, "127.0.11.14");
    EXPECT_EQ(Kept().scanFrom, before.scanFrom);
    EXPECT_EQ(Kept().scanTo, before.scanTo);

    responder_->SetSilent(2, false);
    const Proposal answered = OpenScanOnceDevicesAnswered(3);
    EXPECT_EQ(answered.from, "127.0.11.12");
    EXPECT_EQ(answered.to, "127.0.11.71");
    CloseWindow();

    window_ = open();
    const Proposal restarted = OpenScanOnceDevicesAnswered(3);
    EXPECT_EQ(restarted.from, "127.0.11.12");
    EXPECT_EQ(restarted.to, "127.0.11.71");
}

// What the user typed, or scanned as it was proposed, is the user's choice: the next opening and
// the next run propose it, whatever discovery found since.
TEST_F(ScanRangeWindowTest, ARangeTypedOrScannedIsKept)
{
    struct Case {
        const char* what;
        InDialog act;
        Proposal kept;
    };
    const Case cases[] = {
        {"typed", [](tools::ScanDialog2C& dialog) { TypeRange(dialog, "127.0.11.13", "127.0.11.40"); },
         {"127.0.11.13", "127.0.11.40", "3"}},
        {"scanned as proposed", [](tools::ScanDialog2C& dialog) { ScanTheRange(dialog); },
         {"127.0.11.12", "127.0.11.14", "3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        window_ = open();
        ASSERT_NO_FATAL_FAILURE(StartDevices({false, false, true}));
        OpenScanOnceDevicesAnswered(2, c.act);
        EXPECT_EQ(Kept().scanFrom, c.kept.from);
        EXPECT_EQ(Kept().scanTo, c.kept.to);

        responder_->SetSilent(2, false);
        const Proposal again = OpenScanOnceDevicesAnswered(3);
        EXPECT_EQ(again.from, c.kept.from);
        EXPECT_EQ(again.to, c.kept.to);
        CloseWindow();
        window_ = open();
        const Proposal restarted = OpenScanOnceDevicesAnswered(3);
        EXPECT_EQ(restarted.from, c.kept.from);
        EXPECT_EQ(restarted.to, c.kept.to);
        CloseWindow();
        responder_->Stop();
        responder_.reset();
        storeSettings(shell::MainSettings{});
    }
}

} // namespace

} // namespace scan_range_window
