// The device list of discovered devices: its rows, the hand-over to the scan dialog, the address
// changes ("Auto IP" and a row's own) with the range's end refused, and firmware updates of the
// marked rows and of one device from its tile, against simulated devices.

#include "FirmwareWindowFixture.h"

#include "IOCP/IOCPPool.h"
#include "app/DeviceListC.h"
#include "app/DeviceListTools.h"
#include "app/FirmwareFiles.h"
#include "app/MainProgress.h"
#include "app/QtGuiExecutor.h"
#include "comm/DiscoveryProtocol.h"
#include "comm/JobQueue.h"
#include "models/ModelHandler.h"
#include "sim/BuiltinObjects.h"
#include "support/LogCapture.h"
#include "widgets/CProgressCtrl.h"

#include <QLabel>
#include <QTableWidget>

#include <array>
#include <filesystem>

namespace {

using app::DeviceListC;

// One address change as the tools' callback receives it. The defaulted comparison covers address,
// MAC and port together, so a test can compare a whole recorded list at once.
struct ChangeIp {
    std::vector<int> address;
    std::string mac;
    int port;
    bool operator==(const ChangeIp&) const = default;
};

// The device list on its own, over a discovery list of the test's whose rows are addresses of this
// process's loopback block.
class DeviceListFirmwareTest : public ::testing::Test {
protected:
    // Builds the list over three made-up discovery entries and one release written into a
    // temporary folder. The callbacks handed to the tools only record what they are given, so a
    // test reads the outcome from changes_, connected_ and locked_.
    DeviceListFirmwareTest()
    {
        // Row 0 gets the MAC 020000000001 and row 2 gets 020000000003, so a row can be told by its
        // MAC's last digit.
        for (int i = 0; i < 3; ++i)
            entries_.push_back({3002, "02000000000" + std::to_string(i + 1), Address(i), "NV-P44"});
        std::string error;
        const datatool::ShippedFiles files{folder_.path().toStdString(), "key", model::CipherKeys{}.AesKey()};
        EXPECT_TRUE(datatool::WriteFirmwareRelease(files, "NV-P44.cfg", "NV-P44", 2, 5, 2000, error)) << error;
        // The discovery list is handed over as a function that returns a copy of entries_. The
        // address change callback answers 0 for every call, so no test here sees a change fail.
        tools_ = std::make_unique<app::DeviceListTools>(app::DeviceListTools::Context{
            parent_, prompter_, gui_, pool_, jobs_, progress_, [this] { return entries_; },
            [this](const std::vector<int>& address, const std::string& mac, int port) {
                changes_.push_back({address, mac, port});
                return 0;
            },
            model::CipherKeys{}.AesKey(), kManufacturer, [] { return std::string("192.168.10.20"); },
            [] { return false; }, [this](bool on) { locked_ = on; }, [] { return nullptr; },
            [this](std::vector<std::string> addresses) { connected_ = addresses; },
            firmware::FirmwareTimings{}.Scaled(4)});
        tools_->ShowDeviceList();
    }
    // Left to themselves the members would go in reverse order, tools_ before jobs_. The body
    // turns that round: the job queue is shut down while the tools its jobs may work on still
    // exist, and the simulated devices stop last.
    ~DeviceListFirmwareTest() override
    {
        jobs_.Shutdown();
        tools_.reset();
        simulator_.Stop();
    }

    // Rows count from 0 but the block's last number from 1: row 2 has LoopbackAddress(35, 3).
    static std::string Address(int row) { return testsupport::LoopbackAddress(35, row + 1); }

    // Simulated devices behind the rows that take updates on the update port; only the tests
    // that update listen there.
    void StartUpdatableDevices()
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so callers wrap
        // the call in ASSERT_NO_FATAL_FAILURE.
        std::string error;
        for (int i = 0; i < int(entries_.size()); ++i) {
            // Devices are added in row order, which is why simulator_.Device(2) is the device
            // behind row 2.
            sim::SimDevice* device = simulator_.AddDevice(Address(i), firmware::kUpdatePort, 120, error);
            ASSERT_NE(device, nullptr) << error;
            sim::ProbeIdentity identity;
            // The same manufacturer number that the constructor gave the tools.
            identity.manufacturerId = kManufacturer;
            sim::PutProbeIdentity(device->Store(), identity);
        }
        simulator_.Start();
    }

