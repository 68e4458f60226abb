// Beam arrays in the running window against simulated devices of the three beam families: a
// device that comes (by "Add All" of the scan dialog too) is checked and steered once, each
// parameter of its array written at most once and only where the device held another value;
// when it comes back holding what the steering computes, nothing of its array is written again;
// looking at its page writes nothing.

#include "PageInput.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/BeamSteeringObj.h"
#include "guiobj/CFactory.h"
#include "netscan/NetscanConstants.h"
#include "shell/LiveRefresh.h"
#include "sim/ProbeIdentity.h"
#include "support/LoopbackBlock.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

struct BeamDevice {
    const char* family;
    int type;
    const char* product;
    uint16_t lastOutputSum; // (34, s) of the device's last output
    float pitch;            // metres between the column's elements
};

const BeamDevice kBeamDevices[] = {
    {"KELO3JUV", 106, "NV-J12", 17, 0.1f},
    {"Morra", 115, "WUX2448", 25, 0.1075f},
    {"VORQ", 125, "VORQ8.4", 25, 0.1075f},
};

// Every value the simulated device holds, by (id, sid).
std::map<std::pair<int, int>, std::vector<uint8_t>> HeldValues(sim::SimDevice& device)
{
    std::map<std::pair<int, int>, std::vector<uint8_t>> held;
    for (const sim::SimObject& object : device.Store().All())
        held[{object.id, object.sid}] = object.value;
    return held;
}

// The objects of a beam array: beam parameters (blocks 14 and 16), the array (15), the output
// delays (24) and gains (26) the steering writes, and the output sums (34).
bool IsArrayObject(int id) { return id == 14 || id == 15 || id == 16 || id == 24 || id == 26 || id == 34; }

// How often each object of the array was written to the simulated device since its record was
// last cleared.
std::map<std::pair<int, int>, int> ArrayWrites(const sim::SimDevice& device)
{
    std::map<std::pair<int, int>, int> writes = pageinput::WriteCounts(device);
    std::erase_if(writes, [](const auto& entry) { return !IsArrayObject(entry.first.first); });
    return writes;
}

int HeldInt(sim::SimDevice& device, uint16_t id, uint16_t sid)
{
    const auto held = device.Store().Read(id, sid);
    int value = 0;
    if (held && held->value.size() >= 4)
        std::memcpy(&value, held->value.data(), 4);
    return value;
}

class BeamArrayWindowTest : public SimWindowTest {
protected:
    device::CDeviceHandler& Handler(int devid) { return *window_->Devices().FindDeviceHandler(devid); }

    void RunDeviceListEntry(const char* entry)
    {
        QMenu pane;
        window_->DeviceListMenu(pane);
        QAction* action = pane.findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }

    bool Loaded(int devid)
    {
        const int both = device::StatusConnected | device::StatusOnline;
        return (Handler(devid).GetStatus() & both) == both;
    }
};

TEST_F(BeamArrayWindowTest, ABeamDeviceIsSteeredOnceWhenItComesAndNotAgainWhenItComesBack)
{
    std::vector<std::pair<std::string, int>> addresses;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        addresses.emplace_back("127.0.42." + std::to_string(k + 1), kBeamDevices[k].type);
    OpenWithDevices(addresses);
    std::vector<int> devids;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        devids.push_back(AddFound(int(k), kBeamDevices[k].product, 6000 + int(k)));

    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        const BeamDevice& beam = kBeamDevices[k];
        SCOPED_TRACE(beam.family);
        sim::SimDevice& device = simulator_->Device(int(k));
        // The output sums are the last of what a load writes; the marker after them flushes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return HeldInt(device, 34, beam.lastOutputSum) == 257; }, 5000));
        ASSERT_EQ(Handler(devids[k]).Wait(3000), 1);
        const auto writes = ArrayWrites(device);
        int steered = 0;
        for (const auto& [key, count] : writes) {
            EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ") written " << count << " times";
            steered += key.first == 26 ? 1 : 0;
        }
        EXPECT_GT(steered, 0) << "the gains the taper gives differ from the device's";
        device.ClearReceived();
    }

    // Away and back: the devices hold what the array's rules and the steering give.
    RunDeviceListEntry("Disconnect All");
    for (const int devid : devids)
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const int state = Handler(devid).GetConState();
            return state == comm::ComIdle || state == comm::ComLost;
        }, 5000));
    RunDeviceListEntry("Reconnect All");
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        SCOPED_TRACE(kBeamDevices[k].family);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(devids[k]); }, 10000));
        ASSERT_EQ(Handler(devids[k]).Wait(3000), 1);
        EXPECT_EQ(ArrayWrites(simulator_->Device(int(k))), (std::map<std::pair<int, int>, int>{}));
    }
}

