// The device pages of the model families in the running window, against simulated devices that
// play their programme: the meters follow the devices' levels within the live-data refresh, and
// every family's page, live, is left as a picture under the build tree.

#include "ModeAnswers.h"
#include "PageInput.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/AnalogMeterKind.h"
#include "guiobj/BeamSteeringObj.h"
#include "guiobj/CFactory.h"
#include "guiobj/Delay2Obj.h"
#include "guiobj/DropListObj.h"
#include "guiobj/EditHexObj.h"
#include "guiobj/FIRDiagramObj.h"
#include "guiobj/FirViewerObj.h"
#include "guiobj/ImageObj.h"
#include "guiobj/MeterKinds.h"
#include "guiobj/MonoBitmapObj.h"
#include "guiobj/MultiStateKinds.h"
#include "guiobj/TabKind.h"
#include "guiobj/TableKinds.h"
#include "guiobj/TimePlotKinds.h"
#include "model/CDispatchBase.h"
#include "model/ObjectT.h"
#include "shell/LiveRefresh.h"
#include "shell/LoginState.h"
#include "shell/UserModes.h"
#include "sim/DeviceModel.h"
#include "sim/LiveStatus.h"
#include "widgets/ColumnList.h"

#include <QDir>
#include <QLineEdit>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>

namespace {

struct FamilyDevice {
    const char* family;
    int type;
    const char* product;
};

const FamilyDevice kFamilyDevices[] = {
    {"Kelo12", 110, "NV-P12"},   {"Kelo44", 120, "NV-P44"},  {"Kelo24", 114, "NV-P24L"},  {"Kelo2S", 104, "NV-P24S"},
    {"KELO3JUV", 106, "NV-J12"}, {"KELO3", 107, "NV-K3-4S"}, {"KELO88", 124, "NV-K8S"},  {"Z6", 102, "NV-Z6S"},
    {"Morra", 115, "WUX2448"},   {"VORQ", 125, "VORQ8.4"},   {"RWB", 116, "RWB200"},
};

// The page's object of class K whose control is named name, or null.
template <typename K>
K* FindNamed(guiobj::CFactory& page, const std::string& name)
{
    std::vector<guiobj::CBase*> objects;
    page.CollectObjects(objects);
    for (guiobj::CBase* object : objects)
        if (object->init.name == name)
            if (auto* found = dynamic_cast<K*>(object))
                return found;
    return nullptr;
}

// The page's meter of a parameter, or null.
guiobj::CMeterObj<spec_dataobj::gain, int>* MeterOf(guiobj::CFactory& page, uint16_t id, uint16_t sid)
{
    std::vector<guiobj::CMeterObj<spec_dataobj::gain, int>*> meters;
    page.CollectObjects(meters);
    for (auto* meter : meters)
        if (meter->init.id == id && meter->init.sid == sid)
            return meter;
    return nullptr;
}

// A moment of the programme at which output 1 sits at another level than at `other`.
double MomentApartFrom(const sim::DeviceModel& model, sim::SimDevice& device, double from, int otherLevel)
{
    for (double t = from; t < from + 600.0; t += 0.1)
        if (std::abs(model.Live()->At(t, device.Store()).outputs[0] - otherLevel) >= 60)
            return t;
    return from;
}

class FamilyPagesWindowTest : public SimWindowTest {};

TEST_F(FamilyPagesWindowTest, AMeterFollowsItsDevicesLevelWithinTwoRefreshPeriods)
{
    OpenWithDevices({{"127.0.34.1", 120}});
    const int devid = AddFound(0, "NV-P44", 4100);
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
    ASSERT_NE(page, nullptr);
    auto* meter = MeterOf(*page, 61004, 100);
    ASSERT_NE(meter, nullptr);
    sim::DeviceModel& model = *simulator_->Model(0);
    sim::SimDevice& device = simulator_->Device(0);

    // The reads of the live blocks the device received: the refresh reads them once a pass while
    // the page shows, and sends no new read while the last waits for its answer, so a loaded
    // machine's slower passes or late answers do not count.
    const auto liveReads = [&] {
        int reads = 0;
        for (const auto& frame : device.ReceivedFrames())
            reads += std::any_of(frame.begin(), frame.end(),
                                 [](const sim::ReceivedPacket& packet) { return packet.Kind() == 0 && packet.id == 48; });
        return reads;
    };
    double t = 5.0;
    for (int change = 0; change < 4; ++change) {
        const int before = model.Live()->At(t, device.Store()).outputs[0];
        t = MomentApartFrom(model, device, t + 1.0, before);
        const int level = model.Live()->At(t, device.Store()).outputs[0];
        const double shown = level / 10.0;
        device.ClearReceived();
        model.HoldProgrammeAt(t);
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(meter->CMeter::GetValue() - shown) < 0.05; }, 30000))
            << "level " << shown << " shown " << meter->CMeter::GetValue();
        EXPECT_LE(liveReads(), 2) << "change " << change;
    }
}