    // Adds marks and takes none away: rows marked earlier stay marked until SelectAllCB(false) or
    // an explicit uncheck.
    void Mark(std::initializer_list<int> rows)
    {
        for (int row : rows)
            Window().Grid()->item(row, DeviceListC::ColSelect)->setCheckState(Qt::Checked);
    }
    DeviceListC& Window() { return tools_->Window(); }
    std::string Config() const { return folder_.path().toStdString() + "/Firmware/NV-P44.cfg"; }
    QString RowText(int row) { return Window().ProgressOf(row)->ShownText(); }

    static constexpr int kManufacturer = 2;
    // The order of these members matters: progress_ takes parent_, simulator_ takes objects_, and
    // the tools, built in the constructor's body, are given most of the others.
    QWidget parent_;
    app::Prompter prompter_{true};
    app::QtGuiExecutor gui_;
    iocp::IOCPPool pool_{2};
    comm::JobQueue jobs_;
    app::MainProgress progress_{&parent_};
    sim::BuiltinObjects objects_;
    sim::Simulator simulator_{objects_};
    QTemporaryDir folder_;
    std::vector<comm::PingListEntry> entries_;
    std::vector<ChangeIp> changes_;
    std::vector<std::string> connected_;
    // The last value the tools passed to their lock callback. The update tests wait for it to fall
    // back to false before they judge the result.
    std::atomic<bool> locked_{false};
    std::unique_ptr<app::DeviceListTools> tools_;
};

TEST_F(DeviceListFirmwareTest, RowsShowTheDiscoveryListAndMarkedRowsGoToTheScanDialog)
{
    QTableWidget& grid = *Window().Grid();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.item(1, DeviceListC::ColIndex)->text(), "2");
    EXPECT_EQ(grid.item(1, DeviceListC::ColState)->text(), "----");
    EXPECT_EQ(grid.item(1, DeviceListC::ColMac)->text(), "020000000002");
    EXPECT_EQ(qobject_cast<QLabel*>(grid.cellWidget(1, DeviceListC::ColIp))->text().toStdString(),
              testsupport::LoopbackAddress(35, 2));
    EXPECT_EQ(grid.item(1, DeviceListC::ColPort)->text(), "3002");
    EXPECT_EQ(Window().ProgressOf(1)->GetTotal(), 100);

    // No row is marked yet, so the hand-over must be refused with this message and leave the
    // window open.
    testing::internal::CaptureStderr();
    tools_->TryConnectCB();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Noting selected. Please select minimum one device"),
              std::string::npos);
    EXPECT_TRUE(Window().isVisible()) << "the list stays open";
    // Marking all and then unmarking the middle row leaves rows 0 and 2, whose addresses end in 1
    // and 3.
    Window().SelectAllCB(true);
    Window().Grid()->item(1, DeviceListC::ColSelect)->setCheckState(Qt::Unchecked);
    tools_->TryConnectCB();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !connected_.empty(); }, 2000));
    EXPECT_EQ(connected_, (std::vector<std::string>{testsupport::LoopbackAddress(35, 1), testsupport::LoopbackAddress(35, 3)}));
    EXPECT_EQ(Window().result(), 1);
}

