// Help > About in the running window: the start-up window shown again, which the user closes
// with its OK button, Enter or Escape, in every language.

#include "MainWindowFixture.h"
#include "app/VersionDlgC.h"
#include "shell/Translation.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

namespace about_box_window {

namespace {

enum class CloseBy { OkButton, Enter, Escape };

struct Language {
    shell::Language language;
    const char* name;
};

void PrintTo(const Language& language, std::ostream* out) { *out << language.name; }

class AboutBoxWindowTest : public MainWindowTest, public ::testing::WithParamInterface<Language> {
protected:
    void TearDown() override { shell::SetLanguage(shell::Language::English); }
    static bool OpenAndClose(app::Sonvard3& window, CloseBy by);
};

// The user's way of closing the about box, once it has opened: through the window system, as
// a click or a key press reaches a window.
void CloseAbout(app::VersionDlgC& about, CloseBy by)
{
    QWindow* window = about.windowHandle();
    switch (by) {
    case CloseBy::OkButton: {
        auto* ok = about.findChild<QPushButton*>("ok");
        QTest::mouseClick(window, Qt::LeftButton, {}, ok->mapTo(&about, ok->rect().center()));
        break;
    }
    case CloseBy::Enter:
        QTest::keyClick(window, Qt::Key_Return);
        break;
    case CloseBy::Escape:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    }
}

// Help > About opened from the menu; true when the user's gesture closed it.
bool AboutBoxWindowTest::OpenAndClose(app::Sonvard3& window, CloseBy by)
{
    app::VersionDlgC& about = window.VersionDialog();
    QAction* entry = MenuEntry(window, "Help", "About");
    if (!entry)
        return false;
    bool acted = false;
    bool takesInput = false;
    QTimer act;
    act.setInterval(20);
    QObject::connect(&act, &QTimer::timeout, [&] {
        if (QApplication::activeModalWidget() != &about)
            return;
        if (acted) { // still open after the gesture: closed here, so that the test fails, not hangs
            about.done(QDialog::Rejected);
            return;
        }
        acted = true;
        // A window that lets input through to what lies beneath never sees the user's click or key.
        takesInput = !(about.windowHandle()->flags() & Qt::WindowTransparentForInput);
        CloseAbout(about, by);
    });
    act.start();
    QTimer::singleShot(0, entry, &QAction::trigger);
    const bool closed = QTest::qWaitFor([&] { return acted && !about.isVisible(); }, 5000);
    return closed && takesInput && acted;
}

TEST_P(AboutBoxWindowTest, TheAboutBoxClosesWithOkEnterAndEscape)
{
    shell::SetLanguage(GetParam().language); // as the start-up option sets it
    auto window = open();
    EXPECT_TRUE(OpenAndClose(*window, CloseBy::OkButton)) << "OK";
    EXPECT_TRUE(OpenAndClose(*window, CloseBy::Enter)) << "Enter";
    EXPECT_TRUE(OpenAndClose(*window, CloseBy::Escape)) << "Escape";
    window->EarlyClose();
}

const Language kLanguages[] = {{shell::Language::English, "English"},
                               {shell::Language::German, "German"},
                               {shell::Language::Russian, "Russian"},
                               {shell::Language::Chinese, "Chinese"}};

INSTANTIATE_TEST_SUITE_P(Languages, AboutBoxWindowTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Language>& info) { return std::string(info.param.name); });

} // namespace

} // namespace about_box_window
