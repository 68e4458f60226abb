// The speaker manager of the main window against simulated NV-P44 amplifiers (4 outputs, 72
// speaker slots): its rows, the preselected channel, a store that reaches the device's speaker
// store and name, a refused store shown as refused, an export the program reads back, a failed
// export that leaves no file, and a reopening for another device.

#include "ModalAnswers.h"
#include "SimWindowFixture.h"
#include "app/MaintenanceDialogs.h"
#include "app/SpeakerManagerC.h"
#include "app/TitledPrompts.h"
#include "device/DeviceFileKinds.h"
#include "sim/DeviceModel.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>

#include <filesystem>

namespace {

class SpeakerManagerTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        OpenWithDevices({{"127.0.37.1", 120}, {"127.0.37.2", 120}});
        first_ = AddFound(0, "NV-P44", 701);
        second_ = AddFound(1, "NV-P44", 702);
    }

    app::SpeakerManagerC& Manager() { return window_->Maintenance()->SpeakerManager(); }

    // Chooses the slot for the channel, names it and presses Store; the store's outcome.
    int Store(int channel, int slot, const QString& name)
    {
        QComboBox* chosen = Manager().SetSpeakerList(channel);
        chosen->setCurrentIndex(slot);
        emit chosen->activated(slot);
        Manager().SetNameField(channel)->setText(name);
        QSignalSpy finished(&Manager(), &app::SpeakerManagerC::StoreFinished);
        qobject_cast<QPushButton*>(Manager().OutputGrid()->cellWidget(channel, app::SpeakerManagerC::Store))->click();
        if (!finished.wait(10000))
            return 99;
        return finished.front().at(1).toInt();
    }

    int first_ = -1;
    int second_ = -1;
};

TEST_F(SpeakerManagerTest, StoreReachesTheDeviceARefusalIsShownAndAnExportReadsBack)
{
    // Channel 1 uses speaker 27 (slot 2) and the page chose speaker 27 for it.
    window_->Hub().PublishValue<int>(first_, model::Obj(5, 15), {27}, 0x100, nullptr);
    window_->Hub().PublishValue<int>(first_, model::Obj(61006, 11), {27}, 0x100, nullptr);
    ASSERT_TRUE(Manager().Fill(first_, 1));
    QTableWidget* outputs = Manager().OutputGrid();
    ASSERT_EQ(outputs->rowCount(), 4);
    EXPECT_EQ(outputs->item(3, app::SpeakerManagerC::Channel)->text(), "4");
    EXPECT_EQ(outputs->item(3, app::SpeakerManagerC::ChannelName)->text(), "CH Name4");
    ASSERT_EQ(Manager().SpeakerGrid()->rowCount(), 72);
    EXPECT_EQ(Manager().SpeakerGrid()->item(0, 1)->text(), "25: ---------");
    EXPECT_EQ(outputs->currentRow(), 1);
    EXPECT_EQ(Manager().SetSpeakerList(1)->currentIndex(), 2);
    EXPECT_EQ(Manager().SetNameField(1)->text(), "---------") << "the chosen speaker's name";
    EXPECT_EQ(Manager().ActualSpeakerList(1)->currentIndex(), 2);
    EXPECT_EQ(Manager().ActualSpeakerList(0)->currentIndex(), -1) << "speaker 0 has no slot";

    // Channel 1 stored as speaker 27 "Wedge L": the device keeps its objects and the name.
    ASSERT_EQ(Store(1, 2, "Wedge L"), 1);
    EXPECT_FALSE(simulator_->Model(0)->Stores().Speaker(27).empty());
    EXPECT_EQ(SimText(0, 9, 36), "Wedge L");
    EXPECT_EQ(Manager().SpeakerGrid()->item(2, 1)->text(), "27: Wedge L");
    EXPECT_EQ(Manager().SetSpeakerList(3)->itemText(2), "27: Wedge L");
    EXPECT_EQ(outputs->item(1, app::SpeakerManagerC::Channel)->foreground().color(), QColor(128, 0, 0))
        << "the channel using the stored slot";
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output");
    Manager().grab().save(SONVARD_BINARY_DIR "/test-output/speaker_manager.png");

    // A refused store changes no slot.
    simulator_->Device(0).Faults().refuseStores = true;
    EXPECT_LT(Store(2, 3, "Sub"), 0);
    EXPECT_EQ(Manager().SpeakerGrid()->item(3, 1)->text(), "28: ---------");
    EXPECT_TRUE(simulator_->Model(0)->Stores().Speaker(28).empty());
    ASSERT_FALSE(window_->Maintenance()->Prompts().History().isEmpty());
    EXPECT_TRUE(window_->Maintenance()->Prompts().History().back().contains("refused"))
        << window_->Maintenance()->Prompts().History().back().toStdString();
    simulator_->Device(0).Faults().refuseStores = false;

    // Export of channel 1, read back by the program; a folder that does not exist leaves nothing.
    QTemporaryDir folder;
    const std::string exported = folder.path().toStdString() + "/wedge.cspk";
    const std::string missing = folder.path().toStdString() + "/missing/wedge.cspk";
    ModalAnswers answers;
    answers.File(exported).File(missing);
    auto* exportButton = qobject_cast<QPushButton*>(outputs->cellWidget(1, app::SpeakerManagerC::Export));
    exportButton->click();
    exportButton->click();
    EXPECT_TRUE(answers.AllAnswered());
    ASSERT_TRUE(std::filesystem::exists(exported));
    EXPECT_EQ(window_->Devices().FindDeviceHandler(first_)->LoadDeviceFile(device::DeviceFileKind::Speaker, exported), 0);
    EXPECT_FALSE(std::filesystem::exists(folder.path().toStdString() + "/missing"));
    ASSERT_FALSE(prompter_.Shown().isEmpty());
    EXPECT_TRUE(prompter_.Shown().back().startsWith("Error writing file")) << prompter_.Shown().back().toStdString();

    // Closed and opened for the other device: only its rows, nothing preselected.
    Manager().SpeakerManagerClose();
    EXPECT_FALSE(Manager().IsFilled());
    EXPECT_EQ(outputs->rowCount(), 0);
    ASSERT_TRUE(Manager().Fill(second_, -1));
    EXPECT_EQ(Manager().findChild<QLineEdit*>("Info_IP")->text(), "127.0.37.2");
    EXPECT_EQ(outputs->rowCount(), 4);
    EXPECT_EQ(Manager().SpeakerGrid()->item(2, 1)->text(), "27: ---------");
    for (int row = 0; row < 4; ++row)
        EXPECT_EQ(Manager().SetSpeakerList(row)->currentIndex(), -1) << row;
    Manager().SpeakerManagerClose();
}

} // namespace
