// The sample pages of the program folder with the real kinds: a device's values show in every
// kind, a user's edit reaches the device, a page refresh pulls each value once, and pictures
// of the pages are written to the build tree.
#include "GuiObjSnapshot.h"
#include "GuiTestKinds.h"
#include "UserEntry.h"
#include "ProgramFolder.h"

#include "guiobj/AnalogMeterKind.h"
#include "guiobj/BarGraphKind.h"
#include "guiobj/CFactory.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/EditKind.h"
#include "guiobj/GuiKinds.h"
#include "guiobj/MeterKinds.h"
#include "guiobj/SliderKinds.h"
#include "guiobj/TextKinds.h"
#include "guiobj/TimePlotKinds.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"

#include <QCoreApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

namespace guitest {
namespace {

// Selects both the device's parameter list and the pages that belong to it.
constexpr int kKindsPageProduct = 4101;

// Loads the device and monitor pages into one map and makes one device. Tests publish through the
// hub and read the widgets, or type into a widget and read the device's list. A page made by Page
// lives in the test's body, so it is gone before the hub it subscribes to.
class KindPagesTest : public ::testing::Test {
protected:
    KindPagesTest()
    {
        RegisterTestKinds(); // groups, buttons and drop lists
        guiobj::RegisterGuiKinds();
        std::string error;
        EXPECT_EQ(model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(kShowcaseFolder + "/dspobj.xml"), "",
                                            "dspobj.xml", error),
                  0)
            << error;
        // Set before loading, and covering the page types of both files read below.
        pages.SetGuiTypes({"GROUPGUI", "DEVGUI", "MONGUI"});
        for (const char* name : {"nv-a404_dev.xml", "nv-a404_mon.xml"})
            EXPECT_EQ(pages.LoadXML(ReadProgramFile(kShowcaseFolder + "/#GUI/" + name), 1, 3, ""), 0);
        // A copy of the type's list, owned by the hub, so published values do not change the
        // type's defaults.
        device = hub.AddObjectList(std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(kKindsPageProduct)));
    }

    // Finds the page of the given type for this product, copies its objects into a new factory and
    // binds them to the device. The caller owns the page; it is already shown, so the widgets are
    // laid out when a test looks at them.
    std::unique_ptr<guiobj::CFactory> Page(const char* guityp)
    {
        const int found = pages.FindFactory(kKindsPageProduct, guityp, "NV-A404", false);
        EXPECT_GE(found, 0);
        auto page = std::make_unique<guiobj::CFactory>();
        page->CopyObjects(pages.GetPage(found)).SetDevice(device);
        page->resize(420, 260);
        page->show();
        return page;
    }

    model::CDispatchBase hub;
    guiobj::DeviceControlMap pages{&hub};
    int device = 0;
};