// "Add All" of the scan dialog adds the beam devices it found. Each device is written only what
// the array's rules and the steering derive and it held otherwise, each value once; then looking
// at each device's page, every processing tab of it, writes nothing at all, and the coverage map
// shows the first section as long as the family's elements make it.
TEST_F(BeamArrayWindowTest, AddAllWritesOnlyWhatDiffersOnceAndLookingAtTheBeamPagesWritesNothing)
{
    std::vector<std::pair<std::string, int>> addresses;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        addresses.emplace_back(testsupport::LoopbackAddress(48, int(k) + 1), kBeamDevices[k].type);
    OpenWithDevices(addresses, netscan::kDevicePort);
    std::vector<std::map<std::pair<int, int>, std::vector<uint8_t>>> before;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        sim::ProbeIdentity identity; // what the scan asks of a device
        identity.serial = 7000 + int(k);
        identity.typeName = kBeamDevices[k].product;
        identity.userName = std::string(kBeamDevices[k].family) + " Column";
        identity.mac[5] = uint8_t(k + 1);
        sim::PutProbeIdentity(simulator_->Device(int(k)).Store(), identity);
        before.push_back(HeldValues(simulator_->Device(int(k))));
    }

    // The user scans the devices' range and presses "Add All".
    bool added = false;
    QTimer::singleShot(100, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit*>("IP")->setText(QString::fromStdString(addresses.front().first));
        dialog->findChild<QLineEdit*>("IPTO")->setText(QString::fromStdString(addresses.back().first));
        dialog->findChild<QPushButton*>("scan")->click();
        auto* addAll = dialog->findChild<QPushButton*>("addAllBt");
        if (QTest::qWaitFor([&] { return addAll->isEnabled(); }, 10000)) {
            addAll->click();
            added = true;
        }
        if (dialog->isVisible())
            dialog->reject();
    });
    window_->ScanNetworkCB();
    ASSERT_TRUE(added);
    shell::DeviceSystem& system = window_->Devices();
    ASSERT_TRUE(QTest::qWaitFor([&] { return system.GetDeviceIds().size() == std::size(kBeamDevices); }, 10000));
    std::map<std::string, int> devidOf; // by address
    for (const int devid : system.GetDeviceIds())
        devidOf[Handler(devid).GetConnection().IpToString()] = devid;

    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        const BeamDevice& beam = kBeamDevices[k];
        SCOPED_TRACE(beam.family);
        ASSERT_EQ(devidOf.count(addresses[k].first), 1u);
        const int devid = devidOf[addresses[k].first];
        ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(devid); }, 10000));
        sim::SimDevice& device = simulator_->Device(int(k));
        ASSERT_TRUE(QTest::qWaitFor([&] { return HeldInt(device, 34, beam.lastOutputSum) == 257; }, 5000));
        ASSERT_EQ(Handler(devid).Wait(3000), 1);
        const auto after = HeldValues(device);
        for (const auto& [key, count] : ArrayWrites(device)) {
            EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ") written " << count << " times";
            EXPECT_NE(before[k][key], after.at(key)) << "(" << key.first << "," << key.second
                                                    << ") written with the value the device held";
        }
    }
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        simulator_->Device(int(k)).ClearReceived();

    app::DeviceViews& views = window_->GetDeviceViews();
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        const BeamDevice& beam = kBeamDevices[k];
        SCOPED_TRACE(beam.family);
        const int devid = devidOf[addresses[k].first];
        views.ShowDeviceTab(devid); // as the user's choice of the device
        guiobj::CFactory* page = views.DevicePage(devid);
        ASSERT_NE(page, nullptr);
        std::vector<guiobj::CBeamStearingObj*> maps;
        ASSERT_TRUE(page->CollectObjects(maps));
        guiobj::CBeamStearingObj& map = *maps.front();
        pageinput::ShowTabOf(map);
        std::vector<guiobj::TabPages*> tabs;
        if (page->CollectObjects(tabs))
            for (int t = 0; t < tabs.front()->TabCount(); ++t) {
                tabs.front()->Bar().setCurrentIndex(t);
                QCoreApplication::processEvents();
            }
        ASSERT_GT(map.FirstCount(), 0);
        EXPECT_FLOAT_EQ(map.Field().beams[0].length, float(map.FirstCount()) * beam.pitch);
        pageinput::ShowTabOf(map);
        EXPECT_TRUE(page->grab().save(folder + QStringLiteral("/beam-page-%1.png").arg(beam.family)));
    }
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        EXPECT_EQ(pageinput::WriteCounts(simulator_->Device(int(k))), (std::map<std::pair<int, int>, int>{}))
            << kBeamDevices[k].family << ": looking writes nothing";
}

} // namespace
