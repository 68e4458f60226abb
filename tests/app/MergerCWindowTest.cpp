// Tools > "Merger" with simulated devices of three families: the grids and their filter, a link
// made by hand and two by "Auto =>", "Auto-Select + mege" handing the serials to the models' own
// merge, the planned values reaching the simulated devices, the lists following the merges, and
// the merge window's Close closing the merger; the rack designer's "Merge Device" of a planned tile opening the merger on that
// device, and the tile going over to the real device.

#include "ModalSteps.h"
#include "SimWindowFixture.h"
#include "app/MaintenanceDialogs.h"
#include "app/MergerC.h"
#include "app/ReceiveConfigC.h"
#include "app/TitledPrompts.h"
#include "designer/DCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/PropertiesWindow.h"
#include "rack/PropertiesC.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>


namespace {

struct MergerRealDevice {
    int type;
    const char* product;
    int serial;
};
constexpr MergerRealDevice kMergerReal[] = {{110, "NV-P12", 601}, {120, "NV-P44", 602}, {116, "RWB200", 603}};

class MergerCTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        std::vector<std::pair<std::string, int>> devices;
        for (int i = 0; i < int(std::size(kMergerReal)); ++i)
            devices.push_back({"127.0.36." + std::to_string(i + 1), kMergerReal[i].type});
        OpenWithDevices(devices);
    }

    std::string SimName(int index) { return SimText(index, 9, 8); }

    std::vector<bool> ShownRows(QTableWidget* grid)
    {
        std::vector<bool> shown;
        for (int row = 0; row < grid->rowCount(); ++row)
            shown.push_back(!grid->isRowHidden(row));
        return shown;
    }
};

TEST_F(MergerCTest, PlannedDevicesOfThreeFamiliesMergeIntoSimulatedOnes)
{
    // The RWB device carries a name of its own, by which AutoLink finds it.
    NameSimDevice(2, "balcony");
    std::vector<int> real;
    for (int i = 0; i < int(std::size(kMergerReal)); ++i)
        real.push_back(AddFound(i, kMergerReal[i].product, kMergerReal[i].serial));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window_->Devices().FindDeviceHandler(real[2])->GetUserName() == "balcony"; }, 5000));
    const int byHand = AddPlanned(110, "NV-P12", "stage left");
    const int byAddress = AddPlanned(120, "NV-P44", "delay tower");
    AddPlanned(116, "RWB200", "balcony");

    QAction* entry = MenuEntry(*window_, "Tools", "Merger");
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    app::MergerC& merger = window_->Maintenance()->Merger();
    ASSERT_TRUE(merger.isVisible());
    QTableWidget* planned = merger.VirtualGrid();
    QTableWidget* found = merger.PhysicalGrid();
    ASSERT_EQ(planned->rowCount(), 3);
    ASSERT_EQ(found->rowCount(), 3);
    EXPECT_EQ(ShownRows(found), (std::vector<bool>{false, false, false})) << "no planned device chosen";

    // By hand: the planned NV-P12 sees only the real NV-P12 and takes it.
    planned->setCurrentCell(0, app::MergerC::Index);
    EXPECT_EQ(ShownRows(found), (std::vector<bool>{true, false, false}));
    auto* add = found->findChild<QPushButton*>("addremove0");
    ASSERT_NE(add, nullptr);
    add->click();
    EXPECT_EQ(add->text(), "Remove");
    EXPECT_EQ(planned->item(0, app::MergerC::Serial)->text(), "601");
    EXPECT_EQ(planned->item(0, app::MergerC::Name)->foreground().color(), QColor(0, 128, 0));

    // The planned NV-P44 gets the real one's address typed in; AutoLink pairs it and the RWB by name.
    planned->item(1, app::MergerC::Address)->setText("127.0.36.2");

    merger.findChild<QCheckBox*>("username")->setChecked(false);
    EXPECT_TRUE(planned->isColumnHidden(app::MergerC::Name));
    EXPECT_FALSE(planned->isColumnHidden(app::MergerC::Type));
    merger.findChild<QCheckBox*>("username")->setChecked(true);
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output");
    merger.grab().save(SONVARD_BINARY_DIR "/test-output/merger.png");

    app::ReceiveConfigC* mergeWindow = window_->MergeWindow();
    mergeWindow->SetPause(0);
    QSignalSpy finished(mergeWindow, &app::ReceiveConfigC::MergeFinished);
    merger.findChild<QPushButton*>("automerge")->click();
    std::vector<int> links;
    for (const auto& row : merger.Links().VirtualRows())
        links.push_back(row.link);
    EXPECT_EQ(links, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(window_->Devices().FindDeviceHandler(byAddress)->GetDeviceInfo().Serial, 602)
        << "the planned device takes the serial it was linked by";
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(mergeWindow->LastResult().Text(), "MERGE RESULT: merged=3 not merged=0");
    EXPECT_TRUE(merger.isVisible()) << "the merger stays open during the merge";
    EXPECT_TRUE(QTest::qWaitFor([&] { return SimName(0) == "stage left" && SimName(1) == "delay tower"; }, 5000))
        << SimName(0) << " / " << SimName(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->Devices().FindDeviceHandler(byHand); }, 5000));

    mergeWindow->findChild<QPushButton*>("ok")->click();
    EXPECT_FALSE(merger.isVisible()) << "the merge window's Close closes the merger";
    EXPECT_FALSE(merger.IsOpen());
}

