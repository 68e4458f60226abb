// The preset choice of a device page as a user meets it in the running window, against a
// simulated device: the list holds the device's presets and opens, and a preset chosen there, a
// name typed and "Store" pressed store the device's settings under that number and name, which the
// list then shows, whatever device answers were still on their way to it.

#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/CFactory.h"
#include "sim/DeviceModel.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

namespace {

class PresetStoreWindowTest : public SimWindowTest {
protected:
    // The page's control of kind bound to (id, sid), or null.
    template <typename W>
    static W* Control(guiobj::CFactory& page, const char* kind, uint16_t id, uint16_t sid)
    {
        std::vector<guiobj::CBase*> objects;
        page.CollectObjects(objects);
        for (guiobj::CBase* object : objects)
            if (object->GetTypeName() == kind && object->init.id == id && object->init.sid == sid)
                return qobject_cast<W*>(&object->GetWidget());
        return nullptr;
    }
};

// As after a scan's "Add All": devices added while the window takes no input build only the page
// shown at the end; the others are built when the user first chooses their tab.
TEST_F(PresetStoreWindowTest, APresetChosenFromTheListIsStoredUnderTheTypedName)
{
    OpenWithDevices({{"127.0.39.1", 120}, {"127.0.39.2", 120}});
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    window_->SetMouseLock(true);
    const int devid = AddFound(0, "NV-P44", 4300);
    AddFound(1, "NV-P44", 4301);
    window_->SetMouseLock(false);
    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return (handler.GetStatus() & device::StatusConnected) != 0; }, 5000));
    ASSERT_FALSE(window_->GetDeviceViews().IsDevicePageBuilt(devid));
    QTabBar& tabs = *window_->DeviceTabs()->tabBar();
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(1).center()); // after the placeholder
    ASSERT_TRUE(window_->GetDeviceViews().IsDevicePageBuilt(devid));
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
    auto* presets = Control<QComboBox>(*page, "DROPLIST", 60001, 21);
    auto* name = Control<QLineEdit>(*page, "EDITTEXT", 60001, 22);
    auto* store = Control<QAbstractButton>(*page, "BUTTON", 60001, 41);
    ASSERT_TRUE(presets && name && store);

    // Every preset of the device, by number and name; the list opens.
    ASSERT_TRUE(QTest::qWaitFor([&] { return presets->count() == handler.GetPresetCount(); }, 5000))
        << presets->count();
    EXPECT_TRUE(presets->itemText(2).startsWith("3:")) << presets->itemText(2).toStdString();
    presets->showPopup();
    QAbstractItemView& shown = *presets->view();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isVisible(); }, 2000));

    // The user picks the third, names it and stores it.
    const QRect third = shown.visualRect(shown.model()->index(2, 0));
    QTest::mouseClick(shown.viewport(), Qt::LeftButton, {}, third.center());
    int chosen = 0;
    EXPECT_EQ(handler.GetObjValueI32(devid, 60001, 21, chosen), 0);
    EXPECT_EQ(chosen, 3);
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, "Stage Left");
    QTest::keyClick(name, Qt::Key_Return);
    // The device's answers are taken on the connection's thread: the list update of one that
    // came just before the store still waits for the GUI thread when the store renames the entry.
    std::thread([&handler] { handler.UpdatePresetDropList(1); }).join();
    QTest::mouseClick(store, Qt::LeftButton);

    sim::LibraryStores& stores = simulator_->Model(0)->Stores();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !stores.Preset(3).empty() && SimText(0, 9, 12) == "Stage Left"; }, 5000))
        << SimText(0, 9, 12);
    EXPECT_TRUE(QTest::qWaitFor([&] { return presets->itemText(2) == "3:Stage Left"; }, 5000))
        << presets->itemText(2).toStdString();
}

} // namespace
