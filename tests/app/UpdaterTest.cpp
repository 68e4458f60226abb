// The updater window: its grid of devices and states, the marking buttons, the row progress;
// and firmware runs of the running program into simulated devices, several in parallel, where
// every fault of the update protocol ends in its row and in the summary.

#include "FirmwareWindowFixture.h"

#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "base/LongWait.h"
#include "models/ModelHandler.h"
#include "shell/Translation.h"
#include "sim/DeviceModel.h"
#include "sim/SimObject.h"
#include "support/LogCapture.h"
#include "support/CutTexts.h"
#include "widgets/CProgressCtrl.h"

#include <QAbstractButton>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

namespace {

using app::UpdaterC;

libraries::UpdaterRow Row(int devid, int preset, int speaker, int firmware)
{
    libraries::UpdaterRow row;
    row.index = devid;
    row.devid = devid;
    row.typeName = "NV-P44";
    row.userName = "Amp " + std::to_string(devid);
    row.firmware = "NV-P44 V2.3";
    row.states = {preset, speaker, firmware};
    return row;
}

TEST(UpdaterWindowTest, StatesColourTheirCellsAndTheMarkButtonsFollowThem)
{
    UpdaterC window(nullptr);
    // Current preset library, old speaker library, no firmware shipped; and the other way round.
    window.Fill({Row(7, 1, 2, 0), Row(9, 2, 0, 2)});
    QTableWidget& grid = *window.Grid();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.item(0, UpdaterC::ColPresetLib)->background().color(), QColor(0, 255, 0));
    EXPECT_EQ(grid.item(0, UpdaterC::ColSpeakerVer)->background().color(), QColor(255, 0, 0));
    EXPECT_EQ(grid.item(0, UpdaterC::ColFirmware)->background().style(), Qt::NoBrush) << "nothing to compare";
    EXPECT_EQ(grid.item(0, UpdaterC::ColPresetState)->text(), "ACTUAL");
    EXPECT_EQ(grid.item(0, UpdaterC::ColFirmwareState)->text(), "");
    EXPECT_TRUE(grid.isColumnHidden(UpdaterC::ColDevId));
    // Any address fits its cell, with the margins a cell keeps on both sides.
    const int margin = grid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &grid) + 1;
    EXPECT_GE(grid.columnWidth(UpdaterC::ColIp), grid.fontMetrics().horizontalAdvance("255.255.255.255") + 2 * margin);

    using Marked = std::vector<std::pair<int, std::string>>;
    window.MarkAllCB(true);
    EXPECT_EQ(window.MarkedRows().size(), 2u);
    window.MarkOldCB(1);
    EXPECT_EQ(window.MarkedRows(), (Marked{{7, "NV-P44"}})) << "old speaker library only";
    window.MarkOldCB(2);
    EXPECT_EQ(window.MarkedRows(), (Marked{{9, "NV-P44"}}));
    grid.selectRow(0);
    window.MarkSelectedCB(true);
    EXPECT_EQ(window.MarkedRows().size(), 2u);
    window.MarkSelectedCB(false);
    EXPECT_EQ(window.MarkedRows(), (Marked{{9, "NV-P44"}}));

    // The bar: code 5 with total 0 restarts at 0 of 5, 1 steps, 0 fills; a text steps once more.
    CProgressCtrl* bar = window.ProgressOf(9);
    ASSERT_NE(bar, nullptr);
    window.SetProgress(9, 5, 0);
    EXPECT_EQ(std::make_pair(bar->GetActual(), bar->GetTotal()), std::make_pair(0, 5));
    window.SetProgress(9, 1, 0);
    EXPECT_EQ(bar->GetActual(), 1);
    window.SetProgress(9, -1, 0);
    EXPECT_EQ(bar->GetActual(), 1);
    window.SetProgressText(9, "updating...", QColor(0, 0, 255));
    EXPECT_EQ(bar->GetActual(), 2);
    EXPECT_EQ(bar->ShownText(), "updating...");
    window.SetProgress(9, 0, 0);
    EXPECT_EQ(bar->GetActual(), 5);
    window.SetProgress(4711, 1, 0); // no such row: nothing happens

    // A device far down a long device list shows its place whole.
    window.Fill({Row(103, 0, 0, 0)});
    EXPECT_GE(grid.columnWidth(UpdaterC::ColIndex), grid.fontMetrics().horizontalAdvance("103") + 2 * margin);
}

TEST(UpdaterWindowTest, RenamingInTheGridTakesOnlyAFreeName)
{
    UpdaterC window(nullptr);
    std::vector<std::pair<int, std::string>> renamed;
    std::vector<QString> messages;
    window.SetActions({{}, {}, [&](int devid, const std::string& name) {
                           renamed.emplace_back(devid, name);
                           return name != "Taken";
                       },
                       [&](const QString& text) { messages.push_back(text); }});
    window.Fill({Row(3, 0, 0, 0)});
    QTableWidgetItem* name = window.Grid()->item(0, UpdaterC::ColName);
    name->setText("Amp 3");
    EXPECT_TRUE(renamed.empty()) << "the same name changes nothing";
    name->setText("Taken");
    EXPECT_EQ(messages, std::vector<QString>{"Please Check Filename"});
    EXPECT_EQ(name->text(), "Amp 3") << "the old name comes back";
    name->setText("Stage left");
    EXPECT_EQ(renamed.back(), std::make_pair(3, std::string("Stage left")));
    EXPECT_EQ(messages.size(), 1u);
}