// Whether the row's "Add"/"Remove" button lies within the grid's visible area.
bool ButtonShown(QTableWidget* grid, int row)
{
    QWidget* button = grid->cellWidget(row, app::MergerC::AddRemoveButton);
    return button && button->isVisible() && grid->viewport()->rect().contains(button->geometry());
}

// After a merge the lists follow the system: the merged pair leaves them, and a second merge
// pairs the next device instead of offering the first one again.
TEST_F(MergerCTest, AfterAMergeTheListsFollowTheSystem)
{
    ASSERT_NE(AddFound(0, "NV-P12", 601), -1);
    ASSERT_NE(AddFound(1, "NV-P44", 602), -1);
    const int stage = AddPlanned(110, "NV-P12", "stage left");
    const int tower = AddPlanned(120, "NV-P44", "delay tower");
    window_->ShowMergerDlg(-1);
    app::MergerC& merger = window_->Maintenance()->Merger();
    QTableWidget* planned = merger.VirtualGrid();
    QTableWidget* found = merger.PhysicalGrid();
    ASSERT_EQ(planned->rowCount(), 2);
    ASSERT_EQ(found->rowCount(), 2);
    // At the standard font of the "high" screen scale too, where the dialog is as wide as the
    // screen: it stays on the screen, and where its grids need more room than the screen has, the
    // grid scrolls to the button.
    const QFont standard = QApplication::font();
    for (const int fontHeight : {0, 24}) {
        if (fontHeight > 0)
            window_->SetStandardFont(fontHeight);
        QApplication::processEvents();
        EXPECT_TRUE(merger.screen()->availableGeometry().contains(merger.frameGeometry())) << fontHeight;
        const bool roomy = merger.frameGeometry().width() < merger.screen()->availableGeometry().width();
        for (int row = 0; row < 2; ++row) {
            planned->setCurrentCell(row, app::MergerC::Index);
            QApplication::processEvents();
            if (!roomy)
                found->scrollTo(found->model()->index(row, app::MergerC::AddRemoveButton));
            EXPECT_TRUE(ButtonShown(found, row))
                << "the button that links row " << row << " shows without scrolling, font " << fontHeight;
        }
    }
    QApplication::setFont(standard);
    window_->setFont(standard);

    app::ReceiveConfigC* mergeWindow = window_->MergeWindow();
    mergeWindow->SetPause(0);
    QSignalSpy finished(mergeWindow, &app::ReceiveConfigC::MergeFinished);
    planned->setCurrentCell(0, app::MergerC::Index);
    merger.AddRemove(0);
    merger.Merge(0);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(mergeWindow->LastResult().Text(), "MERGE RESULT: merged=1 not merged=1");
    ASSERT_TRUE(QTest::qWaitFor([&] { return planned->rowCount() == 1 && found->rowCount() == 1; }, 5000))
        << planned->rowCount() << " planned, " << found->rowCount() << " real rows";
    EXPECT_FALSE(window_->Devices().FindDeviceHandler(stage));
    EXPECT_EQ(merger.Links().VirtualRows().at(0).devid, tower);
    EXPECT_EQ(planned->item(0, app::MergerC::Type)->text(), "NV-P44");
    EXPECT_EQ(found->item(0, app::MergerC::Type)->text(), "NV-P44");

    // Nothing linked: the second merge looks at the devices left, not at the merged ones again.
    merger.Merge(0);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(mergeWindow->LastResult().Text(), "MERGE RESULT: merged=0 not merged=1");
    ASSERT_EQ(mergeWindow->LastResult().failures.size(), 1u);
    EXPECT_EQ(mergeWindow->LastResult().failures[0].reason.key,
              "no planned device of its type has its serial number, address or name");
    mergeWindow->findChild<QPushButton*>("ok")->click();
}