// Records the values of one object that reach it, with the live pass and thread of each.
class PassRecorder : public model::CDispatchObject0, public model::CDispatchObject<int> {
public:
    struct Seen {
        int value;
        int pass;
        bool onGuiThread;
    };
    PassRecorder(model::CDispatchBase& hub, int devid, model::Obj key, const shell::LiveRefresh& refresh)
        : model::CDispatchObject<int>(this), refresh_(refresh)
    {
        SetDispatcher(&hub);
        Subscribe(devid, key.id, key.sid);
    }
    ~PassRecorder() override { SetDispatcher(nullptr); }
    void OnDispatch(int, model::ObjectO* object, int) override
    {
        const auto* ints = dynamic_cast<const model::ObjectT<int>*>(object);
        if (ints && !ints->data.empty())
            seen.push_back({ints->data.front(), refresh_.Passes(), QThread::currentThread() == qApp->thread()});
    }
    std::vector<Seen> seen; // written on the GUI thread only, as the checks below ask

private:
    const shell::LiveRefresh& refresh_;
};

// A device streams a value faster than the live refresh runs; the values arrive on the link's
// workers. A page's subscriber of the object hears it on the GUI thread, at most once per
// refresh pass, rising, and the last value the device sent is not lost.
TEST_F(FamilyPagesWindowTest, StreamedValuesReachASubscriberOncePerPassAndTheLastIsNotLost)
{
    OpenWithDevices({{"127.0.45.1", 120}}); // an address of its own: tests run side by side
    const int devid = AddFound(0, "NV-P44", 4100);
    const model::Obj gain(26, 10);
    ASSERT_NE(window_->Hub().FindObjectList(devid)->FindObjectT<int>(gain.Key()), nullptr);
    PassRecorder recorder(window_->Hub(), devid, gain, window_->GetLiveRefresh());
    sim::DeviceModel& model = *simulator_->Model(0);
    model.Control().SetStream(50, {gain.Key()});
    EXPECT_TRUE(QTest::qWaitFor([&] { return recorder.seen.size() >= 10; }, 10000));
    model.Control().SetStream(0, {});
    const auto sent = [&] {
        const auto object = simulator_->Device(0).Store().Read(gain.id, gain.sid);
        int32_t value = 0;
        std::memcpy(&value, object->value.data(), sizeof value);
        return value;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.seen.empty() && recorder.seen.back().value == sent(); }, 5000));
    for (size_t i = 0; i < recorder.seen.size(); ++i) {
        EXPECT_TRUE(recorder.seen[i].onGuiThread) << i;
        if (i == 0)
            continue;
        EXPECT_GT(recorder.seen[i].pass, recorder.seen[i - 1].pass) << "two announcements in one pass at " << i;
        EXPECT_GT(recorder.seen[i].value, recorder.seen[i - 1].value) << i;
    }
}

