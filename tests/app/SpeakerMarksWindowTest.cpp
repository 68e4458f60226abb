// The speaker-change marks of devices on the network (simulated) through a user's walk in the
// running window: the devices found and added, their preset libraries written by the updater, the
// system saved, cleared and loaded again. None of that is a change of the user's against an
// output's speaker, so the "Speaker Changed" notice never shows; a value the user changes on a
// speaker-marked setting of a page does show it when the program ends, for that device alone.

#include "ModalAnswers.h"
#include "ModeAnswers.h"
#include "SimWindowFixture.h"
#include "SpeakerNoticeWatch.h"
#include "app/DeviceViews.h"
#include "app/LibraryTools.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "guiobj/CFactory.h"
#include "guiobj/MyEditDoubleSpin.h"
#include "libraries/LibraryOverview.h"
#include "shell/LoginState.h"
#include "shell/UserModes.h"
#include "support/LoopbackBlock.h"

#include <gtest/gtest.h>

namespace {

class SpeakerMarksWindowTest : public SimWindowTest {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        // The updater writes libraries in the manufacturer's mode.
        login_.State().ModeDialog(mode_, identity_);
        shell::SetLoginObject(&login_.State());
    }
    void TearDown() override
    {
        SimWindowTest::TearDown();
        shell::SetLoginObject(nullptr);
    }

    // The updater's preset library run for every device; the summary's title.
    QString UpdatePresetLibraries()
    {
        std::vector<QString> summaries;
        app::UpdaterTools& updater = window_->Updater();
        updater.SetPrompts({[&summaries](const QString& title, const QString&) { summaries.push_back(title); },
                            [](const QString&, const QString&, const QString&, const QString&) { return false; }});
        updater.ShowUpdateDlg();
        updater.Window().MarkAllCB(true);
        updater.UpdateLibrary(0);
        if (!QTest::qWaitFor([&summaries] { return !summaries.empty(); }, 30000))
            return "no summary";
        return summaries.front();
    }

    // The user types a new gain for the first output into the device's page.
    void ChangeFirstOutputGain(int devid)
    {
        window_->GetDeviceViews().ShowDeviceTab(devid);
        window_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
        std::vector<guiobj::CBase*> objects;
        window_->GetDeviceViews().DevicePage(devid)->CollectObjects(objects);
        for (guiobj::CBase* object : objects) {
            auto* field = dynamic_cast<guiobj::MyEditDouble*>(&object->GetWidget());
            if (!field || object->init.id != 26 || object->init.sid != 10)
                continue;
            field->setFocus();
            field->selectAll();
            QTest::keyClicks(field, "-6.5");
            QTest::keyClick(field, Qt::Key_Return);
            return;
        }
        ADD_FAILURE() << "no gain field of the first output";
    }

    ModeAnswers mode_{shell::LevelManufacturer};
};

TEST_F(SpeakerMarksWindowTest, StoredSettingsShowNoNoticeAUsersSpeakerChangeDoes)
{
    // A processor without speakers and an amplifier with a speaker library.
    const std::string processorAddress = testsupport::LoopbackAddress(1, 1);
    const std::string amplifierAddress = testsupport::LoopbackAddress(1, 2);
    OpenWithDevices({{processorAddress, 110}, {amplifierAddress, 120}});
    const int processor = AddFound(0, "NV-P12", 4801);
    const int amplifier = AddFound(1, "NV-P44", 4802);
    ASSERT_TRUE(QTest::qWaitFor([this] { return window_->Libraries().Overview().Index() != nullptr; }, 10000));
    const SpeakerNoticeWatch notices(*window_);

    ASSERT_EQ(UpdatePresetLibraries(), "successful Library Update");
    window_->Devices().ForEachHandler([this](device::CDeviceHandler& handler) {
        window_->Designer().PlaceDeviceCtrl(handler.GetDeviceInfo(), {});
    });
    const std::string file = userDir_.path().toStdString() + "/stage.dsy";
    ExportSystem(file);
    window_->ClearSystemCB();
    ImportSystem(file);
    ASSERT_EQ(window_->Devices().GetCount(), 4) << "two devices and their planned twins";
    for (int devid : window_->Devices().GetDeviceIds())
        EXPECT_FALSE(window_->Devices().HasSpeakerChanges(devid)) << devid;
    EXPECT_EQ(notices.Shown(), SpeakerNoticeWatch::Notices{});

    ChangeFirstOutputGain(amplifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->Devices().HasSpeakerChanges(amplifier); }, 2000));
    EXPECT_FALSE(window_->Devices().HasSpeakerChanges(processor));
    prompter_ = app::Prompter(false);
    ModalAnswers quit;
    quit.Box(QMessageBox::No);
    window_->close();
    EXPECT_TRUE(quit.AllAnswered());
    EXPECT_EQ(notices.Shown(), SpeakerNoticeWatch::Notices{{"NV-P44"}});
}

} // namespace