TEST_F(MergerCTest, AMergeThatWouldPairARealDeviceTwiceIsNotStarted)
{
    const int realDevid = AddFound(1, "NV-P44", 602);
    ASSERT_NE(realDevid, -1);
    AddPlanned(120, "NV-P44", "left");
    AddPlanned(120, "NV-P44", "right");
    window_->ShowMergerDlg(-1);
    app::MergerC& merger = window_->Maintenance()->Merger();
    QTableWidget* planned = merger.VirtualGrid();
    planned->setCurrentCell(0, app::MergerC::Index);
    merger.AddRemove(0);
    planned->item(1, app::MergerC::Serial)->setText("602"); // typed by hand
    app::ReceiveConfigC* mergeWindow = window_->MergeWindow();
    merger.Merge(0);
    EXPECT_FALSE(mergeWindow->isVisible()) << "nothing merged";
    const QStringList& shown = window_->Maintenance()->Prompts().History();
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown.back().contains("602: left, right")) << shown.back().toStdString();
}

TEST_F(MergerCTest, ATilesMergeDeviceOpensTheMergerOnItAndTheTileFollowsTheMerge)
{
    const int realDevid = AddFound(0, "NV-P12", 601);
    AddPlanned(120, "NV-P44", "delay tower");
    const int planned = AddPlanned(110, "NV-P12", "stage left");
    designer::Sonvard3Test1& designer = window_->Designer().Designer();
    const int tileIndex = designer.FindCtrl(planned);
    ASSERT_GE(tileIndex, 0);
    QPointer<designer::DCtrl> tile = designer.Tiles()[size_t(tileIndex)];
    const rack::MetreRect place = tile->Rect();

    designer.Canvas().Select({tile.data()});
    designer::PropertiesWindow& editor = designer.Properties();
    editor.SetElements({tile.data()});
    const int mergeRow = editor.RowOf(rack::Prop::MergeDevice);
    ASSERT_GE(mergeRow, 0) << "a planned tile offers \"Merge Device\"";
    editor.ApplyRow(mergeRow);
    app::MergerC& merger = window_->Maintenance()->Merger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return merger.isVisible(); }, 2000));
    QTableWidget* plannedGrid = merger.VirtualGrid();
    ASSERT_EQ(plannedGrid->rowCount(), 2);
    EXPECT_EQ(plannedGrid->currentRow(), 1) << "the tile's device is chosen";
    EXPECT_EQ(ShownRows(merger.PhysicalGrid()), (std::vector<bool>{true})) << "its candidates are shown";

    app::ReceiveConfigC* mergeWindow = window_->MergeWindow();
    mergeWindow->SetPause(0);
    QSignalSpy finished(mergeWindow, &app::ReceiveConfigC::MergeFinished);
    merger.AddRemove(0);
    merger.Merge(0);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(mergeWindow->LastResult().Text(), "MERGE RESULT: merged=1 not merged=0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window_->Devices().FindDeviceHandler(planned); }, 5000));
    QApplication::processEvents();
    EXPECT_EQ(designer.FindCtrl(planned), -1);
    ASSERT_EQ(designer.FindCtrl(realDevid), tileIndex) << "the planned device's tile now shows the real one";
    ASSERT_TRUE(tile) << "the tile stays";
    EXPECT_EQ(tile->GetDevice(), realDevid);
    EXPECT_EQ(tile->Rect(), place) << "in the place the plan gave it";
    EXPECT_TRUE(window_->Designer().IsPlacedInRack(realDevid));
    EXPECT_FALSE(window_->Designer().IsPlacedInRack(planned));
    mergeWindow->findChild<QPushButton*>("ok")->click();
}

} // namespace
