// Beam arrays in the running window against simulated devices of the three beam families: a
// device that comes (by "Add All" of the scan dialog too) is checked and steered once, each
// parameter of its array written at most once and only where the device held another value;
// when it comes back holding what the steering computes, nothing of its array is written again;
// looking at its page writes nothing. A device that reports its column moved or split anew gets
// the placement of its sections written, in its beam block, only where it differs and once.
// "Reload" on the tile of a device whose column was changed from a second link writes what the
// array derives once, and the device then holds what its page shows.

#include "PageInput.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "device/ui/DeviceCtrl.h"
#include "guiobj/BeamSteeringObj.h"
#include "guiobj/CFactory.h"
#include "guiobj/DropListObj.h"
#include "guiobj/MyEditDoubleSpin.h"
#include "netscan/NetscanConstants.h"
#include "shell/LiveRefresh.h"
#include "sim/ProbeIdentity.h"
#include "support/LoopbackBlock.h"
#include "support/SecondLink.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>

namespace {

struct BeamDevice {
    const char* family;
    int type;
    const char* product;
    uint16_t lastOutputSum; // (34, s) of the device's last output
    float pitch;            // metres between the column's elements
    uint16_t beamBlock;     // the id of the beam parameters, which the page's coverage map shows
    int elements;           // of the column
};

const BeamDevice kBeamDevices[] = {
    {"KELO3JUV", 106, "NV-J12", 17, 0.1f, 14, 12},
    {"Morra", 115, "WUX2448", 25, 0.1075f, 16, 48},
    {"VORQ", 125, "VORQ8.4", 25, 0.1075f, 14, 8},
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

template <typename T = int>
T HeldValue(sim::SimDevice& device, uint16_t id, uint16_t sid)
{
    const auto held = device.Store().Read(id, sid);
    T value{};
    if (held && held->value.size() >= sizeof(T))
        std::memcpy(&value, held->value.data(), sizeof(T));
    return value;
}

int HeldInt(sim::SimDevice& device, uint16_t id, uint16_t sid) { return HeldValue<int>(device, id, sid); }
float HeldFloat(sim::SimDevice& device, uint16_t id, uint16_t sid) { return HeldValue<float>(device, id, sid); }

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

    // The three beam devices on 127.0.net.1 to .3, found with serials from firstSerial; their keys.
    std::vector<int> AddBeamDevices(int net, int firstSerial)
    {
        std::vector<std::pair<std::string, int>> addresses;
        for (size_t k = 0; k < std::size(kBeamDevices); ++k)
            addresses.emplace_back("127.0." + std::to_string(net) + "." + std::to_string(k + 1), kBeamDevices[k].type);
        OpenWithDevices(addresses);
        std::vector<int> devids;
        for (size_t k = 0; k < std::size(kBeamDevices); ++k)
            devids.push_back(AddFound(int(k), kBeamDevices[k].product, firstSerial + int(k)));
        return devids;
    }

    // Until beam device k has received what its load writes: the output sums are the last of it,
    // the marker after them flushes.
    void AwaitLoadWrites(size_t k, int devid)
    {
        sim::SimDevice& device = simulator_->Device(int(k));
        ASSERT_TRUE(QTest::qWaitFor([&] { return HeldInt(device, 34, kBeamDevices[k].lastOutputSum) == 257; }, 5000));
        ASSERT_EQ(Handler(devid).Wait(3000), 1);
    }

    // Until the device has taken what the end of its load wrote: the second wait's marker goes out
    // after the writes of the first one's.
    void AwaitLoadEnd(int devid)
    {
        ASSERT_EQ(Handler(devid).Wait(3000), 1);
        ASSERT_EQ(Handler(devid).Wait(3000), 1);
    }

    // The devices away and back: each loads what it holds again.
    void Reconnect(const std::vector<int>& devids)
    {
        RunDeviceListEntry("Disconnect All");
        for (const int devid : devids)
            ASSERT_TRUE(QTest::qWaitFor([&] {
                const int state = Handler(devid).GetConState();
                return state == comm::ComIdle || state == comm::ComLost;
            }, 5000));
        RunDeviceListEntry("Reconnect All");
        for (const int devid : devids) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(devid); }, 10000));
            ASSERT_EQ(Handler(devid).Wait(3000), 1);
        }
    }
};