TEST_F(DeviceListFirmwareTest, AutoIpCountsOnIntoTheThirdNumberButNotPastTheRange)
{
    Mark({0, 1, 2});
    struct Row {
        const char* entered;
        bool ok;
        std::vector<std::array<int, 4>> sent;
    };
    const Row rows[] = {
        {"192.168.10.254", true, {{192, 168, 10, 254}, {192, 168, 10, 255}, {192, 168, 11, 0}}},
        {"10.0.255.254", true, {}}, // the third address would be 10.0.256.0
        {"10.0.254.255", true, {{10, 0, 254, 255}, {10, 0, 255, 0}, {10, 0, 255, 1}}},
        {"300.1.1.1", true, {}},
        {"10.0.0", true, {}},
        {"192.168.10.1", false, {}}, // cancelled
    };
    for (const Row& row : rows) {
        changes_.clear();
        std::string preset;
        // The runner stands in for the user at the dialog: text comes in holding the preset,
        // leaves holding the entry, and the return value says whether it was confirmed.
        tools_->AddressDialog().SetRunner([&](std::string& text) {
            preset = text;
            text = row.entered;
            return row.ok;
        });
        tools_->AutoIpCB();
        // The preset is the same in each round, so an address entered before is not offered again.
        EXPECT_EQ(preset, "192.168.10.10");
        // Has to be an ASSERT, since the loop below indexes changes_ by the expected count.
        ASSERT_EQ(changes_.size(), row.sent.size()) << row.entered;
        for (size_t i = 0; i < row.sent.size(); ++i)
            EXPECT_EQ(changes_[i], (ChangeIp{{row.sent[i].begin(), row.sent[i].end()}, entries_[i].mac, 3002}));
    }
    // Each number is padded to three digits, so 11 becomes 011 and 0 becomes 000.
    EXPECT_EQ(comm::FormatChangeIpCommand({192, 168, 11, 0}, "020000000003"), "*CHANGEIP=192.168.011.000:020000000003");
    EXPECT_EQ(comm::FormatChangeIpCommand({192, 168, 11, 0}, "02:00\nRM -RF"), std::nullopt)
        << "a MAC text with control characters or blanks goes nowhere";

    // A row's own change starts with its address.
    changes_.clear();
    // A row's own change goes by the grid's selection, not by the check marks: all three rows are
    // still marked here, and only row 2 is changed.
    Window().Grid()->selectRow(2);
    std::string preset;
    tools_->AddressDialog().SetRunner([&](std::string& text) {
        preset = text;
        text = "10.1.2.3";
        return true;
    });
    tools_->ChangeIpCB();
    EXPECT_EQ(preset, testsupport::LoopbackAddress(35, 3));
    EXPECT_EQ(changes_, (std::vector<ChangeIp>{{{10, 1, 2, 3}, "020000000003", 3002}}));
}

TEST_F(DeviceListFirmwareTest, MarkedRowsTakeTheChosenReleaseAndEachRowShowsItsOutcome)
{
    ASSERT_NO_FATAL_FAILURE(StartUpdatableDevices());
    // Row 2's device reports the wrong Kennung, which must end its update before anything is
    // erased, without holding up row 0.
    simulator_.Device(2).Firmware().Faults().wrongKennung = true;
    int asked = 0;
    // Counts the questions: one choice of release serves all marked rows.
    tools_->Files().SetChooser([&] {
        ++asked;
        return Config();
    });
    Mark({0, 2});
    // Has to exist before the update starts, or the Kennung message would be missed.
    testsupport::LogCapture log(base::LogWarning);
    tools_->UpdateFirmwareCB();
    EXPECT_EQ(asked, 1);
    // A row's text is empty until its outcome is in, so the wait needs both marked rows filled and
    // the lock released.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !RowText(0).isEmpty() && !RowText(2).isEmpty() && !locked_; }, 30000));
    EXPECT_EQ(RowText(0), "OK");
    EXPECT_EQ(RowText(1), "") << "not marked";
    EXPECT_EQ(RowText(2), "ERROR");
    EXPECT_TRUE(log.Contains("FwUpdateBase::UpdateFirmware: Kennung Error. IP=" + testsupport::LoopbackAddress(35, 3)));
    EXPECT_EQ(simulator_.Device(0).Firmware().ImagesTaken(), 1);
    EXPECT_EQ(simulator_.Device(1).Firmware().Erases(), 0);
    EXPECT_EQ(simulator_.Device(2).Firmware().Erases(), 0);
    // QPixmap's save does not create folders, so the folder is made first.
    std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
    Window().grab().save(SONVARD_BINARY_DIR "/test-output/app/firmware-device-list.png");

    // No marked row: the release is still asked for, and nothing is written.
    Window().SelectAllCB(false);
    tools_->UpdateFirmwareCB();
    EXPECT_EQ(asked, 2);
    // The lock may not be taken yet when the call returns. The pause gives an update started by
    // mistake time to show itself before the lock and the erase count are read.
    QTest::qWait(200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !locked_; }, 5000));
    EXPECT_EQ(simulator_.Device(1).Firmware().Erases(), 0);

    // A release that cannot be loaded starts nothing either.
    tools_->Files().SetChooser([] { return std::string(); });
    // With a row marked, the empty file name is the one thing left that can stop the update.
    Mark({1});
    tools_->UpdateFirmwareCB();
    QTest::qWait(200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !locked_; }, 5000));
    EXPECT_EQ(simulator_.Device(1).Firmware().Erases(), 0);
}

