// The rack designer's panes as a user reads them at every screen scale: the property editor's
// rows and the Items list show every value whole. Clicking a device's tile on the sheet leaves one
// row of the device list looking selected, that device's; and after an import grew the sheet the
// property editor shows the sheet's new height at once.

#include "DesignerWindowFixture.h"
#include "ScreenScaleChoice.h"
#include "app/DeviceTreeChains.h"
#include "designer/DGroup.h"
#include "designer/DParentCtrl.h"
#include "designer/DeviceTile.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "rack/PropertiesC.h"
#include "support/CutTexts.h"
#include "sysfile/SystemFileStore.h"

#include <QDir>
#include <QDockWidget>
#include <QDoubleSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using DesignerPanesTest = DesignerWindowTest;

class DesignerPanesScaleTest : public DesignerPanesTest, public testing::WithParamInterface<const char*> {};

// A rack, a text, a group and a device, each selected in turn, and the sheet: every row of the
// property editor and of the Items list shows its value whole.
TEST_P(DesignerPanesScaleTest, ThePropertyEditorAndTheItemsListShowEveryValueWhole)
{
    const std::string scale = GetParam();
    window_ = open();
    ChooseScreenScale(*window_, scale.c_str());
    designer::Sonvard3Test1& designer = ShowDesigner();
    designer.AddRackCtrl(1.0, 1.0, 8);
    designer.AddTextCtrl(3.0, 1.0);
    designer.AddDefaultGroupCtrl(5.0, 1.0, -1);
    ASSERT_NE(PlanDevice(*window_, 110, "NV-P12", "DSP Front Fill"), -1);
    QApplication::processEvents();
    const std::vector<designer::DCtrl*> elements{designer.Tiles()[0], designer.Tiles()[1], designer.Tiles()[2],
                                                 designer.Tiles()[3]};
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    for (size_t i = 0; i <= elements.size(); ++i) {
        const std::vector<designer::DCtrl*> selection =
            i < elements.size() ? std::vector<designer::DCtrl*>{elements[i]} : std::vector<designer::DCtrl*>{};
        designer.Canvas().Select(selection);
        QApplication::processEvents();
        const std::string what = scale + ", " + (selection.empty() ? "the sheet" : selection.front()->GetTypeText());
        EXPECT_EQ(CutCells(designer.Properties().Grid()), std::vector<std::string>{}) << what;
        EXPECT_EQ(CutCells(designer.Items()), std::vector<std::string>{}) << what;
        if (i == 2) {
            for (const char* pane : {"Properties", "Items"})
                EXPECT_TRUE(designer.findChild<QDockWidget*>(pane)->grab().save(
                    QString(SONVARD_BINARY_DIR "/test-output/app/designer-%1-%2.png").arg(pane, scale.c_str())));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scales, DesignerPanesScaleTest, testing::Values("normal", "mid", "high"));

// Three devices on the network, each with its tile on the sheet, the last one found selected; a
// click on the first one's tile moves the device list's row stripe to it: it alone looks selected.
TEST_F(DesignerPanesTest, ClickingADevicesTileMovesTheDeviceListsStripeToIt)
{
    OpenWithDevices({{"127.0.49.1", 110}, {"127.0.49.2", 110}, {"127.0.49.3", 110}});
    designer::Sonvard3Test1& designer = ShowDesigner();
    std::vector<int> keys;
    for (int i = 0; i < 3; ++i) {
        keys.push_back(AddFound(i, "NV-P12", 701 + i));
        device::DeviceInfo info;
        ASSERT_EQ(window_->Devices().GetDeviceInfo(keys.back(), info), 0);
        window_->Designer().PlaceDeviceCtrl(info, {});
    }
    designer::DeviceTile* first = TileOf(keys[0]);
    ASSERT_NE(first, nullptr);
    first->SetPos(1.0f, 1.0f);
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(tree, nullptr);
    QApplication::processEvents();

    QWidget* top = designer.Canvas().window();
    const QPoint at = top->mapFromGlobal(first->mapToGlobal(first->rect().center()));
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    ASSERT_EQ(designer.Canvas().Selection(), std::vector<designer::DCtrl*>{first});
    ASSERT_NE(tree->currentItem(), nullptr);
    EXPECT_EQ(tree->currentItem()->data(0, app::kDeviceKeyRole).toInt(), keys[0]) << "the stripe is on another device";
    EXPECT_EQ(tree->selectedItems().size(), 1);
}

// A layout made on a sheet 14 m high comes in with an import while nothing is selected: the
// property editor's "Sheet Height" says 14 at once.
TEST_F(DesignerPanesTest, AfterAnImportGrewTheSheetThePropertiesShowItsNewHeight)
{
    window_ = open();
    designer::Sonvard3Test1& designer = ShowDesigner();
    std::string text = window_->SaveSystemFile();
    const size_t layout = text.find("<GUI-Objects");
    ASSERT_NE(layout, std::string::npos);
    text = text.substr(0, layout) + "<GUI-Objects><TextCtrl><Name>far</Name><ScreenSizeV cx=\"0.3\" cy=\"0.3\"/>"
                                    "<PosV x=\"1\" y=\"13.5\"/></TextCtrl></GUI-Objects>";
    const std::string path = userDir_.path().toStdString() + "/tall-stage.dsy";
    std::string error;
    ASSERT_TRUE(sysfile::WriteSystemFile(path, text, {identity_.FileKey, false}, error)) << error;
    ASSERT_TRUE(designer.Canvas().Selection().empty());
    ImportSystem(path);
    QApplication::processEvents();
    ASSERT_TRUE(designer.Canvas().Selection().empty());
    const int row = designer.Properties().RowOf(rack::Prop::SheetHeight);
    ASSERT_GE(row, 0);
    auto* height = qobject_cast<QDoubleSpinBox*>(designer.Properties().Grid().cellWidget(row, 1));
    ASSERT_NE(height, nullptr);
    EXPECT_DOUBLE_EQ(height->value(), 14.0);
}

} // namespace