class UpdaterRunWindowTest : public FirmwareWindowTest {
protected:
    // Answers the updater's boxes; the summary keeps the rows' texts as they were then, and each
    // box after a run notes whether the run still held the window's job queue meanwhile.
    void AnswerBoxes(bool confirmFirmware)
    {
        app::UpdaterTools& updater = window_->Updater();
        updater.SetTimings(firmware::FirmwareTimings{}.Scaled(4));
        updater.SetPrompts({[this, &updater](const QString& title, const QString& text) {
                                messages_.emplace_back(title, text);
                                for (int r = 0; r < updater.Window().Grid()->rowCount(); ++r) {
                                    const int devid = updater.Window().Grid()->item(r, UpdaterC::ColDevId)->text().toInt();
                                    rowTexts_[devid] = updater.Window().ProgressOf(devid)->ShownText();
                                }
                                jobsFreeWhileShown_[title] = JobQueueTakesAJob(base::kLongWaitMs);
                            },
                            [this, confirmFirmware](const QString& title, const QString&, const QString&, const QString&) {
                                questions_.push_back(title);
                                if (title == "Exit Updater")
                                    jobsFreeWhileShown_[title] = JobQueueTakesAJob(base::kLongWaitMs);
                                return title == "Firmware Update" && confirmFirmware;
                            }});
    }

    std::vector<std::pair<QString, QString>> messages_;
    std::vector<QString> questions_;
    std::map<int, QString> rowTexts_;
    std::map<QString, bool> jobsFreeWhileShown_;
};

TEST_F(UpdaterRunWindowTest, ParallelUpdatesEndEachInItsRowAndOnlyWholeImagesCountAsDone)
{
    struct Fault {
        const char* what;
        std::function<void(sim::FirmwareFaults&)> set;
        const char* row;
        bool partlyWritten = false; // failed once the header, erase or pages had begun
    };
    const Fault faults[] = {
        {"none", [](sim::FirmwareFaults&) {}, "OK"},
        {"connection refused", [](sim::FirmwareFaults& f) { f.refuseConnections = true; }, "ERROR"},
        {"identity object missing", [](sim::FirmwareFaults& f) { f.missingIdentitySid = 12; }, "ERROR"},
        {"another manufacturer", [](sim::FirmwareFaults& f) { f.wrongKennung = true; }, "ERROR"},
        {"another version", [](sim::FirmwareFaults& f) { f.wrongVersion = true; }, "ERROR"},
        {"no header answer", [](sim::FirmwareFaults& f) { f.header.Set(sim::AnswerFault::Silent); }, "ERROR", true},
        {"erase refused", [](sim::FirmwareFaults& f) { f.erase.Set(sim::AnswerFault::Error); }, "ERROR", true},
        {"no answer for page 2", [](sim::FirmwareFaults& f) {
             f.page.Set(sim::AnswerFault::Silent);
             f.faultPage = 2;
         }, "ERROR", true},
        {"page 1 on the second try", [](sim::FirmwareFaults& f) {
             f.page.Set(sim::AnswerFault::SecondTry);
             f.faultPage = 1;
         }, "OK"},
        {"link dropped after page 1", [](sim::FirmwareFaults& f) { f.dropAfterPage = 1; }, "ERROR", true},
        {"no answer to the end command", [](sim::FirmwareFaults& f) { f.end.Set(sim::AnswerFault::Silent); }, "OK"},
        {"a restart after the first end", [](sim::FirmwareFaults& f) { f.restartAfterEnd = true; }, "OK"},
        {"end command refused", [](sim::FirmwareFaults& f) { f.end.Set(sim::AnswerFault::Error); }, "ERROR", true},
        {"update start refused", [](sim::FirmwareFaults& f) { f.start.Set(sim::AnswerFault::Error); }, "OK"},
        {"page 0 late: the late answer counts", [](sim::FirmwareFaults& f) {
             f.page.Set(sim::AnswerFault::Late, 300);
             f.faultPage = 0;
         }, "OK"},
    };
    const int count = int(std::size(faults));
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(count, 34));
    std::vector<int> devids;
    for (int i = 0; i < count; ++i) {
        devids.push_back(AddFound(i, kProduct, 5000 + i));
        faults[i].set(simulator_->Device(i).Firmware().Faults());
    }
    simulator_->Wake();
    AnswerBoxes(true);

    app::UpdaterTools& updater = window_->Updater();
    updater.ShowUpdateDlg();
    ASSERT_EQ(updater.Window().Grid()->rowCount(), count);
    updater.Window().MarkAllCB(true);
    std::vector<int> linksBefore;
    for (int i = 0; i < count; ++i)
        linksBefore.push_back(simulator_->Device(i).Connections());
    updater.UpdateFirmware();
    ASSERT_TRUE(QTest::qWaitFor([&] { return questions_.size() == 2; }, 60000));

    EXPECT_EQ(questions_, (std::vector<QString>{"Firmware Update", "Exit Updater"}));
    EXPECT_EQ(messages_.front().first, "Error Firmware Update");
    for (int i = 0; i < count; ++i) {
        sim::SimDevice& device = simulator_->Device(i);
        EXPECT_EQ(rowTexts_[devids[size_t(i)]], faults[i].row) << faults[i].what;
        const bool done = std::string(faults[i].row) == "OK";
        EXPECT_EQ(device.Firmware().ImagesTaken(), done ? 1 : 0) << faults[i].what;
        if (done) {
            EXPECT_EQ(device.Firmware().LastImage(), Padded()) << faults[i].what;
        }
    }
    // Each device was let go for its update. One that took the release, or that nothing was
    // written to, is taken up again once it answers (one that refuses connections stays
    // disconnected).
    for (int i = 0; i < count; ++i) {
        const device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devids[size_t(i)]);
        if (faults[i].partlyWritten)
            continue;
        if (std::string(faults[i].what) == "connection refused") {
            EXPECT_FALSE(handler.IsConnected());
            continue;
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return handler.IsConnected(); }, 30000)) << "taken up again: " << faults[i].what;
        // The update's own link and the handler's new one (the simulator counts a link once it
        // has accepted it, a moment after the handler sees it open).
        const sim::SimDevice& device = simulator_->Device(i);
        EXPECT_TRUE(QTest::qWaitFor([&] { return device.Connections() >= linksBefore[size_t(i)] + 2; }, 10000))
            << "let go: " << faults[i].what << ": " << device.Connections() << " links";
    }
    // One whose flash stopped part way may hold no whole firmware: by then it has had no link but
    // the update's own, and none will come, for it has no retry left, until the user reconnects it.
    for (int i = 0; i < count; ++i) {
        if (!faults[i].partlyWritten)
            continue;
        const auto& handler =
            dynamic_cast<const models::ModelHandler&>(*window_->Devices().FindDeviceHandler(devids[size_t(i)]));
        EXPECT_FALSE(handler.IsConnected()) << faults[i].what;
        EXPECT_EQ(handler.RetriesLeft(), 0) << faults[i].what;
        EXPECT_FALSE(handler.IsReconnecting()) << faults[i].what;
        EXPECT_EQ(simulator_->Device(i).Connections(), linksBefore[size_t(i)] + 1) << faults[i].what;
    }
    std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
    updater.Window().grab().save(SONVARD_BINARY_DIR "/test-output/app/updater.png");
}

