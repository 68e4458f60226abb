// The merge window: a run on given lists shows its steps, ends with the result and every device
// that was not merged, and hands the mouse back on Close. At the standard fonts of "normal" and
// "high" (12 and 24 pixels) in every language, a run that leaves 26 devices unmerged shows its
// title, heading and 27 result lines in that language: the window grows to show them as far as
// the screen holds it and scrolls the rest, lies on the screen and cuts no text.

#include "app/ReceiveConfigC.h"
#include "shell/Translation.h"
#include "support/CutTexts.h"
#include "sysfile/SystemDevices.h"
#include "widgets/LayoutSize.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace receive_config {

namespace {

// Devices as records only; the merge of a pair answers mergeAnswer.
class RecordDevices final : public sysfile::SystemDevices {
public:
    std::vector<device::CDeviceHandler*> GetDeviceHandlers() override { return {}; }
    device::CDeviceHandler* FindDeviceHandler(int) override { return nullptr; }
    int GUI_AddDevice(device::DeviceInfo&, bool) override { return -1; }
    void RemoveAllDevices() override {}
    // Keeps the pairs in the order of the calls, planned id first, and answers 0. With that answer
    // the first test expects the pair to be counted in merged=1.
    int MergeDevice(int virtualDevid, int realDevid) override
    {
        merges.push_back({virtualDevid, realDevid});
        return 0;
    }
    std::vector<device::CGroupHandler2*> GetGroupHandlers() override { return {}; }
    device::CGroupHandler2* FindGroupHandler(int) override { return nullptr; }
    int GUI_AddGroup(device::GroupInfo&) override { return -1; }
    int Group_AddDevice(int, const device::_GroupInfoGui&, int) override { return -1; }

    std::vector<std::pair<int, int>> merges;
};

// Type and DevName are the same for every record, so the records of a test differ only in id,
// serial and user name, and pairing cannot turn on the type.
device::DeviceInfo Record(int devid, int serial, const std::string& name)
{
    device::DeviceInfo info;
    info.devid = devid;
    info.Type = 110;
    info.DevName = "NV-P12";
    info.Serial = serial;
    info.UserName = name;
    return info;
}

TEST(ReceiveConfigCTest, RunShowsResultAndEveryDeviceLeftThenHandsTheMouseBack)
{
    RecordDevices devices;
    app::ReceiveConfigC window;
    window.SetPause(0);
    bool closed = false;
    window.WhenClose = [&] { closed = true; };
    // Connected before the run starts, so that no signal is missed. wait() further down only
    // counts a signal that comes while it waits, so the run must not finish inside
    // MergeVirtualSystem.
    QSignalSpy finished(&window, &app::ReceiveConfigC::MergeFinished);

    // "plan" and "stage" share serial 7 and pair as (1, 2). "spare" carries -1, which the window
    // reports as having no serial number, so the result is merged=1 not merged=1.
    window.MergeVirtualSystem(devices, {Record(1, 7, "plan")}, {Record(2, 7, "stage"), Record(3, -1, "spare")});
    auto* ok = window.findChild<QPushButton*>("ok");
    ASSERT_NE(ok, nullptr);
    // These checks come before the event loop turns again, so they see the run still under way
    // with its button locked.
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.IsRunning());
    EXPECT_FALSE(ok->isEnabled());
    ASSERT_TRUE(finished.wait(5000));

    EXPECT_EQ(devices.merges, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_FALSE(window.IsRunning());
    QString shown;
    // The texts of all labels are joined, so the checks do not depend on which label shows which
    // line.
    for (QLabel* label : window.findChildren<QLabel*>())
        shown += label->text() + "\n";
    EXPECT_TRUE(shown.contains("MERGE RESULT: merged=1 not merged=1")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("spare: the device has no serial number")) << shown.toStdString();

    // click() runs the connected slots before it returns, so the checks need no wait.
    ok->click();
    EXPECT_TRUE(closed);
    EXPECT_FALSE(window.isVisible());
}

struct Run {
    const char* name;
    shell::Language language;
    int fontPixels; // the standard font of the screen scale
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Run.
// Without it a failure would print the bytes of the struct.
void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

class MergeWindowScaleTest : public testing::TestWithParam<Run> {
protected:
    // Language and font are set for the whole application before the test body builds its window.
    // TearDown must put both back, or later tests in the same process would run with them.
    void SetUp() override
    {
        shell::SetLanguage(GetParam().language);
        QFont standard = font_;
        standard.setFamily(QStringLiteral("Sans Serif"));
        standard.setPixelSize(GetParam().fontPixels);
        QApplication::setFont(standard);
    }
    void TearDown() override
    {
        QApplication::setFont(font_);
        shell::SetLanguage(shell::Language::English);
    }

