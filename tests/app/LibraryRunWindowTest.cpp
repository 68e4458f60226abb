// The updater's library runs of the running program into a simulated NV-P44 (24 presets, 72
// speaker slots): a default library stored through the library dialog while the program runs is
// rated and written as stored (its title, version, slot names and entries together), and the
// shipped speaker library writes each loudspeaker's settings into the device's speaker slots,
// with the speaker-changed marks back at 0 as the device confirms each store; a marked device
// whose type ships no library is left out without changing a run's outcome.

#include "ModalAnswers.h"
#include "ModeAnswers.h"
#include "SimWindowFixture.h"
#include "support/LogCapture.h"

#include "app/LibraryDialogC.h"
#include "app/LibraryTools.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "base/LongWait.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryOverview.h"
#include "model/CryptClass2.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"
#include "platform/AtomicFile.h"
#include "shell/LoginState.h"
#include "shell/UserModes.h"
#include "sim/DeviceModel.h"

#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>

#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>

namespace {

// The first int of an object among a device's stored objects; -12345 when missing.
int StoredInt(const std::vector<sim::SimObject>& objects, uint16_t id, uint16_t sid)
{
    for (const sim::SimObject& object : objects)
        if (object.id == id && object.sid == sid && object.value.size() >= 4) {
            int32_t value = 0;
            std::memcpy(&value, object.value.data(), 4);
            return value;
        }
    return -12345;
}

int ListInt(const model::ObjectList& list, uint16_t id, uint16_t sid)
{
    const auto* object = dynamic_cast<const model::ObjectT<int>*>(list.FindObject(model::Obj(id, sid).Key()));
    return object && !object->data.empty() ? object->data.front() : -12345;
}

// A window whose updater's runs end in summaries the test reads.
class UpdaterRunsTest : public SimWindowTest {
protected:
    // "Library" (0) or "Speaker" (1) for every device from the updater; the first summary (as its
    // prompt recorded it).
    QString Run(int kind)
    {
        app::UpdaterTools& updater = window_->Updater();
        updater.ShowUpdateDlg();
        updater.Window().MarkAllCB(true);
        summaries_.clear();
        updater.UpdateLibrary(kind);
        if (!QTest::qWaitFor([this] { return !summaries_.empty(); }, 60000))
            return "no summary";
        return summaries_.front();
    }

    std::vector<QString> summaries_;
};

class LibraryRunWindowTest : public UpdaterRunsTest {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        login_.State().ModeDialog(mode_, identity_);
        shell::SetLoginObject(&login_.State());
        OpenWithDevices({{"127.0.47.1", 120}});
        devid_ = AddFound(0, "NV-P44", 801);
        // The summary notes whether the live-data polling was still off and whether the run still
        // held the window's job queue while it was shown.
        window_->Updater().SetPrompts(
            {[this](const QString& title, const QString&) {
                 summaries_.push_back(title);
                 pollingOffAtSummary_ = window_->Updater().IsLibraryUpdateRunning();
                 jobsFreeAtSummary_ = JobQueueTakesAJob(base::kLongWaitMs);
             },
             [](const QString&, const QString&, const QString&, const QString&) { return false; }});
        ASSERT_TRUE(QTest::qWaitFor([this] { return Overview().Index() != nullptr; }, 10000));
    }
    void TearDown() override
    {
        SimWindowTest::TearDown();
        shell::SetLoginObject(nullptr);
    }

    const libraries::LibraryOverview& Overview() { return window_->Libraries().Overview(); }
    device::CDeviceHandler& Handler() { return *window_->Devices().FindDeviceHandler(devid_); }

    ModeAnswers mode_{shell::LevelManufacturer};
    int devid_ = -1;
    bool pollingOffAtSummary_ = false;
    bool jobsFreeAtSummary_ = false;
};