// The texts of a page's fields, in page order.
QStringList FieldTexts(const guiobj::CFactory& page)
{
    QStringList texts;
    for (const QLineEdit* field : page.findChildren<QLineEdit*>())
        texts << field->text();
    return texts;
}

// Devices that a scan adds while the window is locked show their tabs in passing: only the page
// shown at the end is built then. A tab chosen later builds its page, with every control of its
// twin built at once and meters that follow the device.
TEST_F(FamilyPagesWindowTest, APageIsBuiltWhenItsTabIsFirstShownAndThenShowsItsDeviceLive)
{
    OpenWithDevices({{"127.0.36.1", 120}, {"127.0.36.2", 120}, {"127.0.36.3", 120}});
    app::DeviceViews& views = window_->GetDeviceViews();
    window_->SetMouseLock(true);
    std::vector<int> devids;
    for (int i = 0; i < 3; ++i)
        devids.push_back(AddFound(i, "NV-P44", 4200 + i));
    EXPECT_EQ(views.TabCount(), 4);
    for (int devid : devids)
        EXPECT_FALSE(views.IsDevicePageBuilt(devid)) << devid;
    window_->SetMouseLock(false);
    EXPECT_EQ(views.CurrentDeviceTab(), devids.back());
    EXPECT_TRUE(views.IsDevicePageBuilt(devids.back()));
    EXPECT_FALSE(views.IsDevicePageBuilt(devids[0]));
    EXPECT_FALSE(views.IsDevicePageBuilt(devids[1]));

    // The user's click on the first device's tab.
    QTabWidget& tabs = *window_->DeviceTabs();
    tabs.tabBar()->setCurrentIndex(1); // after the placeholder
    ASSERT_EQ(views.CurrentDeviceTab(), devids[0]);
    ASSERT_TRUE(views.IsDevicePageBuilt(devids[0]));
    EXPECT_FALSE(views.IsDevicePageBuilt(devids[1]));
    guiobj::CFactory& late = *views.DevicePage(devids[0]);
    guiobj::CFactory& early = *views.DevicePage(devids.back());
    EXPECT_TRUE(late.isVisible());
    EXPECT_EQ(late.GetObjectCount(), early.GetObjectCount());
    EXPECT_EQ(FieldTexts(late).size(), FieldTexts(early).size());
    auto* meter = MeterOf(late, 61004, 100);
    ASSERT_NE(meter, nullptr);
    const double first = meter->CMeter::GetValue();
    EXPECT_TRUE(QTest::qWaitFor([&] { return meter->CMeter::GetValue() != first; }, 3000));

    // The monitor pages come when the meter bridge shows, in the order the devices came.
    CtrlColumnList::ColumnList& bridge = views.MonitoringList();
    EXPECT_EQ(bridge.GetCount(), 0);
    bridge.show();
    ASSERT_EQ(bridge.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bridge.GetKey(i).toInt(), devids[size_t(i)]);
    auto* monitorMeter = MeterOf(*views.MonitorPage(devids[0]), 61004, 100); // the device shown
    ASSERT_NE(monitorMeter, nullptr);
    const double before = monitorMeter->CMeter::GetValue();
    EXPECT_TRUE(QTest::qWaitFor([&] { return monitorMeter->CMeter::GetValue() != before; }, 3000));
    bridge.hide();

    // A tab the user chooses while the window is locked (by the keyboard) is built at once.
    window_->SetMouseLock(true);
    tabs.tabBar()->setCurrentIndex(2);
    EXPECT_EQ(views.CurrentDeviceTab(), devids[1]);
    EXPECT_TRUE(views.IsDevicePageBuilt(devids[1]));
    window_->SetMouseLock(false);
}