TEST_F(BeamArrayWindowTest, ABeamDeviceIsSteeredOnceWhenItComesAndNotAgainWhenItComesBack)
{
    const std::vector<int> devids = AddBeamDevices(42, 6000);
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        SCOPED_TRACE(kBeamDevices[k].family);
        sim::SimDevice& device = simulator_->Device(int(k));
        AwaitLoadWrites(k, devids[k]);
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
    Reconnect(devids);
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        EXPECT_EQ(ArrayWrites(simulator_->Device(int(k))), (std::map<std::pair<int, int>, int>{}))
            << kBeamDevices[k].family;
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
        SCOPED_TRACE(kBeamDevices[k].family);
        ASSERT_EQ(devidOf.count(addresses[k].first), 1u);
        const int devid = devidOf[addresses[k].first];
        ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(devid); }, 10000));
        sim::SimDevice& device = simulator_->Device(int(k));
        AwaitLoadWrites(k, devid);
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

// Each beam device with its page open (the coverage map built): while it was away, its column was
// moved, turned and split into two sections, and it reports that when it comes back. The
// placement of both sections follows in its own beam block: only the values that differ from what
// it holds, each once, nothing of the column itself. Coming back once more, consistent, it is
// written nothing there.
TEST_F(BeamArrayWindowTest, ADeviceReportingItsColumnMovedGetsItsSectionsPlacedOnceAndThenNothing)
{
    const std::vector<int> devids = AddBeamDevices(43, 6100);
    app::DeviceViews& views = window_->GetDeviceViews();
    std::vector<guiobj::CBeamStearingObj*> maps;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        SCOPED_TRACE(kBeamDevices[k].family);
        AwaitLoadWrites(k, devids[k]);
        views.ShowDeviceTab(devids[k]); // the user looks at the device's page
        guiobj::CFactory* page = views.DevicePage(devids[k]);
        ASSERT_NE(page, nullptr);
        std::vector<guiobj::CBeamStearingObj*> found;
        ASSERT_TRUE(page->CollectObjects(found));
        maps.push_back(found.front());
    }
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);

    // Moved up to 4 m, turned by 5 degrees, and split: the last 4 elements form the second
    // section; counts and lengths as the device's rules give them, the sections' places not.
    constexpr int kBottomMm = 4000;
    constexpr float kAngle = 5.0f;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        const BeamDevice& beam = kBeamDevices[k];
        sim::ObjectStore& store = simulator_->Device(int(k)).Store();
        const int first = beam.elements - 4;
        store.Put(sim::SimObject::Ints(15, 12, {kBottomMm}));
        store.Put(sim::SimObject::Floats(15, 14, {kAngle}));
        store.Put(sim::SimObject::Ints(beam.beamBlock, 16, {first}));
        store.Put(sim::SimObject::Floats(beam.beamBlock, 17, {float(first) * beam.pitch}));
        store.Put(sim::SimObject::Ints(beam.beamBlock, 26, {4}));
        store.Put(sim::SimObject::Floats(beam.beamBlock, 27, {4.0f * beam.pitch}));
        simulator_->Device(int(k)).ClearReceived();
    }
    Reconnect(devids);

    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        const BeamDevice& beam = kBeamDevices[k];
        SCOPED_TRACE(beam.family);
        sim::SimDevice& device = simulator_->Device(int(k));
        const uint16_t b = beam.beamBlock;
        const float bottom = float(kBottomMm) * 0.001f;
        const float firstLength = float(beam.elements - 4) * beam.pitch;
        ASSERT_TRUE(QTest::qWaitFor([&] { return HeldFloat(device, b, 21) == bottom + firstLength; }, 5000));
        ASSERT_EQ(Handler(devids[k]).Wait(3000), 1);
        EXPECT_FLOAT_EQ(HeldFloat(device, b, 11), bottom + 0.5f * firstLength) << "the first section's middle";
        EXPECT_FLOAT_EQ(HeldFloat(device, b, 15), kAngle);
        EXPECT_FLOAT_EQ(HeldFloat(device, b, 25), kAngle);
        std::map<std::pair<int, int>, int> placed;
        for (const auto& [key, count] : ArrayWrites(device))
            if (key.first == 14 || key.first == 15 || key.first == 16)
                placed[key] = count;
        // x stays 0, as the device holds it.
        const std::map<std::pair<int, int>, int> expected{{{b, 11}, 1}, {{b, 15}, 1}, {{b, 21}, 1}, {{b, 25}, 1}};
        EXPECT_EQ(placed, expected);
        // The map shows the split and the places once the refresh tick has announced them.
        EXPECT_TRUE(QTest::qWaitFor([&] { return maps[k]->SecondCount() == 4; }, 10 * shell::LiveRefresh::kPeriodMs));
        EXPECT_FLOAT_EQ(maps[k]->Field().beams[1].posy, bottom + firstLength);
        device.ClearReceived();
    }

    // Consistent now: coming back writes nothing of the column or its sections.
    Reconnect(devids);
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        std::map<std::pair<int, int>, int> placed;
        for (const auto& [key, count] : ArrayWrites(simulator_->Device(int(k))))
            if (key.first == 14 || key.first == 15 || key.first == 16)
                placed[key] = count;
        EXPECT_EQ(placed, (std::map<std::pair<int, int>, int>{})) << kBeamDevices[k].family;
    }
}

