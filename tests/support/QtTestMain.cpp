// Test entry point for programs that need a QApplication. Widget tests run on the offscreen
// platform unless QT_QPA_PLATFORM says otherwise. Tests that need a real X server, such as
// OpenGL views, name their platform in SONVARD_TEST_PLATFORM (xcb, under the xvfb-run of
// scripts/test); without a display they run offscreen too and skip what needs one. Offscreen
// rendering is deterministic and never depends on a display connection; its screen is the
// 1280 x 1024 of scripts/test's X server, so that windows open as on a user's screen. The
// allocator is set as the program sets it, before any thread.
#include "platform/FreeMemory.h"

#include <QApplication>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    platform::ReuseFreedBlocksAcrossThreads();
    if (const char* wanted = std::getenv("SONVARD_TEST_PLATFORM"); wanted && std::getenv("DISPLAY"))
        setenv("QT_QPA_PLATFORM", wanted, 0);
    setenv("QT_QPA_PLATFORM", "offscreen:configfile=" SONVARD_TEST_SCREEN, 0);
    testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