TEST_F(UpdaterRunWindowTest, AllDevicesFlashedIsASuccessAndCancelLeavesTheConnections)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 37));
    const int first = AddFound(0, kProduct, 5000);
    const int second = AddFound(1, kProduct, 5001);
    app::UpdaterTools& updater = window_->Updater();

    AnswerBoxes(false);
    updater.ShowUpdateDlg();
    updater.Window().MarkAllCB(true);
    updater.UpdateFirmware();
    EXPECT_EQ(questions_, std::vector<QString>{"Firmware Update"});
    QTest::qWait(300);
    EXPECT_TRUE(window_->Devices().FindDeviceHandler(first)->IsConnected()) << "Cancel keeps the connection";
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(simulator_->Device(0).Firmware().Erases(), 0);

    AnswerBoxes(true);
    questions_.clear();
    updater.UpdateFirmware();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.empty(); }, 30000));
    EXPECT_EQ(messages_.front().first, "successful Firmware Update");
    EXPECT_EQ(rowTexts_[first], "OK");
    EXPECT_EQ(rowTexts_[second], "OK");
    EXPECT_EQ(simulator_->Device(1).Firmware().LastHeader().revision, 5);
    EXPECT_EQ(simulator_->Device(1).Store().Read(1, 12)->value, (std::vector<uint8_t>{5, 0, 2, 0}))
        << "the device reports the new version";
    // The boxes wait for the user on the GUI thread, not the run: a job queued meanwhile runs.
    EXPECT_TRUE(jobsFreeWhileShown_["successful Firmware Update"]);
    EXPECT_TRUE(jobsFreeWhileShown_["Exit Updater"]);
}

// "Mark" and "Firmware" with a device whose type ships no release: it is left out with its log line
// and the run that flashed the others succeeds.
TEST_F(UpdaterRunWindowTest, ADeviceWithoutAReleaseLeavesTheOutcomeAsItIs)
{
    constexpr int kUnreleasedType = 112;
    std::filesystem::remove(programDir_.path().toStdString() + "/data/Firmware/NV-P24.cfg");
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 43, {kType, kUnreleasedType}));
    const int released = AddFound(0, kProduct, 5000);
    const int unreleased = AddFound(1, "NV-P24", 5001);
    AnswerBoxes(true);
    app::UpdaterTools& updater = window_->Updater();
    updater.ShowUpdateDlg();
    testsupport::LogCapture log(base::LogWarning);
    updater.Window().MarkAllCB(true);
    updater.UpdateFirmware();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !messages_.empty(); }, 30000));

    EXPECT_EQ(messages_.front().first.toStdString(), "successful Firmware Update");
    EXPECT_EQ(rowTexts_[released].toStdString(), "OK");
    EXPECT_EQ(rowTexts_[unreleased].toStdString(), "") << "the log line alone";
    EXPECT_TRUE(log.Contains("UpdaterC::UpdateFirmwareWQ: ActFirmware not found " + std::to_string(unreleased)));
    EXPECT_EQ(simulator_->Device(0).Firmware().ImagesTaken(), 1);
    EXPECT_EQ(simulator_->Device(1).Firmware().Erases(), 0);
}

TEST_F(UpdaterRunWindowTest, PlannedDevicesGetNoRowAndTheMenuOpensTheWindow)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(1, 38));
    window_->AddVirtualDeviceCB(kType, kProduct);
    const int real = AddFound(0, kProduct, 5000);
    window_->Commands().Run({shell::MenuEntryKind::Action, "Updater", {}, shell::MenuCommand::Updater});
    UpdaterC& updater = window_->Updater().Window();
    EXPECT_TRUE(updater.isVisible());
    ASSERT_EQ(updater.Grid()->rowCount(), 1);
    EXPECT_EQ(updater.Grid()->item(0, UpdaterC::ColIndex)->text(), "1") << "the planned device's index is skipped";
    EXPECT_EQ(updater.Grid()->item(0, UpdaterC::ColDevId)->text().toInt(), real);
    EXPECT_EQ(updater.Grid()->item(0, UpdaterC::ColIp)->text().toStdString(), testsupport::LoopbackAddress(38, 1));
    EXPECT_EQ(updater.Grid()->item(0, UpdaterC::ColFirmwareState)->text(), "UPDATE");
}

// The widths the user drags the grid's columns to stay when the grid is filled again, as at the end
// of every run; the first filling sizes the columns to their contents.
TEST_F(UpdaterRunWindowTest, ARefillKeepsTheColumnWidthsTheUserSet)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 38));
    AddFound(0, kProduct, 5000);
    AddFound(1, kProduct, 5000);
    window_->Commands().Run({shell::MenuEntryKind::Action, "Updater", {}, shell::MenuCommand::Updater});
    UpdaterC& updater = window_->Updater().Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&updater));
    QTableWidget& grid = *updater.Grid();
    ASSERT_EQ(grid.rowCount(), 2);
    QHeaderView& header = *grid.horizontalHeader();
    // Drags the right edge of a column's header by dx pixels.
    const auto drag = [&header](int column, int dx) {
        const QPoint edge(header.sectionViewportPosition(column) + header.sectionSize(column) - 1, header.height() / 2);
        QTest::mousePress(header.viewport(), Qt::LeftButton, {}, edge);
        QTest::mouseMove(header.viewport(), edge + QPoint(dx / 2, 0));
        QTest::mouseMove(header.viewport(), edge + QPoint(dx, 0));
        QTest::mouseRelease(header.viewport(), Qt::LeftButton, {}, edge + QPoint(dx, 0));
    };
    const int firmware = grid.columnWidth(UpdaterC::ColFirmware);
    const int name = grid.columnWidth(UpdaterC::ColName);
    const int type = grid.columnWidth(UpdaterC::ColTypeId);
    drag(UpdaterC::ColFirmware, 60);
    drag(UpdaterC::ColName, -20);
    ASSERT_EQ(grid.columnWidth(UpdaterC::ColFirmware), firmware + 60) << "the drag reached the header";
    ASSERT_EQ(grid.columnWidth(UpdaterC::ColName), name - 20);

    window_->Updater().FillGrid();
    ASSERT_EQ(grid.rowCount(), 2);
    EXPECT_EQ(grid.columnWidth(UpdaterC::ColFirmware), firmware + 60);
    EXPECT_EQ(grid.columnWidth(UpdaterC::ColName), name - 20);
    EXPECT_EQ(grid.columnWidth(UpdaterC::ColTypeId), type) << "a column the user left keeps its own width";
    updater.close();
}