TEST_F(KindPagesTest, DeviceValuesShowInEveryKindOfTheMonitorPage)
{
    auto page = Page("MONGUI");
    using Temp = spec_dataobj::temp;
    using Volt = spec_dataobj::voltage;
    // These objects are found by kind and element type alone, without a name. The first template
    // argument is the shown type, the second the one the hub carries: a temperature travels as an
    // int.
    auto* bridge = FindObjectBelow<guiobj::CMeterBridgeObj<float, float>>(*page);
    auto* led = FindObjectBelow<guiobj::CBarGraphObj<float, float>>(*page);
    auto* input = FindObjectBelow<guiobj::CStaticMeterObj<float, float>>(*page);
    auto* heat = FindObjectBelow<guiobj::CTimeDiagramObj<Temp, int>>(*page);
    auto* supply = FindObjectBelow<guiobj::CUIPMeterObj<Volt, int>>(*page);
    auto* name = FindObjectBelow<guiobj::CStaticObj<char, char>>(*page);
    auto* dial = FindObjectBelow<guiobj::CAnalogMeterObj<Temp, int>>(*page);
    ASSERT_TRUE(bridge && led && input && heat && supply && name && dial);

    hub.PublishValue<float>(device, model::Obj(6, 0), {-3.0f, -12.0f, -0.2f, -50.0f}, 0, nullptr);
    hub.PublishValue<float>(device, model::Obj(6, 1), {-6.0f, -9.0f}, 0, nullptr);
    // Temperatures are raw tenths: 415 is 41.5 degrees. The dial keeps the fraction, while the
    // plot stores whole units and gets 41.
    hub.PublishValue<int>(device, model::Obj(3, 0), {415, 380, 390, 400}, 0, nullptr);
    // Voltages are raw hundredths: 4750 is 47.5, and the plot's 47 shows that the fraction is cut
    // off and not rounded.
    hub.PublishValue<int>(device, model::Obj(3, 1), {4750, 4800}, 0, nullptr);
    EXPECT_DOUBLE_EQ(bridge->Meter(2)->GetValue(), -20.0); // snapped to its step
    EXPECT_FLOAT_EQ(led->CBar::GetValue(), -0.2f);
    // This meter shows the first value of parameter (6, 1), not one of the four from (6, 0).
    EXPECT_DOUBLE_EQ(input->CMeter::GetValue(), -6.0);
    EXPECT_EQ(heat->GetCurve(0).history.front().value, 41);
    EXPECT_EQ(supply->GetCurve(0).history.front().value, 47);
    EXPECT_EQ(name->text(), "NV-A404");
    EXPECT_DOUBLE_EQ(dial->GetData().toDouble(), 41.5);

    // A refresh of the page pulls every object's value once: one more point per plot.
    const size_t points = heat->GetCurve(0).history.size();
    page->Refresh();
    // Exactly one more point: a refresh that pulled a value twice would add two. The newest point
    // is at the front of the history.
    EXPECT_EQ(heat->GetCurve(0).history.size(), points + 1);
    // The supply is not writeable: the device's own value comes back.
    EXPECT_EQ(supply->GetCurve(0).history.front().value, 48);
    SaveGuiObjSnapshot(*page, QStringLiteral("page-monitor"));
}

TEST_F(KindPagesTest, AUsersEditOnTheDevicePageReachesTheDeviceAndTheSlider)
{
    auto page = Page("DEVGUI");
    using Gain = spec_dataobj::gain;
    // Several objects can share a kind on this page, so the field and the slider are also picked
    // by name. Both show the same gain parameter.
    auto* edit = FindNamed<guiobj::CEditObj<Gain, int>>(*page, "Gain dB");
    auto* slider = FindNamed<guiobj::CSlider2Obj<Gain, int>>(*page, "Gain");
    auto* phase = FindObjectBelow<guiobj::CMeterObj<char, char>>(*page);
    ASSERT_TRUE(edit && slider && phase);

    // Raw tenths again: -60 appears as "-6.0 dB" in the field and as -6 on the slider.
    hub.PublishValue<int>(device, model::Obj(200, 0), {-60}, 0, nullptr);
    EXPECT_EQ(edit->text(), "-6.0 dB");
    EXPECT_EQ(slider->GetData().toInt(), -6);

    UserTypes(*edit, "-3.5");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // The typed text is sent when the field loses the focus, so the event is needed before the
    // device's list is read.
    QCoreApplication::sendEvent(edit, &out);
    const auto* stored = hub.FindObjectList(device)->FindObjectT<int>(model::Obj(200, 0).Key());
    EXPECT_EQ(stored->data[0], -35);
    // The slider was not touched; it follows because the hub passes the field's value on to it.
    // toInt drops the fraction towards zero, so -3.5 reads as -3.
    EXPECT_EQ(slider->GetData().toInt(), -3);
    EXPECT_FALSE(phase->HasFlag(CMeter::kVertical));
    SaveGuiObjSnapshot(*page, QStringLiteral("page-device"));
}

} // namespace
} // namespace guitest
