/*
 * Checks that progress calls made on the GUI thread reach a fake view at once, while calls from
 * another thread wait in a queued GUI until RunDue runs them. The fixture joins one updater to one
 * queue and one view, so a test reads its outcome from the view's fields. The last test covers the
 * thread check, which logs only when called off the GUI thread.
 */
#include "DeviceFakes.h"
#include "base/Log.h"
#include "device/ProgressUpdaters.h"
#include "device/ProgressView.h"
#include "support/FakeProgressView.h"

#include <gtest/gtest.h>

#include <thread>

using namespace device;

namespace {

using FakeProgress = testsupport::FakeProgressView;

struct ProgressFixture : ::testing::Test {
    fakes::QueueGui gui;
    FakeProgress view;
    // Declared after gui and view because members are built in this order and the updater is
    // constructed from both.
    ProgressUpdaters progress{gui, view};
};

} // namespace

TEST_F(ProgressFixture, GuiThreadActsAtOnce)
{
    progress.StartProgress(10, "Loading");
    EXPECT_TRUE(view.open);
    EXPECT_EQ(view.total, 10);
    progress.StepProgress("");
    EXPECT_EQ(view.pos, 1);
    EXPECT_EQ(view.text, "Loading");
    progress.EndProgress();
    EXPECT_FALSE(view.open);
}

TEST_F(ProgressFixture, JobThreadPostsInOrder)
{
    progress.StartProgress(4, "old");
    std::thread job([this] {
        progress.SetProgress(5, 10, "");
        progress.StepProgress("step");
    });
    job.join();
    // The job has already been joined, so a position of 0 shows its calls are queued and not lost
    // in a race.
    EXPECT_EQ(view.pos, 0);
    gui.RunDue();
    // SetProgress moves to 5 of 10 and the queued step adds one: 5 + 1 = 6.
    EXPECT_EQ(view.pos, 6);
    EXPECT_EQ(view.total, 10);
    EXPECT_EQ(view.text, "step");
}

TEST_F(ProgressFixture, BusyIndicatorCyclesUntilEnd)
{
    progress.StartProgress99("Busy");
    EXPECT_TRUE(progress.IsBusy());
    for (int i = 0; i < 100; ++i)
        progress.Tick();
    // A hundred ticks end at 1, so the position wraps instead of growing.
    EXPECT_EQ(view.pos, 1);
    std::thread job([this] { progress.EndProgress(); });
    job.join();
    EXPECT_TRUE(view.open);
    gui.RunDue();
    EXPECT_FALSE(view.open);
    EXPECT_FALSE(progress.IsBusy());
    progress.Tick();
    EXPECT_EQ(view.pos, 1);
}

TEST(CheckMainThreadTest, LogsOnlyOffTheGuiThread)
{
    fakes::QueueGui gui;
    std::vector<std::string> lines;
    base::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    CheckMainThread(gui, "GUI_AddDevice");
    EXPECT_TRUE(lines.empty());
    std::thread other([&] { CheckMainThread(gui, "GUI_AddDevice"); });
    other.join();
    // The sink holds a reference to the local lines, so it is removed before the ASSERT below can
    // leave the test early.
    base::SetLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CheckMainThread: ERROR not main Thread in Function=GUI_AddDevice\r\n");
}