// After a scan's devices were added, the question that offers the updater names the real devices
// that need an update and what they need; a planned one, which the updater does not list, is not
// asked about.
TEST_F(UpdaterRunWindowTest, TheUpdateQuestionNamesTheDevicesThatNeedAnUpdate)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 39));
    AddPlanned(kType, kProduct, "Stage planned");
    NameSimDevice(0, "Stage left");
    NameSimDevice(1, "Stage right");
    device::CDeviceHandler* left = window_->Devices().FindDeviceHandler(AddFound(0, kProduct, 5000));
    device::CDeviceHandler* right = window_->Devices().FindDeviceHandler(AddFound(1, kProduct, 5001));
    // The names come from the devices once connected.
    ASSERT_TRUE(QTest::qWaitFor([&] { return left->GetUserName() == "Stage left" && right->GetUserName() == "Stage right"; },
                                3000));
    QString asked;
    window_->Updater().SetPrompts({[](const QString&, const QString&) {},
                                   [&asked](const QString&, const QString& text, const QString&, const QString&) {
                                       asked = text;
                                       return false;
                                   }});
    window_->Updater().AskForUpdatesCB(true);
    EXPECT_TRUE(asked.startsWith("One or more devices need Preset, Speaker or Firmware Update.")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("Stage left (NV-P44): ")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("Stage right (NV-P44): ")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("Firmware")) << asked.toStdString();
    EXPECT_FALSE(asked.contains("Stage planned")) << asked.toStdString();
    EXPECT_EQ(asked.count('\n'), 3) << "the question, a blank line and the two real devices: " << asked.toStdString();
}

// The updater's own boxes as a user meets them: each is read, pictured, and answered with a
// click on one of its buttons (by the button's text); the updater stands behind them.
class UpdaterBoxAnswers {
public:
    struct Box {
        QString title;
        QString text;
    };
    // answers: box title -> the text of the button to click; whileShown: box title -> what the
    // test does while that box stands (it may wait), before the button is clicked.
    using WhileShown = std::map<QString, std::function<void()>>;
    explicit UpdaterBoxAnswers(std::map<QString, QString> answers, std::string picturePrefix,
                               WhileShown whileShown = {})
        : answers_(std::move(answers)), picturePrefix_(std::move(picturePrefix)), whileShown_(std::move(whileShown))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start();
    }
    const std::vector<Box>& Shown() const { return shown_; }
    bool Saw(const QString& title) const
    {
        return std::any_of(shown_.begin(), shown_.end(), [&](const Box& box) { return box.title == title; });
    }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_)
            return;
        answered_ = box;
        shown_.push_back({box->windowTitle(), box->text()});
        // Pictured as it stands over the updater, once it is drawn.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box));
        QTest::qWait(200);
        const std::string picture = SONVARD_BINARY_DIR "/test-output/app/" + picturePrefix_ + "-"
                                    + std::to_string(shown_.size()) + ".png";
        std::filesystem::create_directories(SONVARD_BINARY_DIR "/test-output/app");
        if (QScreen* screen = QGuiApplication::primaryScreen(); screen && QGuiApplication::platformName() == "xcb")
            screen->grabWindow(0).save(QString::fromStdString(picture));
        else
            box->grab().save(QString::fromStdString(picture));
        const QString wanted = answers_.count(box->windowTitle()) ? answers_[box->windowTitle()] : QString("OK");
        if (const auto during = whileShown_.find(box->windowTitle()); during != whileShown_.end()) {
            const QString title = box->windowTitle();
            during->second();
            if (!answered_) {
                ADD_FAILURE() << title.toStdString() << " was closed while the test looked on";
                return;
            }
        }
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == wanted) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no button " << wanted.toStdString() << " in " << box->windowTitle().toStdString();
        box->reject();
    }

    std::map<QString, QString> answers_;
    std::string picturePrefix_;
    QTimer timer_;
    WhileShown whileShown_;
    QPointer<QMessageBox> answered_;
    std::vector<Box> shown_;
};

class UpdaterSummaryWindowTest : public FirmwareWindowTest {
protected:
    // The updater opened over the devices, every row marked with "Mark", and "Firmware" clicked;
    // returns when the run's boxes were answered ("Ok" to start, "No" to leaving the updater).
    std::vector<UpdaterBoxAnswers::Box> RunFirmwareOfAllRows(const std::string& pictures)
    {
        return RunOfAllRows("upfirm", "Exit Updater", pictures);
    }

