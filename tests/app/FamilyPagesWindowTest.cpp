// The device pages of the model families in the running window, against simulated devices that
// play their programme: the meters follow the devices' levels within the live-data refresh, and
// every family's page, live, is left as a picture under the build tree.

#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/BeamSteeringObj.h"
#include "guiobj/CFactory.h"
#include "guiobj/DropListObj.h"
#include "guiobj/MeterKinds.h"
#include "widgets/ColumnList.h"
#include "shell/LiveRefresh.h"
#include "sim/DeviceModel.h"
#include "sim/LiveStatus.h"

#include <QDir>
#include <QScreen>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FamilyDevice {
    const char* family;
    int type;
    const char* product;
};

const FamilyDevice kFamilyDevices[] = {
    {"Kelo12", 110, "NV-P12"},   {"Kelo44", 120, "NV-P44"},  {"Kelo24", 114, "NV-P24L"},  {"Kelo2S", 99, "NV-P24S"},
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

    double t = 5.0;
    for (int change = 0; change < 4; ++change) {
        const int before = model.Live()->At(t, device.Store()).outputs[0];
        t = MomentApartFrom(model, device, t + 1.0, before);
        const int level = model.Live()->At(t, device.Store()).outputs[0];
        const double shown = level / 10.0;
        // Counted in refresh passes, so that a loaded machine's slower passes do not count.
        const shell::LiveRefresh& refresh = window_->GetLiveRefresh();
        const int passBefore = refresh.Passes();
        model.HoldProgrammeAt(t);
        ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(meter->CMeter::GetValue() - shown) < 0.05; }, 5000))
            << "level " << shown << " shown " << meter->CMeter::GetValue();
        EXPECT_LE(refresh.Passes() - passBefore, 2) << "change " << change;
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

} // namespace