// The element-count choices of a beam page come from the device before its page is built (a
// scan adds devices while the window is locked): the page built later lists them too and shows
// the count the device holds; the array's element count reads as a whole number.
TEST_F(FamilyPagesWindowTest, ABeamPageBuiltLateListsTheElementChoicesTheDeviceGave)
{
    OpenWithDevices({{"127.0.37.1", 125}, {"127.0.37.2", 125}});
    app::DeviceViews& views = window_->GetDeviceViews();
    window_->SetMouseLock(true);
    const int late = AddFound(0, "VORQ8.4", 4300);
    AddFound(1, "VORQ8.4", 4301);
    window_->SetMouseLock(false);
    ASSERT_FALSE(views.IsDevicePageBuilt(late));
    // The device's lists have come: its element count is known.
    device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(late);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        int total = 0;
        return handler->GetObjValueI32(late, 15, 21, total) >= 0 && total == 8;
    }, 3000));
    QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);

    window_->DeviceTabs()->tabBar()->setCurrentIndex(1); // the user's click on its tab
    guiobj::CFactory* page = views.DevicePage(late);
    ASSERT_NE(page, nullptr);
    auto* elements = FindNamed<guiobj::CDropListObj>(*page, "Elements 1");
    ASSERT_NE(elements, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return elements->count() == 2; }, 1000)) << elements->count();
    EXPECT_EQ(elements->currentText().toStdString(), "8:Speakers");
    auto* total = FindNamed<QLineEdit>(*page, "Array Elements");
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->text().toStdString(), "8");

    // The coverage map on the screen shows the beam (red where it is loudest) without a scroll.
    auto* map = FindNamed<guiobj::CBeamStearingObj>(*page, "Coverage");
    ASSERT_NE(map, nullptr);
    const QRect area(map->mapTo(window_.get(), QPoint()), map->size());
    const auto redOnScreen = [&] {
        const QImage shown = window_->screen()->grabWindow(window_->winId()).toImage().copy(area);
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (qRed(shown.pixel(x, y)) > 200 && qBlue(shown.pixel(x, y)) < 60)
                    return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(redOnScreen, 2000));
}

TEST_F(FamilyPagesWindowTest, EveryFamilysPageShowsItsDeviceLive)
{
    std::vector<std::pair<std::string, int>> devices;
    int host = 1;
    for (const FamilyDevice& family : kFamilyDevices)
        devices.emplace_back("127.0.35." + std::to_string(host++), family.type);
    OpenWithDevices(devices);
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    for (size_t k = 0; k < std::size(kFamilyDevices); ++k) {
        const FamilyDevice& family = kFamilyDevices[k];
        SCOPED_TRACE(family.family);
        const std::string name = std::string(family.family) + " Stage";
        NameSimDevice(int(k), name);
        const int devid = AddFound(int(k), family.product, 5000 + int(k));
        // The device's name comes when it has connected.
        QTabWidget& tabs = *window_->DeviceTabs();
        EXPECT_TRUE(QTest::qWaitFor([&] { return tabs.tabText(tabs.currentIndex()).toStdString() == name; }, 3000));
        guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
        ASSERT_NE(page, nullptr);
        // Live: the first output's meter moves with the programme.
        auto* meter = MeterOf(*page, 61004, 100);
        ASSERT_NE(meter, nullptr);
        const double first = meter->CMeter::GetValue();
        EXPECT_TRUE(QTest::qWaitFor([&] { return meter->CMeter::GetValue() != first; }, 3000));
        // As the user sees it: the window at the size it opens with.
        EXPECT_TRUE(window_->grab().save(folder + QStringLiteral("/page-%1.png").arg(family.family)));
    }
    // The meter bridge: every device's monitor page as a tile.
    QWidget& bridge = window_->GetDeviceViews().MonitoringList();
    bridge.resize(6 * 164, 2 * 164);
    bridge.show();
    QTest::qWait(3 * shell::LiveRefresh::kPeriodMs);
    EXPECT_TRUE(bridge.grab().save(folder + QStringLiteral("/page-meterbridge.png")));
    bridge.hide();
}

