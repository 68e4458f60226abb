// Every menu and toolbar entry of the main window, walked in every user mode (one test each)
// with and without devices: an enabled entry opens a window, changes what the window shows or
// shows a message; an entry whose part of the program is missing is disabled and its tip says so.
// Each dialog that later lands in the window is walked by this test as soon as it adds its
// command. The walk runs in Russian, and every text of every menu and window it opens must be
// shown translated.

#include "MenuWalk.h"
#include "app/ReceiveConfigC.h"

#include <gtest/gtest.h>

namespace {

class MenuWalkTest : public MenuWalkFixture, public ::testing::WithParamInterface<WalkMode> {};

TEST_P(MenuWalkTest, EveryEnabledEntryDoesSomethingWithAndWithoutDevices)
{
    openIn(GetParam(), shell::Language::Russian);
    if (!window_)
        return;
    texts_.Collect(*window_);
    window_->MergeWindow()->SetPause(0);
    walked_ = 0;
    walkEverything([] {});
    const int withoutDevices = walked_;
    walkEverything([this] { ensureDevices(); });
    EXPECT_GT(walked_, withoutDevices + 10) << "the devices bring entries of their own";
    window_->EarlyClose();
    window_.reset();
    EXPECT_GT(texts_.Count(), 300u);
    for (const auto& [text, where] : texts_.Flagged())
        ADD_FAILURE() << "shown untranslated in " << where << ": \"" << text << "\"";
}

const WalkMode kModes[] = {
    {"User", shell::LevelUser, false},
    {"Manufacturer", shell::LevelManufacturer, false},
    {"SuperUser", shell::LevelSuperUser, false},
    {"ManufacturerAndDebug", shell::LevelManufacturer, true},
};

INSTANTIATE_TEST_SUITE_P(Modes, MenuWalkTest, ::testing::ValuesIn(kModes),
                         [](const ::testing::TestParamInfo<WalkMode>& info) { return std::string(info.param.name); });

} // namespace
