// Every kind of message box the program shows over its main window bears the program's title, as
// the main window shows it: the messages and warnings, the message naming lines, the tool
// dialogs' messages, the rack designer's messages and questions, the group pages' messages, the
// bitmap editor's errors and the main window's own questions. A box without a title reads as
// nobody's. So at "normal" and, in every language, at "high", each box whole on the screen.

#include "MainWindowFixture.h"
#include "ScreenScaleChoice.h"
#include "app/GroupViews.h"
#include "designer/Sonvard3Test1.h"
#include "shell/Translation.h"
#include "support/CutTexts.h"
#include "tools/ToolText.h"
#include "widgets/BitmapFileDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace message_box_title_window {

namespace {

struct Box {
    const char* what;
    std::function<void(app::Sonvard3& window)> show;
};

struct Run {
    const char* name;
    const char* scale;
    shell::Language language;
};

void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

// What a user sees of a message box: its title, and whether it lies on the screen with its texts whole.
struct Seen {
    QString title = QStringLiteral("(no box)");
    bool onScreen = false;
    std::vector<std::string> cut;
};

// The next message box the program shows, closed as a user closes it.
Seen NextBox(const std::function<void()>& show)
{
    Seen seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        seen.title = box->windowTitle();
        seen.onScreen = box->screen()->availableGeometry().contains(box->frameGeometry());
        seen.cut = CutTexts(*box);
        box->reject();
    });
    watch.start(10);
    show();
    // A box the program posts shows once the window serves its events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return seen.title != QStringLiteral("(no box)"); }, 5000)) << "no box showed";
    watch.stop();
    return seen;
}

class MessageBoxTitleWindowTest : public MainWindowTest, public testing::WithParamInterface<Run> {
protected:
    void TearDown() override
    {
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
        MainWindowTest::TearDown();
    }

    const QFont font_ = QApplication::font();
};

TEST_P(MessageBoxTitleWindowTest, EveryKindOfBoxBearsTheProgramsTitle)
{
    shell::SetLanguage(GetParam().language);
    prompter_ = app::Prompter(false); // the program's own boxes
    std::unique_ptr<app::Sonvard3> window = open();
    ASSERT_NE(window, nullptr);
    ChooseScreenScale(*window, GetParam().scale);
    ASSERT_FALSE(window->windowTitle().isEmpty());
    const std::vector<Box> boxes{
        {"message", [](app::Sonvard3& w) { w.Prompts().Information(&w, "The device did not answer."); }},
        {"warning", [](app::Sonvard3& w) { w.Prompts().Exclamation(&w, "The file cannot be read."); }},
        {"message naming lines",
         [](app::Sonvard3& w) { w.Prompts().InformationLines(&w, "Not added:", {"Delay Tower 1", "Delay Tower 2"}); }},
        {"tool dialog's message", [](app::Sonvard3& w) { tools::Prompts::MessageBoxes().message(&w, "nothing selected"); }},
        {"rack designer's message", [](app::Sonvard3& w) { w.Designer().Designer().Inform("1 bitmap was not pasted."); }},
        {"rack designer's question", [](app::Sonvard3& w) { w.Designer().Designer().Ask("Rebuild groups from device?"); }},
        {"group page's message", [](app::Sonvard3& w) { w.GetGroupViews().ShowGroupMessage("Remove Group=7"); }},
        {"bitmap editor's error", [](app::Sonvard3& w) { QtBitmapFileDialogs(&w).ShowError("Cannot write the file"); }},
        {"main window's question", [](app::Sonvard3& w) { w.RemoveAllCB(); }},
    };
    for (const Box& box : boxes) {
        const Seen seen = NextBox([&] { box.show(*window); });
        EXPECT_EQ(seen.title, window->windowTitle()) << box.what;
        EXPECT_TRUE(seen.onScreen) << box.what;
        EXPECT_EQ(seen.cut, std::vector<std::string>{}) << box.what;
    }
    window->EarlyClose();
}

const Run kRuns[] = {
    {"normal_en", "normal", shell::Language::English}, {"high_en", "high", shell::Language::English},
    {"high_de", "high", shell::Language::German},      {"high_ru", "high", shell::Language::Russian},
    {"high_zh", "high", shell::Language::Chinese},
};

INSTANTIATE_TEST_SUITE_P(Runs, MessageBoxTitleWindowTest, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

} // namespace

} // namespace message_box_title_window