// The object of class K bound to (id, sid) on the page, or null.
template <typename K>
K* ObjectOf(guiobj::CFactory& page, uint16_t id, uint16_t sid)
{
    std::vector<K*> objects;
    page.CollectObjects(objects);
    for (K* object : objects)
        if (object->init.id == id && object->init.sid == sid)
            return object;
    return nullptr;
}

// What the simulated devices hold besides the description's values, so that a page shows the
// device's own: its serial number, a low-pass FIR on output 1 and the response it was designed
// from, outputs 1 and 2 fed by both inputs, input 1 standing 480 samples back, a selector and a
// status word, and the display logo inverted.
constexpr int kTaps = 64;
constexpr int kResponsePoints = 128;
constexpr int kInputDelay = 480; // 1.72 m at 96 kHz
constexpr int32_t kSelectorWord = 0x12AB34CD;
constexpr int32_t kStatusWord = 0xA5;
constexpr int kFirstSerial = 0x5000;

std::vector<float> LowPassTaps()
{
    std::vector<float> taps(kTaps);
    const double cut = 0.1 * 3.141592653589793;
    for (int n = 0; n < kTaps; ++n) {
        const double m = n - (kTaps - 1) / 2.0;
        const double window = 0.54 - 0.46 * std::cos(2 * 3.141592653589793 * n / (kTaps - 1));
        taps[size_t(n)] = float(std::sin(cut * m) / (3.141592653589793 * m) * window);
    }
    return taps;
}

std::vector<float> Response()
{
    std::vector<float> points(kResponsePoints);
    for (int i = 0; i < kResponsePoints; ++i)
        points[size_t(i)] = float(1.0 / (1.0 + std::pow(i / 16.0, 4)));
    return points;
}

std::vector<uint32_t> WordsOf(const sim::SimObject& object)
{
    std::vector<uint32_t> words(object.value.size() / 4);
    std::memcpy(words.data(), object.value.data(), words.size() * 4);
    return words;
}

std::vector<uint32_t> SeedDevice(sim::SimDevice& device, int serial)
{
    sim::ObjectStore& store = device.Store();
    store.Put(sim::SimObject::Ints(1, 3, {serial}));
    if (store.Read(40, 100)) {
        store.Put(sim::SimObject::Floats(40, 100, LowPassTaps()));
        store.Put(sim::SimObject::Floats(40, 101, Response()));
    }
    if (store.Read(33, 10))
        for (uint16_t sid : {10, 11})
            store.Put(sim::SimObject::Ints(33, sid, {257}));
    if (store.Read(100, 30))
        store.Put(sim::SimObject::Ints(100, 30, {kInputDelay}));
    store.Put(sim::SimObject::Ints(7, 70, {kSelectorWord}));
    store.Put(sim::SimObject::Ints(6, 80, {kStatusWord}));
    std::vector<uint32_t> logo = WordsOf(*store.Read(12, 10));
    for (size_t w = 1; w < logo.size(); ++w)
        logo[w] = ~logo[w];
    store.Put(sim::SimObject::Ints(12, 10, std::vector<int32_t>(logo.begin(), logo.end())));
    return logo;
}

// The tab bar of the page's processing tabs.
QTabBar* ProcessingTabs(guiobj::CFactory& page)
{
    auto* tabs = ObjectOf<guiobj::CTabControlObj<int, int>>(page, 60001, 50);
    return tabs ? &tabs->Bar() : nullptr;
}

class ProductPagesWindowTest : public FamilyPagesWindowTest {
protected:
    void TearDown() override
    {
        FamilyPagesWindowTest::TearDown();
        shell::SetLoginObject(nullptr);
    }

