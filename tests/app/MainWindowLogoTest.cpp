// The style's logo in the main window: centred in the area the menu, tool and status bars leave,
// behind the dock panes (screenshots with and without the panes in the build tree).

#include "MainWindowFixture.h"
#include "app/AppStyle.h"

#include <QDir>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

namespace {

void Save(const QImage& shot, const char* name)
{
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(shot.save(QString(SONVARD_BINARY_DIR "/test-output/app/") + name));
}

TEST_F(MainWindowTest, StyleLogoFillsTheEmptyWindow)
{
    auto window = open();
    window->resize(1100, 760);
    const QImage logo = window->Style().Logo().convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(logo.isNull()) << "the shipped style names a logo";
    const QToolBar* toolbar = window->findChild<QToolBar*>("toolbar");
    ASSERT_NE(toolbar, nullptr);
    const int top = toolbar->geometry().bottom() + 1;
    const int bottom = window->statusBar()->geometry().top();
    const QRect place(QPoint((window->width() - logo.width()) / 2, top + (bottom - top - logo.height()) / 2), logo.size());

    // The panes cover the logo, their title bars and the gaps between them too.
    QTest::qWait(50);
    const QImage covered = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Save(covered, "main-window-panes.png");
    int shown = 0;
    for (int y = 0; y < logo.height(); ++y)
        for (int x = 0; x < logo.width(); ++x)
            shown += covered.pixel(place.topLeft() + QPoint(x, y)) == logo.pixel(x, y) && logo.pixelColor(x, y).blue() < 200;
    EXPECT_EQ(shown, 0) << "logo pixels between the panes";

    for (QDockWidget* pane : window->findChildren<QDockWidget*>())
        pane->hide();
    QTest::qWait(50);
    const QImage shot = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    Save(shot, "main-window-logo.png");

    EXPECT_EQ(shot.copy(place), logo);
    window->EarlyClose();
}

} // namespace