TEST_F(LibraryRunWindowTest, ADefaultStoredWhileTheProgramRunsIsRatedAndWrittenAsStored)
{
    app::LibraryDialogC& dialog = window_->Libraries().Dialog();
    QTableWidget* devices = dialog.DeviceList(0);
    ASSERT_TRUE(QTest::qWaitFor([devices] { return devices->rowCount() > 0; }, 10000));
    int row = 0;
    while (row < devices->rowCount() && devices->item(row, 1)->text() != "NV-P44")
        ++row;
    ASSERT_LT(row, devices->rowCount());
    devices->setCurrentCell(row, 1);

    // The shipped default opened, its first preset renamed, its last one cleared, retitled, and
    // stored as default: exactly the file the overview read at start-up.
    ModalAnswers open;
    open.File(programDir_.path().toStdString() + "/data/products/NV-P44/NV-P44.cdlb");
    dialog.LoadLib(0);
    ASSERT_TRUE(open.AllAnswered());
    auto* first = static_cast<QLineEdit*>(dialog.SlotList(0)->cellWidget(1, 1));
    ASSERT_EQ(first->text(), "Flat");
    first->setText("Opening");
    emit first->editingFinished();
    dialog.ClearSlot(0, 12);
    dialog.Tabs()->widget(0)->findChild<QLineEdit*>("title")->setText("Tour");
    dialog.Tabs()->widget(0)->findChild<QSpinBox*>("version")->setValue(9);
    dialog.ExportLib(0, false);
    EXPECT_EQ(Overview().CheckVersion(Handler().GetDeviceInfo()).preset, 2) << "the device holds another library";

    ASSERT_EQ(Run(0), "successful Library Update");
    EXPECT_TRUE(pollingOffAtSummary_) << "the live-data polling stays off until the summary is closed";
    EXPECT_FALSE(window_->Updater().IsLibraryUpdateRunning());
    EXPECT_TRUE(jobsFreeAtSummary_) << "the summary waits for the user on the GUI thread, not the run";
    EXPECT_EQ(SimText(0, 9, 9), "Tour09") << "the stored title and version";
    EXPECT_EQ(SimText(0, 9, 10), "Opening") << "the stored slot name";
    const sim::LibraryStores& stores = simulator_->Model(0)->Stores();
    EXPECT_FALSE(stores.Preset(11).empty());
    EXPECT_TRUE(stores.Preset(12).empty()) << "the cleared preset was not written";
    ASSERT_TRUE(QTest::qWaitFor([this] { return Overview().CheckVersion(Handler().GetDeviceInfo()).preset == 1; },
                                10000))
        << "rated as stored once the device reports its library";
}

TEST_F(LibraryRunWindowTest, TheShippedSpeakerLibraryWritesEachLoudspeakersSettings)
{
    // Gain, delay, crossover, two equaliser bands and the limiter thresholds of output 0.
    const std::vector<std::pair<uint16_t, uint16_t>> keys = {{26, 10}, {24, 14}, {60, 11}, {60, 15},
                                                             {80, 16}, {80, 36}, {28, 10}, {28, 90}};
    const auto settingsOf = [&keys](const model::ObjectList& entry) {
        std::vector<int> values;
        for (const auto& [id, sid] : keys)
            values.push_back(ListInt(entry, id, sid));
        return values;
    };
    const auto shipped = Overview().FindSpeakerLibrary("NV-P44");
    ASSERT_TRUE(shipped);
    ASSERT_EQ(shipped->GetCount(), 72);
    std::set<std::vector<int>> settings;
    for (int i = 0; i < shipped->GetCount(); ++i)
        settings.insert(settingsOf((*shipped)[i]));
    EXPECT_EQ(settings.size(), 72u) << "every loudspeaker has settings of its own";

    // Sent whole it takes 72 stores: its first six, stored as the default while the program
    // runs, stand for it.
    model::DeviceObjectMap firstSix = libraries::StoredLibraryCopy(*shipped, libraries::LibraryFileKind::SpeakerLibrary);
    while (firstSix.GetCount() > 6)
        firstSix.Remove(firstSix.GetCount() - 1);
    std::string text = model::ToXML(firstSix, 0x120, false), error;
    ASSERT_EQ(model::CryptClass2().Crypt(text, text, identity_.FileKey), 0);
    ASSERT_TRUE(platform::WriteFileAtomically(
        programDir_.path().toStdString() + "/data/products/NV-P44/NV-P44.cslb", text, error)) << error;

    ASSERT_EQ(Run(1), "successful Library Update");
    EXPECT_EQ(SimText(0, 9, 6), "Speakers01");
    const sim::LibraryStores& stores = simulator_->Model(0)->Stores();
    for (int i = 0; i < 6; ++i) {
        const model::ObjectList& entry = (*shipped)[i];
        const int number = 25 + i;
        SCOPED_TRACE(number);
        const std::vector<sim::SimObject> stored = stores.Speaker(number);
        std::vector<int> values;
        for (const auto& [id, sid] : keys)
            values.push_back(StoredInt(stored, id, sid));
        EXPECT_EQ(values, settingsOf(entry)) << "the device keeps the loudspeaker's settings as its speaker";
        EXPECT_EQ(SimText(0, 9, uint16_t(9 + number)), entry.listname);
    }
    EXPECT_TRUE(stores.Speaker(31).empty());

    // The device confirmed the stores: no output counts as changed. A user's change of an
    // output's gain is a change of that output's speaker, until a speaker is loaded for it.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ(Handler().GetSpeakerChanges(channel), 0) << channel;
    window_->Hub().PublishValue<int>(devid_, model::Obj(26, 30), {-50}, 0, nullptr);
    EXPECT_EQ(Handler().GetSpeakerChanges(2), 1);
    EXPECT_EQ(Handler().GetSpeakerChanges(0), 0);
    EXPECT_TRUE(window_->Devices().HasSpeakerChanges(devid_));
    Handler().LoadSpeakerForChannel(2);
    EXPECT_EQ(Handler().GetSpeakerChanges(2), 0);
    EXPECT_FALSE(window_->Devices().HasSpeakerChanges(devid_));
}