    // Set while the fixture is constructed, before SetUp, so it holds the font as it was before
    // the change.
    const QFont font_ = QApplication::font();
};

TEST_P(MergeWindowScaleTest, TheResultShowsEveryLineInTheUsersLanguageOnTheScreen)
{
    constexpr int kUnmerged = 26;
    RecordDevices devices;
    std::vector<device::DeviceInfo> real;
    // The last record, i = 25, gets id 35, serial 5025 and the name "Stage Left Delay Tower 26",
    // which the check of the last line relies on.
    for (int i = 0; i < kUnmerged; ++i)
        real.push_back(Record(10 + i, 5000 + i, "Stage Left Delay Tower " + std::to_string(i + 1)));
    app::ReceiveConfigC window;
    window.SetPause(0);
    QSignalSpy finished(&window, &app::ReceiveConfigC::MergeFinished);
    // With no planned devices nothing can pair, so all 26 real ones stay unmerged.
    window.MergeVirtualSystem(devices, {}, real);
    ASSERT_TRUE(finished.wait(5000));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::processEvents();

    const auto words = [](const char* key) { return QString::fromStdString(shell::Translate(key)); };
    EXPECT_EQ(window.windowTitle(), words("Merging Devices"));
    auto* heading = window.findChild<QLabel*>("title");
    auto* lines = window.findChild<QLabel*>("info");
    auto* area = window.findChild<QScrollArea*>("lines");
    // The pointers are used from here on, so a missing widget must end the test.
    ASSERT_TRUE(heading && lines && area);
    EXPECT_EQ(heading->text(), words("Merging virtual system with real devices"));
    const QStringList shown = lines->text().split('\n');
    // One result line and 26 device lines make 27.
    ASSERT_EQ(shown.size(), kUnmerged + 1);
    EXPECT_EQ(shown.front(), QString::fromStdString(shell::Translate(
                                 base::UserText("MERGE RESULT: merged=%1 not merged=%2", {"0", std::to_string(kUnmerged)}))));
    EXPECT_EQ(shown.back(), "Stage Left Delay Tower 26: " + words("no planned device of its type has its serial number, "
                                                                   "address or name"));

    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry().height();
    EXPECT_EQ(CutTexts(window), std::vector<std::string>{});
    // A wrapped heading needs more height the narrower it is, so its need is taken at the width it
    // really has.
    EXPECT_LE(heading->heightForWidth(heading->width()), heading->height()) << "the heading is cut";
    // Every line shows, or the window takes the screen's height and the rest scrolls.
    const int need = lines->heightForWidth(area->viewport()->width());
    // If the lines need 900 pixels and the viewport shows 700, 200 are missing: the window must
    // already fill its room, to within a pixel, and the scroll bar must reach at least 200 to
    // bring up the last line. At zero or less everything shows and nothing more is checked.
    const int missing = need - area->viewport()->height();
    if (missing > 0) {
        EXPECT_GE(window.height(), widgets::ClientRoom(window).height() - 1) << "the window grows before it scrolls";
        EXPECT_TRUE(area->verticalScrollBar()->isVisible());
        EXPECT_GE(area->verticalScrollBar()->maximum(), missing);
    }
    // QPixmap::save creates no folders, so the path is made first.
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    window.grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/merge-result-%1.png").arg(GetParam().name));
    window.findChild<QPushButton*>("ok")->click();
}

const Run kRuns[] = {
    {"normal_en", shell::Language::English, 12}, {"high_en", shell::Language::English, 24},
    {"high_de", shell::Language::German, 24},    {"high_ru", shell::Language::Russian, 24},
    {"high_zh", shell::Language::Chinese, 24},
};

// GoogleTest takes only letters, digits and underscores in these names and wants each one unique,
// so a new entry of kRuns must keep to that.
INSTANTIATE_TEST_SUITE_P(Languages, MergeWindowScaleTest, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

} // namespace

} // namespace receive_config
