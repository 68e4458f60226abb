// The control page of the sample processor with the real kinds: every button, multi-state
// button, delay, table and tab kind shows the device's value and sends the user's choice, and
// a picture of the page is written to the build tree.
#include "GuiObjSnapshot.h"
#include "GuiTestKinds.h"
#include "UserEntry.h"
#include "ProgramFolder.h"

#include "guiobj/ButtonKinds.h"
#include "guiobj/CFactory.h"
#include "guiobj/DelayKind.h"
#include "guiobj/DeviceControlMap.h"
#include "guiobj/GuiKinds.h"
#include "guiobj/MultiStateKinds.h"
#include "guiobj/TabKind.h"
#include "guiobj/TableKinds.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"

#include <QCoreApplication>
#include <QFocusEvent>

#include <gtest/gtest.h>

namespace guitest {
namespace {

// Selects both the parameter list that the device is copied from and the page that is opened for
// it.
constexpr int kInputPageProduct = 4102;

// Builds the page the way the program does: descriptions fill the type lists, the page file fills
// the map, a device is made from the type list, and the page is copied and bound to that device.
// Values then travel from the hub to the widgets, and user actions travel back into the device's
// list, where Stored reads them.
class InputKindsPageTest : public ::testing::Test {
protected:
    InputKindsPageTest()
    {
        RegisterTestKinds(); // groups; the real kinds replace the rest
        guiobj::RegisterGuiKinds();
        std::string error;
        // Must succeed before the device is made, because the result of FindList is dereferenced
        // further down.
        EXPECT_EQ(model::ReadDescriptionMap(hub.GetTypeLists(), ReadProgramFile(kShowcaseFolder + "/dspobj.xml"), "",
                                            "dspobj.xml", error),
                  0)
            << error;
        // The accepted page types are set before the file that contains them is loaded.
        pages.SetGuiTypes({"DEVGUI"});
        EXPECT_EQ(pages.LoadXML(ReadProgramFile(kShowcaseFolder + "/#GUI/nv-p26_dev.xml"), 1, 3, ""), 0);
        // The device gets its own copy of the type's list, so values changed by a test leave the
        // type's defaults alone.
        device = hub.AddObjectList(std::make_unique<model::ObjectList>(*hub.GetTypeLists().FindList(kInputPageProduct)));
        const int found = pages.FindFactory(kInputPageProduct, "DEVGUI", "NV-P26", false);
        EXPECT_GE(found, 0);
        // The stored page serves as a template: its objects are copied into this page and then
        // bound to the device.
        page.CopyObjects(pages.GetPage(found)).SetDevice(device);
        page.resize(480, 190);
        page.show();
    }

    // Reads one element from the device's list. The lookup is dereferenced unchecked, so id and
    // sid must name a parameter held as U, and i must be within its count.
    template <typename U>
    U Stored(uint16_t id, uint16_t sid, size_t i = 0)
    {
        return hub.FindObjectList(device)->FindObjectT<U>(model::Obj(id, sid).Key())->data[i];
    }
    // Publishes values as the device's handler would, padded to the parameter's count.
    template <typename U>
    void Publish(uint16_t id, uint16_t sid, std::vector<U> values)
    {
        const auto* stored = hub.FindObjectList(device)->FindObjectT<U>(model::Obj(id, sid).Key());
        // A failed ASSERT leaves just this helper; the test itself carries on.
        ASSERT_NE(stored, nullptr);
        // Shorter input is filled up with zero values; longer input is passed on at its own
        // length.
        values.resize(std::max(values.size(), stored->data.size()));
        hub.PublishValue<U>(device, model::Obj(id, sid), values, 0, nullptr);
    }