// The user picks entry key of a drop list of the page, in the list it opens.
void Choose(guiobj::CDropListObj& list, int key)
{
    pageinput::ShowTabOf(list);
    list.showPopup();
    QAbstractItemView& shown = *list.view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isVisible(); }, 2000));
    const int row = list.findData(key);
    ASSERT_GE(row, 0) << key;
    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, shown.visualRect(shown.model()->index(row, 0)).center());
}

// A beam device's column changed from a second link (another controller, the front panel):
// "Reload" on its tile takes the device's values in and keeps the counts it holds within the
// array's rules, writing what they derive once; the device's page (the NV-J12's open, the
// VORQ8.4's never opened) then shows what the device holds, its element lists too, and a further
// Reload writes nothing, as a Reload of a consistent device does not. A second beam of no
// elements the user chose on the page stays so over a Reload, which writes nothing: the second
// beam's length stays as the device holds it.
TEST_F(BeamArrayWindowTest, AReloadKeepsTheColumnTheDeviceHoldsAndThePageShowsIt)
{
    const std::vector<int> devids = AddBeamDevices(44, 6200);
    constexpr size_t kNvJ12 = 0, kVorq = 2;
    for (const size_t k : {kNvJ12, kVorq})
        AwaitLoadWrites(k, devids[k]);
    app::DeviceViews& views = window_->GetDeviceViews();
    views.ShowDeviceTab(devids[kNvJ12]); // the user looks at the NV-J12's page
    guiobj::CFactory* page = views.DevicePage(devids[kNvJ12]);
    ASSERT_NE(page, nullptr);
    std::vector<guiobj::CBeamStearingObj*> maps;
    ASSERT_TRUE(page->CollectObjects(maps));
    guiobj::CBeamStearingObj& map = *maps.front();
    pageinput::ShowTabOf(map);
    // The page's length fields and element lists of both beams.
    std::map<int, guiobj::MyEditDouble*> lengths;
    std::map<int, guiobj::CDropListObj*> elements;
    std::vector<guiobj::CBase*> objects;
    ASSERT_TRUE(page->CollectObjects(objects));
    for (guiobj::CBase* object : objects) {
        if (object->init.id != 14)
            continue;
        if (auto* field = dynamic_cast<guiobj::MyEditDouble*>(&object->GetWidget()))
            lengths[object->init.sid] = field;
        if (auto* list = dynamic_cast<guiobj::CDropListObj*>(object))
            elements[object->init.sid] = list;
    }
    ASSERT_EQ(lengths.count(17) + lengths.count(27), 2u);
    ASSERT_EQ(elements.count(16) + elements.count(26), 2u);
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);

    const auto reload = [&](size_t k) {
        simulator_->Device(int(k)).ClearReceived();
        ChooseOnTile(devids[k], "Reload");
        AwaitLoadEnd(devids[k]);
    };
    const std::map<std::pair<int, int>, int> loadCommandOnly{{{1, 100}, 1}};
    for (const size_t k : {kNvJ12, kVorq}) {
        reload(k);
        EXPECT_EQ(pageinput::WriteCounts(simulator_->Device(int(k))), loadCommandOnly)
            << kBeamDevices[k].family << ": a consistent device";
    }

    // The NV-J12's page shows the device's column: the map, the lengths and the element lists.
    const auto pageShows = [&](int first, int second, double secondLength) {
        return map.FirstCount() == first && map.SecondCount() == second
               && std::abs(lengths[17]->GetNumber() - first * 0.1) < 0.005
               && std::abs(lengths[27]->GetNumber() - secondLength) < 0.005 && elements[16]->GetValue() == first
               && elements[26]->GetValue() == second;
    };
    struct Change {
        const char* what;
        size_t k;
        int total, first, second;  // set from the second link, with the lengths these counts make
        int keptFirst, keptSecond; // held after the Reload
    };
    const Change changes[] = {
        {"two beams leaving 4 elements unused", kNvJ12, 16, 4, 8, 4, 8},
        {"counts between the list's choices", kNvJ12, 12, 6, 6, 6, 6},
        {"one beam shorter than the column", kNvJ12, 12, 8, 0, 8, 0},
        {"one beam shorter than the column", kVorq, 8, 4, 0, 4, 0},
        {"a first beam leaving fewer than 4", kVorq, 8, 6, 0, 8, 0},
    };
    for (const Change& change : changes) {
        const BeamDevice& beam = kBeamDevices[change.k];
        SCOPED_TRACE(std::string(beam.family) + ": " + change.what);
        sim::SimDevice& device = simulator_->Device(int(change.k));
        const uint16_t b = beam.beamBlock;
        testsupport::SecondLink other(device.Address(), device.Port());
        ASSERT_TRUE(other.IsConnected());
        other.WriteInt(15, 21, change.total);
        other.WriteInt(b, 16, change.first);
        other.WriteInt(b, 26, change.second);
        other.WriteFloat(b, 17, float(change.first) * beam.pitch);
        other.WriteFloat(b, 27, float(change.second) * beam.pitch);
        ASSERT_TRUE(other.Send());

        reload(change.k);
        EXPECT_EQ(HeldInt(device, 15, 21), change.total);
        EXPECT_EQ(HeldInt(device, b, 16), change.keptFirst);
        EXPECT_EQ(HeldInt(device, b, 26), change.keptSecond);
        EXPECT_FLOAT_EQ(HeldFloat(device, b, 17), float(change.keptFirst) * beam.pitch);
        EXPECT_FLOAT_EQ(HeldFloat(device, b, 27), float(change.second) * beam.pitch) << "as the second link set it";
        if (change.k == kNvJ12) {
            // The page shows what the device holds once the refresh tick has announced it.
            EXPECT_TRUE(QTest::qWaitFor(
                [&] { return pageShows(change.keptFirst, change.keptSecond, change.second * 0.1); },
                10 * shell::LiveRefresh::kPeriodMs))
                << "map " << map.FirstCount() << "+" << map.SecondCount() << ", lengths "
                << lengths[17]->GetNumber() << " and " << lengths[27]->GetNumber() << ", lists "
                << elements[16]->currentText().toStdString() << " and " << elements[26]->currentText().toStdString();
            EXPECT_FLOAT_EQ(map.Field().beams[0].length, float(change.keptFirst) * beam.pitch);
            const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
            QDir().mkpath(folder);
            const QString name = QString(change.what).replace(' ', '-').replace('\'', "");
            EXPECT_TRUE(page->grab().save(folder + QStringLiteral("/beam-page-reloaded-%1.png").arg(name)));
        }
        // What the Reload wrote, and the page shown meanwhile: each value once.
        for (const auto& [key, count] : pageinput::WriteCounts(device))
            EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ") written " << count << " times";

        reload(change.k);
        EXPECT_EQ(pageinput::WriteCounts(device), loadCommandOnly) << "the Reload after";
    }

    // The user turns the NV-J12's second beam of 8 elements (0.8 m) off on its page: a Reload keeps
    // it off and writes nothing; the second beam's length stays 0.8 m, as the choice left it.
    sim::SimDevice& nvj12 = simulator_->Device(int(kNvJ12));
    testsupport::SecondLink other(nvj12.Address(), nvj12.Port());
    ASSERT_TRUE(other.IsConnected());
    other.WriteInt(14, 16, 4);
    other.WriteInt(14, 26, 8);
    other.WriteFloat(14, 17, 0.4f);
    other.WriteFloat(14, 27, 0.8f);
    ASSERT_TRUE(other.Send());
    reload(kNvJ12);
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageShows(4, 8, 0.8); }, 10 * shell::LiveRefresh::kPeriodMs));
    Choose(*elements[26], 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldInt(nvj12, 14, 26) == 0; }, 3000));
    reload(kNvJ12);
    EXPECT_EQ(HeldInt(nvj12, 14, 16), 4);
    EXPECT_EQ(HeldInt(nvj12, 14, 26), 0);
    EXPECT_FLOAT_EQ(HeldFloat(nvj12, 14, 27), 0.8f);
    EXPECT_EQ(pageinput::WriteCounts(nvj12), loadCommandOnly);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pageShows(4, 0, 0.8); }, 10 * shell::LiveRefresh::kPeriodMs));
}