    // The same with the button named run, until the box titled last was answered.
    std::vector<UpdaterBoxAnswers::Box> RunOfAllRows(const char* run, const QString& last, const std::string& pictures)
    {
        // The update keeps the product's own waits: the devices that answer must do so within
        // them even on a machine busy with other tests (a quarter of them was not enough), so
        // that each device fails where its fault is and nowhere earlier.
        app::UpdaterTools& updater = window_->Updater();
        updater.ShowUpdateDlg();
        UpdaterC& dialog = updater.Window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(dialog.findChild<QPushButton*>("all"), Qt::LeftButton);
        UpdaterBoxAnswers boxes({{"Firmware Update", "Ok"}, {"Exit Updater", "No"}}, pictures);
        QTest::mouseClick(dialog.findChild<QPushButton*>(run), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.Saw(last); }, 60000));
        QTest::qWait(100);
        return boxes.Shown();
    }

    // The simulated devices named, found and connected, each with serial 5000 + its index.
    void AddNamed(const std::vector<std::string>& names)
    {
        for (size_t i = 0; i < names.size(); ++i) {
            NameSimDevice(int(i), names[i]);
            device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(AddFound(int(i), kProduct, 5000 + int(i)));
            ASSERT_TRUE(QTest::qWaitFor([&] { return handler->GetUserName() == names[i]; }, 3000)) << names[i];
        }
    }

    // The "Firmware" cell of the device's row in the updater.
    QTableWidgetItem* FirmwareCell(int devid)
    {
        QTableWidget& grid = *window_->Updater().Window().Grid();
        for (int r = 0; r < grid.rowCount(); ++r)
            if (grid.item(r, UpdaterC::ColDevId)->text().toInt() == devid)
                return grid.item(r, UpdaterC::ColFirmware);
        return nullptr;
    }

    static QString Line(const std::string& name, int serial, const std::string& address, const char* what)
    {
        return QString("%1, serial %2, %3: %4").arg(QString::fromStdString(name)).arg(serial).arg(
            QString::fromStdString(address), what);
    }
};

// A run in which devices fail as a network lets them (one drops in the middle of its pages, one is
// switched off, one is silent, others refuse a step): the summary box names every device that
// failed, with its serial, address and what failed, and none that took the update; once it is
// closed the grid is filled again as before.
TEST_F(UpdaterSummaryWindowTest, TheSummaryNamesEveryDeviceThatFailedAndWhatFailed)
{
    struct Row {
        const char* name;
        std::function<void(sim::SimDevice&)> fault;
        const char* what; // null: updated
    };
    const Row rows[] = {
        {"Stage left", [](sim::SimDevice&) {}, nullptr},
        {"Stage right", [](sim::SimDevice& d) { d.Firmware().Faults().dropAfterPage = 1; },
         "the connection was lost at page 2"},
        {"Balcony", [](sim::SimDevice& d) { d.Firmware().Faults().refuseConnections = true; }, "no connection"},
        {"Delay ring", [](sim::SimDevice& d) { d.Faults().silent = true; }, "the device did not report its identity"},
        {"Fill", [](sim::SimDevice& d) { d.Firmware().Faults().wrongKennung = true; },
         "the device is of another manufacturer"},
        {"Sub array", [](sim::SimDevice& d) { d.Firmware().Faults().erase.Set(sim::AnswerFault::Error); },
         "the device did not confirm the erase"},
        {"Monitor", [](sim::SimDevice& d) {
             d.Firmware().Faults().page.Set(sim::AnswerFault::Silent);
             d.Firmware().Faults().faultPage = 2;
         }, "the device did not confirm page 2"},
        {"Front fill", [](sim::SimDevice&) {}, nullptr},
    };
    const int count = int(std::size(rows));
    prompter_ = app::Prompter(false); // the updater's own boxes
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(count, 44));
    for (int i = 0; i < count; ++i)
        NameSimDevice(i, rows[i].name);
    for (int i = 0; i < count; ++i) {
        device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(AddFound(i, kProduct, 5000 + i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return handler->GetUserName() == rows[i].name; }, 3000)) << rows[i].name;
    }
    for (int i = 0; i < count; ++i)
        rows[i].fault(simulator_->Device(i));
    simulator_->Wake();

    const auto boxes = RunFirmwareOfAllRows("updater-summary");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].title, "Error Firmware Update");
    const QString summary = boxes[1].text;
    EXPECT_TRUE(summary.startsWith("Firmware update does not Completed successfuly for one or more devices. Restart "
                                   "device and try again!"))
        << summary.toStdString();
    for (int i = 0; i < count; ++i) {
        const QString line = Line(rows[i].name, 5000 + i, testsupport::LoopbackAddress(44, i + 1),
                                  rows[i].what ? rows[i].what : "");
        if (rows[i].what)
            EXPECT_TRUE(summary.contains(line)) << line.toStdString() << "\n" << summary.toStdString();
        else
            EXPECT_FALSE(summary.contains(QString::fromStdString(rows[i].name))) << rows[i].name;
        EXPECT_EQ(simulator_->Device(i).Firmware().ImagesTaken(), rows[i].what ? 0 : 1) << rows[i].name;
    }
    EXPECT_EQ(window_->Updater().Window().Grid()->rowCount(), count) << "filled again";
}

// Three devices take the release: each is taken up again once it answers after its update, and
// what it runs is read with it. Without a new scan the updater, still open, shows the new release
// in green, the device list's lamps are green again, and a store reaches every device.
TEST_F(UpdaterSummaryWindowTest, UpdatedDevicesComeBackWithTheirNewRelease)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(3, 52));
    for (int i = 0; i < 3; ++i) // found by a scan as what they are
        simulator_->Device(i).Store().Put(sim::SimObject::Ints(9, 7, sim::TextWords(kProduct)));
    const std::vector<int> devids = AddScanned({0, 1, 2});
    ASSERT_EQ(devids.size(), 3u);
    UpdaterC& updater = window_->Updater().Window();
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);

    window_->Updater().ShowUpdateDlg();
    for (int devid : devids) {
        ASSERT_NE(FirmwareCell(devid), nullptr);
        EXPECT_EQ(FirmwareCell(devid)->text(), "Sonvard V2.3");
        EXPECT_EQ(FirmwareCell(devid)->background().color(), red);
    }
    const auto boxes = RunFirmwareOfAllRows("updater-comeback");
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[1].title, "successful Firmware Update");
    ASSERT_TRUE(updater.isVisible()) << "the user stays in the updater";
    // Release 2.5 of "NV-P44" in place of the 2.3 the devices ran under their own name.
    for (int devid : devids) {
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const QTableWidgetItem* cell = FirmwareCell(devid);
            return cell && cell->text() == "NV-P44 V2.5" && cell->background().color() == green;
        }, 30000)) << "device " << devid << ": " << (FirmwareCell(devid) ? FirmwareCell(devid)->text().toStdString() : "");
        device::CDeviceHandler* handler = window_->Devices().FindDeviceHandler(devid);
        ASSERT_TRUE(QTest::qWaitFor([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 10000));
        const auto& tile = dynamic_cast<deviceui::DeviceCtrl&>(*handler->GetControl());
        EXPECT_EQ(tile.LampColor(), green);
    }
    // The updater opened again shows the same; the devices were not found anew.
    updater.reject();
    window_->Updater().ShowUpdateDlg();
    for (int devid : devids) {
        ASSERT_NE(FirmwareCell(devid), nullptr);
        EXPECT_EQ(FirmwareCell(devid)->text(), "NV-P44 V2.5");
        EXPECT_NE(FirmwareCell(devid)->background().color(), red);
    }
    EXPECT_EQ(window_->Devices().GetCount(), 3);

    QStatusBar* status = window_->statusBar();
    status->clearMessage();
    window_->StoreAllDevices();
    EXPECT_TRUE(QTest::qWaitFor([&] { return status->currentMessage() == "Parameter stored on devices"; }, 10000))
        << status->currentMessage().toStdString();
}

