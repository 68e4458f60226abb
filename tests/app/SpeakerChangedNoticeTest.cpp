// The "Speaker Changed" notice of the main window: at clearing and at the exit question it lists
// exactly the devices whose channels carry a speaker-changed mark, "Open" reaches the speaker
// manager of that device on top of the notice, and a call from another thread returns only once
// the notice is closed.

#include "MainWindowFixture.h"
#include "ModalSteps.h"
#include "app/DeviceSpeakerChangedC.h"
#include "app/MaintenanceDialogs.h"
#include "app/SpeakerManagerC.h"
#include "device/CDeviceHandler.h"
#include "shell/DeviceSystem.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <atomic>
#include <thread>

namespace {

class SpeakerChangedNoticeTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        window_ = open();
        for (const char* name : {"left", "centre", "right"})
            devids_.push_back(PlanDevice(*window_, 120, "NV-P44", name));
    }

    void TearDown() override
    {
        if (window_) {
            window_->Devices().GUI_DeviceClose(2000);
            window_->EarlyClose();
        }
    }

    // The page changes channel c's speaker parameter: the channel no longer matches its speaker.
    void ChangeSpeakerParameter(int devid, int channel)
    {
        window_->Hub().PublishValue<int>(devid, model::Obj(5, uint16_t(14 + channel)), {30}, 0, nullptr);
    }

    app::DeviceSpeakerChangedC& Notice() { return window_->Maintenance()->SpeakerChangedNotice(); }
    bool NoticeShown() { return QApplication::activeModalWidget() == &Notice(); }

    std::vector<std::string> Column(int column)
    {
        std::vector<std::string> cells;
        QTableWidget* grid = Notice().DeviceGrid();
        for (int row = 0; row < grid->rowCount(); ++row)
            cells.push_back(grid->item(row, column)->text().toStdString());
        return cells;
    }

    std::unique_ptr<app::Sonvard3> window_;
    std::vector<int> devids_;
};

TEST_F(SpeakerChangedNoticeTest, ListsExactlyTheMarkedDevicesAndOpensTheirSpeakerManager)
{
    ChangeSpeakerParameter(devids_[0], 1);
    ChangeSpeakerParameter(devids_[2], 3);
    ASSERT_TRUE(window_->Devices().HasSpeakerChanges(devids_[0]));
    ASSERT_FALSE(window_->Devices().HasSpeakerChanges(devids_[1]));

    app::SpeakerManagerC& manager = window_->Maintenance()->SpeakerManager();
    std::vector<std::string> names;
    std::vector<std::string> numbers;
    int managerDevice = -1;
    int preselected = 0;
    bool noticeStayed = false;
    ModalSteps steps({
        [&] {
            if (!NoticeShown())
                return false;
            numbers = Column(0);
            names = Column(2);
            QDir().mkpath(SONVARD_BINARY_DIR "/test-output");
            Notice().grab().save(SONVARD_BINARY_DIR "/test-output/speaker_changed_notice.png");
            // Queued: the speaker manager runs its own loop, in which the next steps run.
            QMetaObject::invokeMethod(Notice().DeviceGrid()->findChild<QPushButton*>("open1"), "click",
                                      Qt::QueuedConnection);
            return true;
        },
        [&] {
            if (QApplication::activeModalWidget() != &manager)
                return false;
            managerDevice = manager.DeviceId();
            preselected = manager.OutputGrid()->currentRow();
            manager.findChild<QPushButton*>("close")->click();
            return true;
        },
        [&] {
            if (!NoticeShown())
                return false;
            noticeStayed = true;
            Notice().findChild<QPushButton*>("close")->click();
            return true;
        },
    });
    window_->AskStoreSystem(); // the exit question: every device, planned or real
    EXPECT_TRUE(steps.AllRan());
    EXPECT_EQ(numbers, (std::vector<std::string>{"0", "1"}));
    EXPECT_EQ(names, (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(managerDevice, devids_[2]);
    EXPECT_EQ(preselected, -1) << "no channel preselected";
    EXPECT_TRUE(noticeStayed) << "the notice is still open when the speaker manager closes";
    EXPECT_TRUE(window_->Devices().HasSpeakerChanges(devids_[2])) << "closing stores nothing";

    // Clearing the system names the planned devices it is about to delete.
    std::vector<std::string> cleared;
    ModalSteps clearing({[&] {
        if (!NoticeShown())
            return false;
        cleared = Column(2);
        Notice().SpeakerChangedClose();
        Notice().SpeakerChangedClose(); // a second close only closes
        return true;
    }});
    window_->ClearSystemCB();
    EXPECT_TRUE(clearing.AllRan());
    EXPECT_EQ(cleared, (std::vector<std::string>{"left", "right"}));
    EXPECT_EQ(window_->Devices().GetCount(), 0);
}

TEST_F(SpeakerChangedNoticeTest, ACallFromAnotherThreadWaitsUntilTheNoticeIsClosed)
{
    std::atomic<bool> returned{false};
    bool returnedWhileOpen = true;
    std::vector<std::string> types;
    std::vector<std::string> addresses;
    // The notice runs its own loop on the GUI thread; the steps close it from there.
    ModalSteps steps({[&] {
        if (!NoticeShown())
            return false;
        QTest::qWait(50);
        returnedWhileOpen = returned.load();
        types = Column(1);
        addresses = Column(3);
        Notice().findChild<QPushButton*>("close")->click();
        return true;
    }});
    std::thread caller([&] {
        window_->ShowDeviceSpeakerChanged({devids_[1]});
        returned = true;
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return returned.load(); }, 10000));
    caller.join();
    EXPECT_TRUE(steps.AllRan());
    EXPECT_FALSE(returnedWhileOpen);
    EXPECT_EQ(types, std::vector<std::string>{"NV-P44"});
    EXPECT_EQ(addresses, std::vector<std::string>{"0.0.0.0"});
}

} // namespace