// The NV-J12's page with its length fields and element lists, shown as the user's choice of it.
struct BeamPage {
    guiobj::CFactory* page = nullptr;
    guiobj::CBeamStearingObj* map = nullptr;
    std::map<int, guiobj::CDropListObj*> elements; // by sub-id: 16 beam 1, 26 beam 2
};

BeamPage ShowBeamPage(app::DeviceViews& views, int devid)
{
    BeamPage shown;
    views.ShowDeviceTab(devid);
    shown.page = views.DevicePage(devid);
    if (!shown.page)
        return shown;
    std::vector<guiobj::CBeamStearingObj*> maps;
    if (shown.page->CollectObjects(maps))
        shown.map = maps.front();
    std::vector<guiobj::CBase*> objects;
    if (shown.page->CollectObjects(objects))
        for (guiobj::CBase* object : objects)
            if (auto* list = dynamic_cast<guiobj::CDropListObj*>(object); list && object->init.id == 14)
                shown.elements[object->init.sid] = list;
    if (shown.map)
        pageinput::ShowTabOf(*shown.map);
    return shown;
}

// Another controller sets the NV-J12's column: its element total, the counts of both beams and
// their lengths.
void SetColumnFromSecondLink(sim::SimDevice& device, int total, std::pair<int, int> counts,
                             std::pair<float, float> lengths)
{
    testsupport::SecondLink other(device.Address(), device.Port());
    ASSERT_TRUE(other.IsConnected());
    other.WriteInt(15, 21, total);
    other.WriteInt(14, 16, counts.first);
    other.WriteInt(14, 26, counts.second);
    other.WriteFloat(14, 17, lengths.first);
    other.WriteFloat(14, 27, lengths.second);
    ASSERT_TRUE(other.Send());
}