// One device's flash stops at page 2, leaving it partly programmed; the other takes the release.
// While the summary stands, and after the user has closed it, the program neither links the
// failed device nor writes to it, and the summary tells the user how to take it up again; the
// other device is back meanwhile with its new release. Once the user has restarted the failed
// device and chooses "Reconnect" in its menu, it is back too.
TEST_F(UpdaterSummaryWindowTest, APartlyWrittenDeviceIsLeftAloneUntilTheUserReconnectsIt)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 53));
    ASSERT_NO_FATAL_FAILURE(AddNamed({"Stage left", "Stage right"}));
    shell::DeviceSystem& devices = window_->Devices();
    const auto named = [&devices](const std::string& name) -> models::ModelHandler* {
        for (int devid : devices.GetDeviceIds())
            if (devices.FindDeviceHandler(devid)->GetUserName() == name)
                return dynamic_cast<models::ModelHandler*>(devices.FindDeviceHandler(devid));
        return nullptr;
    };
    ASSERT_NE(named("Stage left"), nullptr);
    ASSERT_NE(named("Stage right"), nullptr);
    models::ModelHandler& flashed = *named("Stage left");
    models::ModelHandler& failed = *named("Stage right");
    const auto lamp = [](device::CDeviceHandler& handler) {
        return dynamic_cast<deviceui::DeviceCtrl&>(*handler.GetControl()).LampColor();
    };
    sim::SimDevice& failing = simulator_->Device(1);
    failing.Firmware().Faults().page.Set(sim::AnswerFault::Silent);
    failing.Firmware().Faults().faultPage = 2;
    const int linksBefore = failing.Connections();

    app::UpdaterTools& tools = window_->Updater();
    tools.ShowUpdateDlg();
    UpdaterC& updater = tools.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&updater));
    const QColor red(255, 0, 0);
    const QColor green(0, 255, 0);
    // The failed device has had no link but the update's own, and none will come: it has no retry
    // left and no reconnect under way.
    const auto leftAlone = [&](const char* when) {
        EXPECT_FALSE(failed.IsConnected()) << when;
        EXPECT_EQ(failed.GetLife().state, device::LifeState::FlashFailed) << when;
        EXPECT_EQ(lamp(failed), red) << when;
        EXPECT_EQ(failed.RetriesLeft(), 0) << when;
        EXPECT_FALSE(failed.IsReconnecting()) << when;
        EXPECT_EQ(failing.Connections(), linksBefore + 1) << when;
        EXPECT_EQ(failing.OpenConnections(), 0) << when;
    };
    // While the summary stands, the flashed device comes back running the release.
    const auto whileTheSummaryStands = [&] {
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QTableWidgetItem* cell = FirmwareCell(flashed.GetDeviceKey());
            return cell && cell->text() == "NV-P44 V2.5" && cell->background().color() == green
                   && flashed.GetLife().state == device::LifeState::Online;
        }, 30000));
        EXPECT_EQ(lamp(flashed), green);
        leftAlone("while the summary stands");
    };
    QTest::mouseClick(updater.findChild<QPushButton*>("all"), Qt::LeftButton);
    UpdaterBoxAnswers boxes({{"Firmware Update", "Ok"}, {"Exit Updater", "No"}}, "updater-left-alone",
                            {{"Error Firmware Update", whileTheSummaryStands}});
    QTest::mouseClick(updater.findChild<QPushButton*>("upfirm"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Saw("Exit Updater"); }, 90000));
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].title, "Error Firmware Update");
    EXPECT_EQ(boxes.Shown()[1].text.toStdString(),
              "Firmware update does not Completed successfuly for one or more devices. Restart device and try again!\n\n"
                  + Line("Stage right", 5001, testsupport::LoopbackAddress(53, 2), "the device did not confirm page 2")
                        .toStdString()
                  + ". It stays disconnected: restart it, then choose Reconnect in its menu.");

    // The user stays in the updater, whose grid is filled again.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const CProgressCtrl* bar = updater.ProgressOf(failed.GetDeviceKey());
        return bar && bar->ShownText().isEmpty();
    }, 10000)) << "filled again";
    QTest::mouseMove(updater.Grid()->viewport());
    ASSERT_TRUE(updater.isVisible());
    // The flashed device is sent its next requests meanwhile; the failed one nothing.
    failing.ClearReceived();
    simulator_->Device(0).ClearReceived();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !simulator_->Device(0).ReceivedFrames().empty(); }, 10000));
    leftAlone("after the summary");
    EXPECT_TRUE(failing.ReceivedFrames().empty());

    // Restarted, the device takes the pages again; the user chooses "Reconnect" in its menu.
    failing.Firmware().Faults().page.Set(sim::AnswerFault::None);
    ASSERT_NO_FATAL_FAILURE(ChooseOnTile(failed.GetDeviceKey(), "Reconnect"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return failed.GetLife().state == device::LifeState::Online; }, 10000));
    EXPECT_EQ(lamp(failed), green);
}

