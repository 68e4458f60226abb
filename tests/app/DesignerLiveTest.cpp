// The rack designer with simulated devices of several families: devices found on the network
// are dragged from the device tree into a rack and their tiles follow the devices; a group tile
// takes channels of them into its group and its mute and gain reach the simulators; "Import
// from System" after a scan puts every found device into the system file; and a picture of the
// live rack is left for people to look at.

#include "DesignerSimFixture.h"
#include "app/GroupViews.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/DeviceTile.h"
#include "designer/DropClip.h"
#include "designer/Sonvard3Test1.h"
#include "guiobj/CFactory.h"
#include "guiobj/CObjectBase.h"
#include "model/ObjectT.h"
#include "rack/TileLayout.h"

#include <QDir>
#include <QDockWidget>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class DesignerLiveTest : public DesignerSimTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // An amplifier, a processor and a column loudspeaker.
        OpenWithPeers({{"127.0.38.1", 123, "NV-K8"}, {"127.0.38.2", 110, "NV-P12"}, {"127.0.38.3", 106, "NV-J12"}});
        window_->resize(1400, 1000);
    }

    // Drops the device from the tree at a point of the sheet (metres).
    void DropDevice(int devid, float x, float y)
    {
        QMimeData data;
        data.setData(designer::kDragPhysDeviceFormat, QByteArray::number(devid));
        designer::DropClip clip(&data, true);
        const float scale = Designer().Canvas().Zoom();
        Designer().DragAndDrop(QPoint(static_cast<int>(x * scale), static_cast<int>(y * scale)), clip);
        EXPECT_TRUE(clip.IsAccepted()) << devid;
    }

    // The control of a page with the name, or null.
    static guiobj::CBase* PageObject(const guiobj::CFactory& page, const char* name)
    {
        std::vector<guiobj::CBase*> objects;
        page.CollectObjects(objects);
        for (guiobj::CBase* object : objects)
            if (object->init.name == name)
                return object;
        return nullptr;
    }

    // What a value control shows: a field's text, or the text a display paints.
    static QString ShownText(guiobj::CBase& object)
    {
        if (auto* field = qobject_cast<QLineEdit*>(&object.GetWidget()))
            return field->text();
        const auto* value = dynamic_cast<const guiobj::CObjectBase0*>(&object);
        return QString::fromStdString(value && value->GetLabel() ? value->GetLabel() : "");
    }

    int HubInt(int key, uint16_t id, uint16_t sid) const
    {
        const auto list = window_->Hub().FindObjectList(key);
        const auto* object = list ? dynamic_cast<const model::ObjectT<int>*>(list->FindObject(model::Obj(id, sid).Key()))
                                  : nullptr;
        return object && !object->data.empty() ? object->data.front() : -99999;
    }
};