    // Every family's device found on the network, then each page built and the tabs named by
    // `shown` looked at (each saved as a picture): check sees what the page shows, and looking
    // writes nothing to any device.
    void ShowEveryFamily(const std::function<bool(const QString&)>& shown,
                         const std::function<void(guiobj::CFactory&, const FamilyDevice&)>& check)
    {
        std::vector<std::pair<std::string, int>> devices;
        int host = 1;
        for (const FamilyDevice& family : kFamilyDevices)
            devices.emplace_back("127.0.35." + std::to_string(host++), family.type);
        OpenWithDevices(devices);
        app::DeviceViews& views = window_->GetDeviceViews();
        // The pages are built only when looked at below, after the devices have come.
        views.HoldPageBuilds(true);
        for (size_t k = 0; k < std::size(kFamilyDevices); ++k) {
            logos_.push_back(SeedDevice(simulator_->Device(int(k)), kFirstSerial + int(k)));
            devids_.push_back(AddFound(int(k), kFamilyDevices[k].product, kFirstSerial + int(k)));
        }
        // What the connections themselves write is over once the devices are online and polled.
        QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
        for (size_t k = 0; k < std::size(kFamilyDevices); ++k)
            simulator_->Device(int(k)).ClearReceived();
        views.HoldPageBuilds(false);

        const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/pages");
        QDir().mkpath(folder);
        for (size_t k = 0; k < std::size(kFamilyDevices); ++k) {
            const FamilyDevice& family = kFamilyDevices[k];
            SCOPED_TRACE(family.family);
            index_ = int(k);
            views.ShowDeviceTab(devids_[k]); // as the user's choice of the device
            ASSERT_EQ(views.CurrentDeviceTab(), devids_[k]);
            guiobj::CFactory* page = views.DevicePage(devids_[k]);
            ASSERT_NE(page, nullptr);
            check(*page, family);
            QTabBar* tabs = ProcessingTabs(*page);
            ASSERT_NE(tabs, nullptr);
            for (int t = 0; t < tabs->count(); ++t) {
                const QString text = tabs->tabText(t);
                if (!shown(text))
                    continue;
                tabs->setCurrentIndex(t);
                QCoreApplication::processEvents();
                EXPECT_TRUE(page->grab().save(
                    folder + QStringLiteral("/page-%1-%2.png").arg(family.family, text.toLower())));
            }
            tabs->setCurrentIndex(0);
        }
        QTest::qWait(2 * shell::LiveRefresh::kPeriodMs);
        for (size_t k = 0; k < std::size(kFamilyDevices); ++k)
            EXPECT_EQ(pageinput::WriteCounts(simulator_->Device(int(k))), (std::map<std::pair<int, int>, int>{}))
                << kFamilyDevices[k].family << ": looking writes nothing";
    }

    std::vector<std::vector<uint32_t>> logos_;
    std::vector<int> devids_;
    int index_ = 0; // of the family whose page is checked
};

// A moment of the matrix's programme at which its first input's compressor reduces the gain.
double MomentOfReduction(const sim::DeviceModel& model, sim::SimDevice& device)
{
    constexpr int kCompressorThresholdTenths = -100;
    for (double t = 1.0; t < 600.0; t += 0.1)
        if (model.Live()->At(t, device.Store()).inputs[0] > kCompressorThresholdTenths + 40)
            return t;
    return 1.0;
}