// A device that lost its link a moment before the user starts the update (moved away, and back
// as the run begins) is let go like a connected one: no link of the program's meets its flash, and
// none follows when the flash stops part way.
TEST_F(UpdaterSummaryWindowTest, ADeviceOnItsWayBackIsLetGoForItsFlash)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(1, 54));
    ASSERT_NO_FATAL_FAILURE(AddNamed({"Balcony"}));
    auto& handler = dynamic_cast<models::ModelHandler&>(
        *window_->Devices().FindDeviceHandler(window_->Devices().GetDeviceIds().front()));
    sim::SimDevice& device = simulator_->Device(0);
    device.Firmware().Faults().dropAfterPage = 1;
    std::string error;
    ASSERT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(54, 9), error)) << error;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.IsConnected(); }, 10000));
    ASSERT_GT(handler.RetriesLeft(), 0) << "on its way back";
    const int links = device.Connections();

    app::UpdaterTools& tools = window_->Updater();
    tools.ShowUpdateDlg();
    UpdaterC& updater = tools.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&updater));
    QTest::mouseClick(updater.findChild<QPushButton*>("all"), Qt::LeftButton);
    UpdaterBoxAnswers boxes({{"Firmware Update", "Ok"}, {"Exit Updater", "No"}}, "updater-way-back");
    QTest::mouseClick(updater.findChild<QPushButton*>("upfirm"), Qt::LeftButton);
    ASSERT_TRUE(boxes.Saw("Firmware Update"));
    // Back at its address while the run waits for the links to close.
    ASSERT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(54, 1), error)) << error;
    ASSERT_TRUE(QTest::qWaitFor([&] { return boxes.Saw("Exit Updater"); }, 60000));
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].text.toStdString(),
              "Firmware update does not Completed successfuly for one or more devices. Restart device and try again!\n\n"
                  + Line("Balcony", 5000, testsupport::LoopbackAddress(54, 1), "the connection was lost at page 2")
                        .toStdString()
                  + ". It stays disconnected: restart it, then choose Reconnect in its menu.");
    EXPECT_EQ(device.Firmware().Erases(), 1);
    EXPECT_EQ(handler.RetriesLeft(), 0);
    EXPECT_FALSE(handler.IsReconnecting());
    EXPECT_FALSE(handler.IsConnected());
    EXPECT_EQ(device.Connections(), links + 1) << "the update's own link alone";
}

// A release whose binary is larger than a device's pages: its box names the file, its size and the
// bound, once for the run; the summary names the devices it kept from their update and gives no
// advice to restart devices that were never touched.
TEST_F(UpdaterSummaryWindowTest, AReleaseTooLargeForTheDevicesIsNamedAndNoRestartIsAskedFor)
{
    prompter_ = app::Prompter(false);
    const std::string binary = programDir_.path().toStdString() + "/data/Firmware/NV-P44.bin";
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 45));
    ASSERT_NO_FATAL_FAILURE(AddNamed({"Stage left", "Stage right"}));
    std::filesystem::resize_file(binary, firmware::kMaxImageBytes + 1);

    const auto boxes = RunFirmwareOfAllRows("updater-too-large");
    ASSERT_EQ(boxes.size(), 4u) << "the question, the release's box once, the summary, the last question";
    EXPECT_EQ(boxes[1].text.toStdString(), binary + " is too large: " + std::to_string(firmware::kMaxImageBytes + 1)
                                               + " bytes, where at most " + std::to_string(firmware::kMaxImageBytes)
                                               + " bytes are read. It was not read.");
    EXPECT_EQ(boxes[2].title, "Error Firmware Update");
    EXPECT_EQ(boxes[2].text.toStdString(),
              "Firmware update does not Completed successfuly for one or more devices.\n\n"
                  + Line("Stage left", 5000, testsupport::LoopbackAddress(45, 1), "the firmware release is too large")
                        .toStdString()
                  + "\n"
                  + Line("Stage right", 5001, testsupport::LoopbackAddress(45, 2), "the firmware release is too large")
                        .toStdString());
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(simulator_->Device(i).Firmware().Erases(), 0);
}

// Two devices that already run the release and one switched off: nothing is written, so the
// summary names the three and gives no advice to restart them; the one switched off is to be
// checked and reconnected.
TEST_F(UpdaterSummaryWindowTest, DevicesNeverWrittenAreNamedAndNoRestartIsAskedFor)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(3, 47));
    for (int i = 1; i < 3; ++i) {
        sim::ProbeIdentity identity;
        identity.serial = 5000 + i;
        identity.manufacturerId = identity_.ManufacturerId;
        identity.hardwareVersion = 2;
        identity.softwareVersion = 5; // the release's revision
        sim::PutProbeIdentity(simulator_->Device(i).Store(), identity);
    }
    ASSERT_NO_FATAL_FAILURE(AddNamed({"Balcony", "Stage left", "Stage right"}));
    std::string error;
    ASSERT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(47, 9), error)) << error;

    const auto boxes = RunFirmwareOfAllRows("updater-never-written");
    ASSERT_EQ(boxes.size(), 3u) << "the question, the summary, the last question";
    EXPECT_EQ(boxes[1].title, "Error Firmware Update");
    const char* current = "the device's firmware revision is not older than the release";
    EXPECT_EQ(boxes[1].text.toStdString(),
              "Firmware update does not Completed successfuly for one or more devices.\n\n"
                  + Line("Balcony", 5000, testsupport::LoopbackAddress(47, 1), "no connection").toStdString()
                  + ". Check that it is switched on and connected, then choose Reconnect in its menu.\n"
                  + Line("Stage left", 5001, testsupport::LoopbackAddress(47, 2), current).toStdString() + "\n"
                  + Line("Stage right", 5002, testsupport::LoopbackAddress(47, 3), current).toStdString());
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(simulator_->Device(i).Firmware().Erases(), 0);
}