// The NV-J12's column is set from a second link (another controller) to 60 elements, more than
// its 56 outputs, with beams of 4 and 8: "Reload" derives nothing from it. The page the user then
// opens shows no sections of that column and writes nothing, and the user's choice of a first
// beam of 8 elements writes that choice alone: no second beam, no lengths, no placement.
TEST_F(BeamArrayWindowTest, ThePageOfAColumnTheDeviceCannotHoldShowsNoSectionsAndDerivesNothing)
{
    const std::vector<int> devids = AddBeamDevices(52, 6400);
    constexpr size_t kNvJ12 = 0;
    const int devid = devids[kNvJ12];
    AwaitLoadWrites(kNvJ12, devid);
    sim::SimDevice& device = simulator_->Device(int(kNvJ12));
    ASSERT_NO_FATAL_FAILURE(SetColumnFromSecondLink(device, 60, {4, 8}, {0.4f, 0.8f}));
    device.ClearReceived();
    ChooseOnTile(devid, "Reload");
    AwaitLoadEnd(devid);
    const std::map<std::pair<int, int>, int> loadCommandOnly{{{1, 100}, 1}};
    EXPECT_EQ(pageinput::WriteCounts(device), loadCommandOnly);

    const BeamPage shown = ShowBeamPage(window_->GetDeviceViews(), devid);
    ASSERT_NE(shown.map, nullptr);
    ASSERT_EQ(shown.elements.count(16), 1u);
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
    EXPECT_EQ(shown.map->Total(), 60) << "the page has the device's total";
    EXPECT_EQ(shown.map->FirstCount(), 0);
    EXPECT_EQ(shown.map->SecondCount(), 0);
    EXPECT_FALSE(shown.map->Field().beams[0].enabled) << "no section drawn";
    EXPECT_FALSE(shown.map->Field().beams[1].enabled);
    EXPECT_EQ(pageinput::WriteCounts(device), loadCommandOnly) << "looking writes nothing";

    device.ClearReceived();
    Choose(*shown.elements.at(16), 8);
    ASSERT_TRUE(QTest::qWaitFor([&] { return HeldInt(device, 14, 16) == 8; }, 3000));
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
    ASSERT_EQ(Handler(devid).Wait(3000), 1);
    EXPECT_EQ(pageinput::WriteCounts(device), (std::map<std::pair<int, int>, int>{{{14, 16}, 1}}));
    EXPECT_EQ(HeldInt(device, 14, 26), 8) << "as the second link set it";
    EXPECT_EQ(shown.map->FirstCount(), 0);
    EXPECT_EQ(shown.map->SecondCount(), 0);
}