// Each family's page in user mode: the FIR filters, the monitor, the setup and the input delays
// show the device's own values, the live ones keep moving, and the monitor tiles' dials follow
// the first output.
TEST_F(ProductPagesWindowTest, EveryFamilysPageShowsItsDeviceLiveAndLookingWritesNothing)
{
    const auto processing = [](const QString& tab) {
        return !tab.startsWith(QStringLiteral("Out ")) && !tab.startsWith(QStringLiteral("In ")) &&
               !tab.startsWith(QStringLiteral("Bus "));
    };
    ShowEveryFamily(processing, [&](guiobj::CFactory& page, const FamilyDevice& family) {
        const std::string name = family.family;
        const bool matrix = name == "RWB";
        const bool beam = name == "KELO3JUV" || name == "Morra" || name == "VORQ";
        // Live: the first output's meter moves with the programme.
        auto* meter = MeterOf(page, 61004, 100);
        ASSERT_NE(meter, nullptr);
        const double first = meter->CMeter::GetValue();
        EXPECT_TRUE(QTest::qWaitFor([&] { return meter->CMeter::GetValue() != first; }, 3000));
        EXPECT_TRUE(page.grab().save(QStringLiteral(SONVARD_BINARY_DIR "/test-output/pages/page-%1.png").arg(family.family)));

        auto* presets = ObjectOf<guiobj::CArrayCtrlObj<int, int>>(page, 60001, 100);
        ASSERT_NE(presets, nullptr);
        const QTableWidget& presetGrid = presets->Grid();
        EXPECT_TRUE(QTest::qWaitFor([&] { return presetGrid.rowCount() == 24 && presetGrid.item(23, 0); }, 2000))
            << "a page built after the device came shows its preset list";
        EXPECT_EQ(presetGrid.item(23, 0)->text(), QStringLiteral("24"));
        auto* choice = ObjectOf<guiobj::CDropListObj>(page, 60001, 21);
        ASSERT_NE(choice, nullptr);
        EXPECT_EQ(choice->count(), 24) << "and its preset choice";
        auto* picture = ObjectOf<guiobj::CImageObj>(page, 60001, 15);
        ASSERT_NE(picture, nullptr);
        EXPECT_NE(picture->GetImage(), nullptr);
        auto* display = ObjectOf<guiobj::CMonoBitmapObj>(page, 12, 10);
        ASSERT_NE(display, nullptr);
        std::vector<uint32_t> shown;
        display->GetBitmap(shown);
        EXPECT_EQ(shown, logos_[size_t(index_)]) << "the device's logo";
        if (matrix) {
            sim::DeviceModel& model = *simulator_->Model(index_);
            sim::SimDevice& device = simulator_->Device(index_);
            model.HoldProgrammeAt(MomentOfReduction(model, device));
            auto* bridge = ObjectOf<guiobj::CMeterBridgeObj<float, float>>(page, 48, 104);
            auto* bar = ObjectOf<guiobj::CStaticMeterObj<int, int>>(page, 29, 8);
            ASSERT_TRUE(bridge && bar);
            EXPECT_TRUE(QTest::qWaitFor([&] { return bar->CMeter::GetValue() <= -2; }, 2000))
                << "the first input's compressor reduces";
            // The bridge shows the reading on its scale's 2 dB steps, the bar in whole dB.
            EXPECT_LE(bridge->Meter(1)->GetValue(), bar->CMeter::GetValue());
            EXPECT_GT(bridge->Meter(1)->GetValue(), bar->CMeter::GetValue() - 3);
            model.ReleaseProgramme();
            return;
        }
        auto* viewer = ObjectOf<guiobj::CFirViewerObj>(page, 40, 100);
        auto* response = ObjectOf<guiobj::CFIRDiagramObj>(page, 40, 101);
        auto* coefficients = ObjectOf<guiobj::CValueTableCtrlOb<float, float>>(page, 40, 100);
        ASSERT_TRUE(viewer && response && coefficients);
        ASSERT_EQ(viewer->GraphCount(), 1);
        const auto& spectrum = viewer->GraphAt(0).values;
        EXPECT_GT(spectrum[1].y, spectrum[spectrum.size() * 3 / 4].y + 30) << "a low-pass";
        const auto& curve = response->FindGraph(response->CurveStage())->values;
        ASSERT_EQ(curve.size(), size_t(kResponsePoints));
        EXPECT_NEAR(curve[32].y, 20 * std::log10(Response()[32]), 0.01);
        ASSERT_EQ(coefficients->Grid().rowCount(), kTaps);
        EXPECT_FLOAT_EQ(coefficients->Grid().item(kTaps / 2, 1)->text().toFloat(), LowPassTaps()[kTaps / 2]);
        if (beam)
            return;
        auto* delay = ObjectOf<guiobj::CDelay2Obj>(page, 100, 30);
        ASSERT_NE(delay, nullptr);
        EXPECT_EQ(delay->text(), QStringLiteral("1.72 m"));
        if (auto* routing = ObjectOf<guiobj::CMux2to2Obj<int, int>>(page, 33, 10)) {
            EXPECT_EQ(routing->GetValue(), 5) << "outputs 1 and 2 from both inputs";
        }
        auto* history = ObjectOf<guiobj::CTimeDiagramObj<spec_dataobj::gain, int>>(page, 61004, 100);
        ASSERT_NE(history, nullptr);
        const size_t before = history->GetCurve(0).history.size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return history->GetCurve(0).history.size() > before; }, 2000));
        if (auto* temperature = ObjectOf<guiobj::CStaticMeterObj<int, int>>(page, 90, 8)) {
            const auto* list = window_->Hub().FindObjectList(devids_[size_t(index_)]).get();
            EXPECT_EQ(temperature->CMeter::GetValue(),
                      const_cast<model::ObjectList*>(list)->FindObjectT<int>(model::Obj(90, 8).Key())->data[0]);
        }
        if (name == "KELO3") {
            auto* power = ObjectOf<guiobj::CUIPMeterObj<int, int>>(page, 61004, 440);
            ASSERT_NE(power, nullptr);
            const size_t points = power->GetCurve(0).history.size();
            EXPECT_TRUE(QTest::qWaitFor([&] { return power->GetCurve(0).history.size() > points; }, 3000));
        }
    });
    // The meter bridge: every device's monitor page as a tile, its dial on the first output
    // (live for the device shown).
    window_->GetDeviceViews().ShowDeviceTab(devids_.front());
    auto& bridge = window_->GetDeviceViews().MonitoringList();
    bridge.resize(6 * 164, 2 * 164);
    bridge.show();
    auto* dial = ObjectOf<guiobj::CAnalogMeterObj<spec_dataobj::gain, int>>(
        *window_->GetDeviceViews().MonitorPage(devids_.front()), 61004, 100);
    ASSERT_NE(dial, nullptr);
    const int at = dial->GetValue();
    EXPECT_TRUE(QTest::qWaitFor([&] { return dial->GetValue() != at; }, 3000));
    EXPECT_TRUE(bridge.grab().save(QStringLiteral(SONVARD_BINARY_DIR "/test-output/pages/page-meterbridge.png")));
    bridge.hide();
}