// "Mark" and "Library" in German with one device switched off, one whose preset library is
// current and one that refuses to store presets: the progress, the summary and the lines naming
// the two devices not updated read in German, and the run is no success.
TEST_F(UpdaterSummaryWindowTest, ALibraryRunNamesEveryMarkedDeviceNotUpdatedInTheUsersLanguage)
{
    struct English {
        ~English() { shell::SetLanguage(shell::Language::English); }
    } english;
    shell::SetLanguage(shell::Language::German);
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(3, 49));
    // The shipped library is "Factory", version 1.
    std::vector<int32_t> words(4, 0);
    std::memcpy(words.data(), "Factory01", 9);
    simulator_->Device(1).Store().Put(sim::SimObject::Ints(9, 9, words));
    ASSERT_NO_FATAL_FAILURE(AddNamed({"Balcony", "Stage left", "Stage right"}));
    simulator_->Device(2).Faults().refuseStores = true;
    std::string error;
    ASSERT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(49, 9), error)) << error;
    device::CDeviceHandler* off = window_->Devices().FindDeviceHandler(window_->Devices().GetDeviceIds().front());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !off->IsConnected(); }, 10000));
    auto* file = window_->menuBar()->findChild<QMenu*>("File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->title(), "Datei");

    window_->Updater().ShowUpdateDlg();
    QTableWidget& grid = *window_->Updater().Window().Grid();
    ASSERT_EQ(grid.rowCount(), 3);
    EXPECT_EQ(grid.item(1, UpdaterC::ColPresetState)->text(), "ACTUAL") << "shown green";
    const QString failed = "Fehler bei der Bibliotheksaktualisierung";
    const auto boxes = RunOfAllRows("uplib", failed, "updater-library-german");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, failed);
    const auto line = [](const char* name, int serial, int host, const char* what) {
        return QString("%1, Seriennr. %2, %3: %4")
            .arg(name)
            .arg(serial)
            .arg(QString::fromStdString(testsupport::LoopbackAddress(49, host)), what)
            .toStdString();
    };
    // The library holds the device settings and 12 presets: the first preset, entry 2 of 13, is
    // refused.
    EXPECT_EQ(boxes[0].text.toStdString(), "Die Aktualisierung der Preset-Bibliothek wurde für ein oder mehrere Geräte "
                                           "nicht erfolgreich abgeschlossen.\n\n"
                                               + line("Balcony", 5000, 1, "das Gerät ist nicht verbunden") + "\n"
                                               + line("Stage right", 5002, 3, "das Gerät hat Eintrag 2 von 13 abgelehnt"));
    auto* progress = window_->findChild<QProgressDialog*>("MainProgress");
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->labelText(), "Preset-Bibliothek wird aktualisiert");
    EXPECT_FALSE(simulator_->Model(1)->Stores().Preset(1).empty()) << "the current device took the library too";

    // Marked alone, the device switched off leaves nothing to update: the box says so and names it.
    UpdaterC& dialog = window_->Updater().Window();
    grid.selectRow(0);
    QTest::mouseClick(dialog.findChild<QPushButton*>("marcsel"), Qt::LeftButton);
    ASSERT_EQ(dialog.MarkedRows().size(), 1u);
    UpdaterBoxAnswers nothing({}, "updater-library-none");
    QTest::mouseClick(dialog.findChild<QPushButton*>("uplib"), Qt::LeftButton);
    ASSERT_EQ(nothing.Shown().size(), 1u);
    EXPECT_EQ(nothing.Shown()[0].text.toStdString(),
              "Kein Gerät zu aktualisieren. Prüfen Sie, ob das Gerät markiert und online ist und eine Bibliothek zur "
              "Aktualisierung vorliegt!\n\n"
                  + line("Balcony", 5000, 1, "das Gerät ist nicht verbunden"));
}

// The summary of a run in which many devices failed stays on the screen: its text names the first
// ones and how many more there are, its details hold every one.
TEST_F(UpdaterSummaryWindowTest, ALongListOfFailedDevicesIsWholeInTheSummarysDetails)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(1, 46));
    firmware::RunEnd end;
    end.title = "Error Firmware Update";
    end.text = "Firmware update does not Completed successfuly for one or more devices.";
    constexpr int kFailed = 52;
    for (int i = 0; i < kFailed; ++i)
        end.failed.push_back({1000 + i, base::UserText("no connection")});
    QString text;
    QString details;
    bool fits = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->objectName() != "UpdaterSummary")
            return;
        text = box->text();
        details = box->detailedText();
        fits = box->sizeHint().height() <= QGuiApplication::primaryScreen()->availableGeometry().height();
        box->accept();
    });
    watch.start(20);
    window_->Updater().EndRun(end);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !text.isEmpty(); }, 5000));
    watch.stop();
    EXPECT_EQ(text.split('\n').size(), 2 + 20 + 1) << text.toStdString();
    EXPECT_TRUE(text.endsWith("(+32)")) << text.toStdString();
    EXPECT_EQ(details.split('\n').size(), kFailed);
    EXPECT_TRUE(fits);
}

} // namespace

namespace {

// The updater shows its buttons and a device's name whole in every language at the size it opens
// with, and its Close button closes it.
TEST(UpdaterWindowTest, EveryTextShowsWholeInEveryLanguageAndCloseClosesIt)
{
    for (const shell::Language language :
         {shell::Language::English, shell::Language::German, shell::Language::Russian, shell::Language::Chinese}) {
        shell::SetLanguage(language);
        SCOPED_TRACE(int(language));
        UpdaterC window(nullptr);
        libraries::UpdaterRow row = Row(7, 1, 2, 1);
        row.userName = "ETHER:192.168.10.20";
        window.Fill({row});
        window.show();
        EXPECT_EQ(CutTexts(window), std::vector<std::string>{});
        QTableWidget& grid = *window.Grid();
        EXPECT_GE(grid.columnWidth(UpdaterC::ColName), grid.fontMetrics().horizontalAdvance(QString::fromStdString(row.userName)));
        auto* close = window.findChild<QPushButton*>("close");
        ASSERT_NE(close, nullptr);
        close->click();
        EXPECT_FALSE(window.isVisible());
    }
    shell::SetLanguage(shell::Language::English);
}

} // namespace