// The NV-J12's column is set from a second link to 10 elements in beams of 4 and 6. The user
// chooses a first beam of 8 elements on its page, which would leave 2: the first beam takes the
// whole column, as the device's handler keeps it. The page shows one section of 10 elements and
// the device holds it: a first beam of 10 elements 1.0 m long and no second beam. A Reload then
// finds the column consistent and writes nothing but its load command.
TEST_F(BeamArrayWindowTest, AFirstBeamLeavingFewerThanFourElementsTakesTheColumnOnThePageAndTheDevice)
{
    const std::vector<int> devids = AddBeamDevices(53, 6500);
    constexpr size_t kNvJ12 = 0;
    const int devid = devids[kNvJ12];
    AwaitLoadWrites(kNvJ12, devid);
    sim::SimDevice& device = simulator_->Device(int(kNvJ12));
    ASSERT_NO_FATAL_FAILURE(SetColumnFromSecondLink(device, 10, {4, 6}, {0.4f, 0.6f}));
    const auto reload = [&] {
        device.ClearReceived();
        ChooseOnTile(devid, "Reload");
        AwaitLoadEnd(devid);
    };
    reload();

    const BeamPage shown = ShowBeamPage(window_->GetDeviceViews(), devid);
    ASSERT_NE(shown.map, nullptr);
    ASSERT_EQ(shown.elements.count(16), 1u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.map->FirstCount() == 4 && shown.map->SecondCount() == 6; },
                                10 * shell::LiveRefresh::kPeriodMs));

    Choose(*shown.elements.at(16), 8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return HeldInt(device, 14, 16) == 10; }, 3000))
        << "the device holds a first beam of " << HeldInt(device, 14, 16);
    ASSERT_EQ(Handler(devid).Wait(3000), 1);
    EXPECT_EQ(shown.map->FirstCount(), 10);
    EXPECT_EQ(shown.map->SecondCount(), 0);
    EXPECT_FLOAT_EQ(shown.map->Field().beams[0].length, 1.0f);
    EXPECT_FLOAT_EQ(HeldFloat(device, 14, 17), 1.0f);
    EXPECT_EQ(HeldInt(device, 14, 26), 0);
    EXPECT_FLOAT_EQ(HeldFloat(device, 14, 27), 0.0f);

    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
    reload();
    EXPECT_EQ(pageinput::WriteCounts(device), (std::map<std::pair<int, int>, int>{{{1, 100}, 1}}))
        << "the Reload after";
    EXPECT_EQ(HeldInt(device, 14, 16), 10);
}

} // namespace