// The tile's "Update Firmware" in the running program.
class SingleFirmwareUpdateTest : public FirmwareWindowTest {};

// The failing device is updated first, so that its error would show up in the good device's
// outcome if it were carried over.
TEST_F(SingleFirmwareUpdateTest, OneDeviceIsDisconnectedUpdatedAndItsOwnOutcomeShown)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 36));
    const int good = AddFound(0, kProduct, 5000);
    const int bad = AddFound(1, kProduct, 5001);
    // Only the end of the update is answered with an error: the device has been erased by then but
    // counts no image as taken.
    simulator_->Device(1).Firmware().Faults().end.Set(sim::AnswerFault::Error);
    app::DeviceListTools& list = window_->FirmwareDeviceList();
    list.Files().SetChooser([this] { return ConfigPath(); });

    // The outcome's box, shown once the update has ended.
    const auto update = [&](int devid, sim::SimDevice& device, int images) {
        // Counted before the update starts, so that a box from an earlier update cannot end the
        // wait.
        const qsizetype shown = prompter_.Shown().size();
        window_->UpdateSingleFirmwareCB(devid);
        EXPECT_FALSE(window_->Devices().FindDeviceHandler(devid)->IsConnected()) << "free for the update";
        const bool ended = QTest::qWaitFor(
            [&] { return !window_->IsMouseLocked() && prompter_.Shown().size() > shown; }, 30000);
        EXPECT_TRUE(ended);
        EXPECT_GT(device.Firmware().Erases(), 0);
        EXPECT_EQ(device.Firmware().ImagesTaken(), images);
        // Without a new box, back() could return an older outcome or read an empty list, so a
        // timeout yields an empty text instead.
        return ended ? prompter_.Shown().back() : QString();
    };
    // Taken before the update, so that the one link the update itself opens can be told from a
    // reconnect.
    const int badLinks = simulator_->Device(1).Connections();
    // The refused end leaves the device partly written: the box says how to take it up again.
    EXPECT_EQ(update(bad, simulator_->Device(1), 0),
              "Error on Update. The device stays disconnected: restart it, then choose Reconnect in its menu.");
    EXPECT_EQ(update(good, simulator_->Device(0), 1), "Update Done") << "the earlier failure is not this update's";
    // The updated device is taken up again; by then the partly written one has had no link but its
    // update's, and none will come until the user reconnects it.
    const auto& updated = dynamic_cast<const models::ModelHandler&>(*window_->Devices().FindDeviceHandler(good));
    EXPECT_TRUE(QTest::qWaitFor([&] { return updated.GetLife().state == device::LifeState::Online; }, 10000));
    const auto& partly = dynamic_cast<const models::ModelHandler&>(*window_->Devices().FindDeviceHandler(bad));
    EXPECT_FALSE(partly.IsConnected());
    EXPECT_EQ(partly.GetLife().state, device::LifeState::FlashFailed) << "its page says so";
    EXPECT_EQ(partly.RetriesLeft(), 0);
    EXPECT_FALSE(partly.IsReconnecting());
    EXPECT_EQ(simulator_->Device(1).Connections(), badLinks + 1);
}

} // namespace
