// Test entry point for programs that need a QApplication. Widget tests run on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise (tests that need a real X server, such as
// OpenGL views, set it to xcb and run under the xvfb-run of scripts/test). Offscreen rendering
// is deterministic and never depends on a display connection.
#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
