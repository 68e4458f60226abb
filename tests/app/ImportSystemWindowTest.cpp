// "Import System" in the running window with devices on the network (simulated): the file holds
// the system the devices stood in, so it comes back as planned twins of them. The live page the
// user had in front stays in front and live, and quitting afterwards reports no speaker changes,
// as nobody touched a speaker setting.

#include "ModalAnswers.h"
#include "SimWindowFixture.h"
#include "SpeakerNoticeWatch.h"
#include "app/DeviceViews.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "guiobj/CFactory.h"
#include "guiobj/MeterKinds.h"
#include "shell/LiveRefresh.h"

#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ImportSystemWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        prompter_ = app::Prompter(false); // the window's own questions, answered below
        OpenWithDevices({{"127.0.40.1", 120}, {"127.0.40.2", 107}});
        front_ = AddFound(0, "NV-P44", 4400);
        second_ = AddFound(1, "NV-K3-4S", 4401);
        // Both stand in the rack, so that the system file holds them.
        window_->Devices().ForEachHandler([this](device::CDeviceHandler& handler) {
            window_->Designer().PlaceDeviceCtrl(handler.GetDeviceInfo(), {});
        });
        ModalAnswers save;
        save.File(file_);
        window_->ExportImportSystem(true);
        ASSERT_TRUE(save.AllAnswered());
        window_->Devices().GUI_SelectDevice(front_, false);
    }

    // The level meter of the first output on the page of devid moves with its device.
    bool PageIsLive(int devid)
    {
        guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
        std::vector<guiobj::CMeterObj<spec_dataobj::gain, int>*> meters;
        page->CollectObjects(meters);
        for (auto* meter : meters) {
            if (meter->init.id != 61004 || meter->init.sid != 100)
                continue;
            const double first = meter->CMeter::GetValue();
            return QTest::qWaitFor([&] { return meter->CMeter::GetValue() != first; }, 20 * shell::LiveRefresh::kPeriodMs);
        }
        return false;
    }

    void Import()
    {
        ModalAnswers load;
        load.Box(QMessageBox::No).File(file_); // the devices leave the system, their groups stay
        window_->ExportImportSystem(false);
        ASSERT_TRUE(load.AllAnswered());
        ASSERT_EQ(load.Unexpected(), 0);
        ASSERT_EQ(window_->Devices().GetCount(), 4) << "two devices and their planned twins";
    }

    const std::string file_ = userDir_.path().toStdString() + "/stage.dsy";
    int front_ = 0;
    int second_ = 0;
};

TEST_F(ImportSystemWindowTest, TheLivePageInFrontStaysInFrontAndLive)
{
    ASSERT_TRUE(PageIsLive(front_));
    Import();
    const int shown = window_->GetDeviceViews().CurrentDeviceTab();
    EXPECT_EQ(shown, front_);
    EXPECT_EQ(window_->Devices().GetSelectedDevice(), front_);
    EXPECT_TRUE(PageIsLive(shown));
}

TEST_F(ImportSystemWindowTest, QuittingAfterAnImportReportsNoSpeakerChange)
{
    Import();
    for (int devid : window_->Devices().GetDeviceIds())
        EXPECT_FALSE(window_->Devices().HasSpeakerChanges(devid)) << devid;
    // The store question answered No; no speaker notice follows.
    const SpeakerNoticeWatch notices(*window_);
    ModalAnswers quit;
    quit.Box(QMessageBox::No);
    window_->close();
    EXPECT_TRUE(quit.AllAnswered());
    EXPECT_EQ(notices.Shown(), SpeakerNoticeWatch::Notices{});
}

// The planned twins, which carry the real devices' names and addresses, get no row: the updater
// lists each real device once, at its place in the device list.
TEST_F(ImportSystemWindowTest, TheUpdaterListsEveryRealDeviceAndNoTwin)
{
    Import();
    window_->Updater().ShowUpdateDlg();
    const QTableWidget& grid = *window_->Updater().Window().Grid();
    ASSERT_EQ(grid.rowCount(), 2);
    const std::vector<int> order = window_->Devices().GetDeviceIds();
    const int expected[] = {front_, second_};
    for (int r = 0; r < 2; ++r) {
        SCOPED_TRACE(r);
        const int devid = grid.item(r, app::UpdaterC::ColDevId)->text().toInt();
        EXPECT_EQ(devid, expected[r]);
        const auto at = std::find(order.begin(), order.end(), devid);
        EXPECT_EQ(grid.item(r, app::UpdaterC::ColIndex)->text().toInt(), int(at - order.begin()));
    }
}

} // namespace