// The manufacturer mode's pages: every family's service tab shows the device's words in
// hexadecimal.
TEST_F(ProductPagesWindowTest, TheManufacturersServiceTabShowsTheDevicesWordsInHex)
{
    ModeAnswers answers(shell::LevelManufacturer);
    login_.State().ModeDialog(answers, identity_);
    ASSERT_TRUE(login_.State().IsManufacturer());
    shell::SetLoginObject(&login_.State());
    ShowEveryFamily(
        [](const QString& tab) { return tab == QStringLiteral("Service"); },
        [this](guiobj::CFactory& page, const FamilyDevice&) {
            auto* serial = ObjectOf<guiobj::CEditHexObj>(page, 1, 3);
            ASSERT_NE(serial, nullptr);
            EXPECT_EQ(serial->text(), QString::number(kFirstSerial + index_, 16).toUpper());
            auto* selector = ObjectOf<guiobj::CEditHexObj>(page, 7, 70);
            auto* status = ObjectOf<guiobj::CEditHexObj>(page, 6, 80);
            ASSERT_TRUE(selector && status);
            EXPECT_EQ(selector->text(), QStringLiteral("12AB34CD"));
            EXPECT_EQ(status->text(), QStringLiteral("A5"));
            EXPECT_TRUE(status->isReadOnly());
            EXPECT_FALSE(selector->isReadOnly());
        });
}

} // namespace