TEST_F(DesignerLiveTest, DevicesDraggedIntoARackFollowTheirDevicesAndAGroupTileDrivesThem)
{
    // The user works in the designer: its pane in sight (a pane out of sight takes no input).
    ASSERT_NE(FloatDesignerPane({1100, 700}), nullptr);
    designer::Sonvard3Test1& designer = Designer();
    designer.SetZoom(2.0f);
    designer.AddRackCtrl(0.5, 0.5, 6);
    designer.Tiles().back()->SetName("Rack FOH");
    DropDevice(devids_[0], 0.5f + 0.0254f, 0.6f);
    DropDevice(devids_[1], 0.5f + 0.0254f, 0.6f + 2 * 0.04445f);
    DropDevice(devids_[2], 1.3f, 0.5f);
    for (int devid : devids_) {
        auto* tile = TileOf<designer::DeviceTile>(devid);
        ASSERT_NE(tile, nullptr) << devid;
        EXPECT_TRUE(window_->Designer().IsPlacedInRack(devid));
    }

    // The column follows the name its device reports.
    device::CDeviceHandler* column = window_->Devices().FindDeviceHandler(devids_[2]);
    column->SetDeviceName("Column L", true, 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return TileOf(devids_[2])->GetName() == "Column L"; }, 3000));

    // A group tile; grouping mode through its own switch, then channel 1 of both rack devices.
    designer::DGroup* group = designer.AddDefaultGroupCtrl(1.0, 0.5, -1);
    ASSERT_NE(group, nullptr);
    const int groupId = group->GetDevice();
    group->SetName("Main");
    window_->Hub().PublishValue<int>(groupId, model::Obj(62003, 4), {1}, model::DispatchFlag::Force, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return designer.Canvas().GetMode() == 1; }, 2000));
    for (size_t i = 0; i < 2; ++i) {
        auto* tile = TileOf<designer::DeviceTile>(devids_[i]);
        ASSERT_FALSE(tile->Options().empty()) << i;
        ASSERT_TRUE(tile->Options()[0]->isVisible()) << i;
        tile->Options()[0]->click();
        EXPECT_TRUE(tile->Options()[0]->isChecked()) << i;
    }
    std::vector<int> members;
    EXPECT_EQ(designer::GroupCmdGetDevices(groupId, members), 0);
    EXPECT_EQ(members.size(), 2u);

    // Mute and gain of the group reach channel 1 of both simulated devices (slot 1's terms).
    window_->Hub().PublishValue<int>(groupId, model::Obj(62003, 11), {1}, model::DispatchFlag::Force, nullptr);
    window_->Hub().PublishValue<int>(groupId, model::Obj(62003, 10), {-600}, model::DispatchFlag::Force, nullptr);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return SimInt(i, 100, 21) == 1; }, 3000)) << peers_[i].product;
        EXPECT_TRUE(QTest::qWaitFor([&] { return SimInt(i, 100, 11) == -600; }, 3000)) << peers_[i].product;
    }
    window_->Hub().PublishValue<int>(groupId, model::Obj(62003, 4), {0}, model::DispatchFlag::Force, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return designer.Canvas().GetMode() == 0; }, 2000));

    // The group's pages, the tile's and the group pane's, show the gain (tenths of a decibel) in
    // decibels, also after the user moved the tile's gain slider (in whole decibels).
    const guiobj::CFactory* pages[] = {group->Page(), window_->GetGroupViews().GroupPage(groupId)};
    for (const guiobj::CFactory* page : pages) {
        ASSERT_NE(page, nullptr);
        ASSERT_NE(PageObject(*page, "Gain Value"), nullptr);
        EXPECT_EQ(ShownText(*PageObject(*page, "Gain Value")).toStdString(), "-60.0");
    }
    guiobj::CBase* slider = PageObject(*pages[0], "Gain");
    ASSERT_NE(slider, nullptr);
    QTest::keyClick(&slider->GetWidget(), Qt::Key_Right);
    const int moved = HubInt(groupId, 62003, 10);
    EXPECT_EQ(moved, -590) << "the slider moved the gain by one decibel";
    for (const guiobj::CFactory* page : pages)
        EXPECT_EQ(ShownText(*PageObject(*page, "Gain Value")).toStdString(), "-59.0");

    // The picture of the live rack: the designer's pane on its own, large enough to see; the
    // devices in the rack named on the rack's front instead of in captions.
    for (size_t i = 0; i < 2; ++i)
        TileOf(devids_[i])->SetShowName(false);
    auto* pane = window_->findChild<QDockWidget*>("NewGroupManager");
    ASSERT_NE(pane, nullptr);
    pane->setFloating(true);
    pane->resize(1100, 700);
    designer.SetZoom(4.0f);
    designer.Canvas().Select({group});
    QApplication::processEvents();
    const QImage picture = pane->grab().toImage();
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/designer");
    EXPECT_TRUE(picture.save(QString::fromStdString(std::string(SONVARD_BINARY_DIR) + "/test-output/designer/live_rack.png")));
}

TEST_F(DesignerLiveTest, AnExportAfterAScanHoldsTheDevicesImportedIntoTheDesigner)
{
    EXPECT_EQ(window_->SaveSystemFile().find("<device "), std::string::npos) << "no device stands in a rack yet";
    Designer().hooks.WhenPopulate();
    const std::string text = window_->SaveSystemFile();
    for (int devid : devids_) {
        device::DeviceInfo info;
        ASSERT_EQ(window_->Devices().GetDeviceInfo(devid, info), 0);
        EXPECT_NE(text.find("DeviceName=\"" + info.UserName + "\""), std::string::npos) << info.UserName;
    }
}

} // namespace
