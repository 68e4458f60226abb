// The rack designer with simulated devices of several families: devices found on the network
// are dragged from the device tree into a rack and their tiles follow the devices; a group tile
// takes channels of them into its group and its mute and gain reach the simulators; "Import
// from System" after a scan puts every found device into the system file; and a picture of the
// live rack is left for people to look at.

#include "DesignerSimFixture.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DesignerCommands.h"
#include "designer/DeviceTile.h"
#include "designer/DropClip.h"
#include "designer/Sonvard3Test1.h"
#include "rack/TileLayout.h"

#include <QDir>
#include <QDockWidget>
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

};

TEST_F(DesignerLiveTest, DevicesDraggedIntoARackFollowTheirDevicesAndAGroupTileDrivesThem)
{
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
