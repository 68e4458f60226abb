// Every kind of message box the program shows over its main window bears the program's title, as
// the main window shows it: the messages and warnings, the message naming lines, the tool
// dialogs' messages, the rack designer's messages and questions, the group pages' messages, the
// bitmap editor's errors and the main window's own questions. A box without a title reads as
// nobody's.

#include "MainWindowFixture.h"
#include "app/GroupViews.h"
#include "designer/Sonvard3Test1.h"
#include "tools/ToolText.h"
#include "widgets/BitmapFileDialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Box {
    const char* what;
    std::function<void(app::Sonvard3& window)> show;
};

// The title of the next message box the program shows; the box is closed as a user closes it.
QString TitleOfNextBox(const std::function<void()>& show)
{
    QString title = QStringLiteral("(no box)");
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        watch.stop();
        title = box->windowTitle();
        box->reject();
    });
    watch.start(10);
    show();
    // A box the program posts shows once the window serves its events.
    EXPECT_TRUE(QTest::qWaitFor([&] { return title != QStringLiteral("(no box)"); }, 5000)) << "no box showed";
    watch.stop();
    return title;
}

class MessageBoxTitleWindowTest : public MainWindowTest {};

TEST_F(MessageBoxTitleWindowTest, EveryKindOfBoxBearsTheProgramsTitle)
{
    prompter_ = app::Prompter(false); // the program's own boxes
    std::unique_ptr<app::Sonvard3> window = open();
    ASSERT_NE(window, nullptr);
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
    for (const Box& box : boxes)
        EXPECT_EQ(TitleOfNextBox([&] { box.show(*window); }), window->windowTitle()) << box.what;
    window->EarlyClose();
}

} // namespace