// An NV-P44 with its shipped libraries and an NV-P12 whose type ships none (its preset library is
// not in the program folder, and the type has no speakers), both marked: the preset and the speaker run write the NV-P44, leave
// the NV-P12 out with a log line and succeed, naming it in the summary as left out; when the NV-P44
// refuses its stores, the run fails and names both.
class LibraryRunWithoutLibraryTest : public UpdaterRunsTest {
protected:
    void SetUp() override
    {
        UpdaterRunsTest::SetUp();
        const std::filesystem::path products = programDir_.path().toStdString() + "/data/products";
        for (const char* library : {"NV-P12/NV-P12.cdlb", "NV-P12/NV-P12.dlb"})
            std::filesystem::remove(products / library);
        login_.State().ModeDialog(mode_, identity_);
        shell::SetLoginObject(&login_.State());
        OpenWithDevices({{"127.0.48.1", 120}, {"127.0.48.2", 110}});
        NameSimDevice(0, "Stage left");
        NameSimDevice(1, "Monitor");
        const std::tuple<int, const char*, const char*> found[] = {{0, "NV-P44", "Stage left"}, {1, "NV-P12", "Monitor"}};
        for (const auto& [index, product, name] : found) {
            const int devid = AddFound(index, product, 801 + index);
            device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(devid);
            const std::string wanted = name;
            ASSERT_TRUE(QTest::qWaitFor([&] { return handler->GetUserName() == wanted; }, 3000)) << wanted;
        }
        window_->Updater().SetPrompts(
            {[this](const QString& title, const QString& text) { summaries_.push_back(title + "|" + text); },
             [](const QString&, const QString&, const QString&, const QString&) { return false; },
             [this](const QString& title, const QString& text, const QStringList& lines) {
                 summaries_.push_back(title + "|" + text + "|" + lines.join('\n'));
             }});
        ASSERT_TRUE(QTest::qWaitFor([this] { return window_->Libraries().Overview().Index() != nullptr; }, 10000));
        // The shipped speaker library's first six loudspeakers stand for it (72 stores take long).
        const auto shipped = window_->Libraries().Overview().FindSpeakerLibrary("NV-P44");
        ASSERT_TRUE(shipped);
        model::DeviceObjectMap firstSix =
            libraries::StoredLibraryCopy(*shipped, libraries::LibraryFileKind::SpeakerLibrary);
        while (firstSix.GetCount() > 6)
            firstSix.Remove(firstSix.GetCount() - 1);
        std::string text = model::ToXML(firstSix, 0x120, false), error;
        ASSERT_EQ(model::CryptClass2().Crypt(text, text, identity_.FileKey), 0);
        ASSERT_TRUE(platform::WriteFileAtomically((products / "NV-P44/NV-P44.cslb").string(), text, error)) << error;
    }
    void TearDown() override
    {
        UpdaterRunsTest::TearDown();
        shell::SetLoginObject(nullptr);
    }

    ModeAnswers mode_{shell::LevelManufacturer};
};

TEST_F(LibraryRunWithoutLibraryTest, ADeviceWhoseTypeShipsNoLibraryIsLeftOutAndTheRunsOutcomeStaysItsOwn)
{
    const struct {
        int kind;
        const char* summary;
        const char* logLine;
    } runs[] = {
        {0,
         "successful Library Update|Preset Library update Completed successfully for one or more devices.|"
         "Monitor, serial 802, 127.0.48.2: no preset library for its type",
         "UpdaterC::UpdateLibraryCB: No Valid Preset Library available for NV-P12"},
        {1,
         "successful Library Update|Speaker Library update Completed successfully for one or more devices.|"
         "Monitor, serial 802, 127.0.48.2: no speaker library for its type",
         "UpdaterC::UpdateLibraryCB: No Valid Speaker Library available for NV-P12"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.kind);
        testsupport::LogCapture log(base::LogWarning);
        EXPECT_EQ(Run(run.kind).toStdString(), run.summary);
        EXPECT_TRUE(log.Contains(run.logLine));
    }
    EXPECT_EQ(SimText(0, 9, 6), "Speakers01") << "the NV-P44 took the speaker library";
    EXPECT_FALSE(simulator_->Model(0)->Stores().Preset(1).empty()) << "and the preset library";

    // A device that really fails still fails the run; the one left out is named beside it.
    simulator_->Device(0).Faults().refuseStores = true;
    const QString failed = Run(0);
    EXPECT_TRUE(failed.startsWith("Error Library Update|Preset Library update does not Completed successfully for one "
                                  "or more devices.|Monitor, serial 802, 127.0.48.2: no preset library for its type\n"
                                  "Stage left, serial 801, 127.0.48.1: the device refused entry "))
        << failed.toStdString();
}

} // namespace