    // Order matters: the map is built with the hub's address, and members are destroyed in
    // reverse, so the page and its subscribed widgets go before the hub.
    model::CDispatchBase hub;
    guiobj::DeviceControlMap pages{&hub};
    int device = 0;
    guiobj::CFactory page;
};

// The second half depends on the first: each click or entry starts from the value published above
// it, so changing a published value changes what the user's action is expected to store.
TEST_F(InputKindsPageTest, EveryKindShowsAndSendsValues)
{
    using Gain = spec_dataobj::gain;
    auto* standby = FindNamed<guiobj::CButtonObj<int, int>>(page, "Standby");
    auto* wake = FindNamed<guiobj::CTransparentButtonObj<int, int>>(page, "Wake");
    auto* mute = FindNamed<guiobj::CButtonOptionObj<int, int>>(page, "Mute 1");
    auto* bypass = FindNamed<guiobj::CButtonOptionObj<char, char>>(page, "Bypass 1");
    auto* generator = FindNamed<guiobj::CNStateButtonObj<int, int>>(page, "Generator");
    auto* routing = FindNamed<guiobj::CMux2to2Obj<int, int>>(page, "Routing");
    auto* delay = FindNamed<guiobj::CDelayObj<float, float>>(page, "Delay 1");
    auto* fixedDelay = FindNamed<guiobj::CDelayObj<float, float>>(page, "Delay 2");
    auto* presets = FindNamed<guiobj::CArrayCtrlObj<int, int>>(page, "EQ Type 2");
    auto* firmware = FindNamed<guiobj::CValueTableCtrlOb<int, int>>(page, "Firmware");
    auto* tabs = FindNamed<guiobj::CTabControlObj<int, int>>(page, "Channel 2");
    auto* phase = FindNamed<guiobj::CNStateButtonObj<char, char>>(page, "Phase 2");
    // All lookups are checked at once, before any pointer is used. A null means that no object of
    // that exact kind and element type carries the name.
    ASSERT_TRUE(standby && wake && mute && bypass && generator && routing && delay && fixedDelay && presets
                && firmware && tabs && phase);
    // The extra parentheses keep the comma in the template arguments from splitting the macro's
    // arguments.
    ASSERT_NE((FindNamed<guiobj::CEditObj<Gain, int>>(page, "Gain 2")), nullptr);

    // Values from the device.
    Publish<int>(220, 0, {1});
    Publish<char>(300, 4, {3});
    Publish<int>(9, 0, {2});
    Publish<int>(27, 0, {257});
    Publish<int>(27, 1, {256});
    // This delay has 96 raw units to one shown unit, so 96 reads "1.00" and the "2" typed later is
    // stored as 192. The other delay shows its raw 279 as a length.
    Publish<float>(240, 0, {96.0f});
    Publish<float>(241, 0, {279.0f});
    Publish<int>(301, 0, {2});
    Publish<int>(301, 1, {2});
    EXPECT_TRUE(mute->isChecked());
    EXPECT_TRUE(bypass->isChecked());
    EXPECT_EQ(generator->GetLabelText(), "Sine");
    EXPECT_EQ(routing->GetLabelText(), "AB-B");
    EXPECT_EQ(delay->text(), "1.00");
    EXPECT_EQ(fixedDelay->text(), "1.00 m");
    EXPECT_EQ(presets->Grid().currentRow(), 2);
    EXPECT_EQ(firmware->Grid().rowCount(), 3);
    EXPECT_FALSE(phase->isHidden());
    EXPECT_EQ(tabs->GetValue(), 2);
    // Puts a text into the selected row so that the picture shows a filled cell.
    presets->SetCellText(2, 1, "Vocal");
    SaveGuiObjSnapshot(page, QStringLiteral("page-controls"));

    // What the user does reaches the device.
    standby->click();
    // Standby and Wake share parameter 4: one writes 1 and the other 0, so the second check cannot
    // pass on a value left over from the first.
    EXPECT_EQ(Stored<int>(4, 0), 1);
    wake->click();
    EXPECT_EQ(Stored<int>(4, 0), 0);
    mute->click();
    EXPECT_EQ(Stored<int>(220, 0), 0);
    bypass->click();
    // The click takes 3 to 2: the lowest bit is cleared and the other one is kept, so the button
    // changes its own option within a shared value.
    EXPECT_EQ(Stored<char>(300, 4), 2);
    generator->click();
    // State 2 was shown, and the click wraps round to state 0.
    EXPECT_EQ(Stored<int>(9, 0), 0);
    routing->click();
    // One click writes both outputs of the routing, from 257 and 256 to 1 and 257.
    EXPECT_EQ(Stored<int>(27, 0), 1);
    EXPECT_EQ(Stored<int>(27, 1), 257);
    UserTypes(*delay, "2");
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Typing alone does not send the value; leaving the field does. The event is delivered
    // directly, so the test does not depend on the window system giving the focus away.
    QCoreApplication::sendEvent(delay, &out);
    EXPECT_FLOAT_EQ(Stored<float>(240, 0), 192.0f);
    // Row 2 was current, so this is a real change of selection and sends the row's index.
    presets->Grid().setCurrentCell(0, 0);
    EXPECT_EQ(Stored<int>(301, 0), 0);
    tabs->Bar().setCurrentIndex(0);
    // The bar counts tabs from 0 but the parameter counts from 1: index 0 is stored as 1.
    EXPECT_EQ(Stored<int>(301, 1), 1);
}

} // namespace
} // namespace guitest
