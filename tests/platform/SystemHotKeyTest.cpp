// A system-wide hot key is held from registration to its end; a second registration of the same
// key is refused meanwhile, and only a registered key runs its handler.
#include "platform/SystemHotKey.h"

#include <gtest/gtest.h>

namespace {

using platform::SystemHotKey;

TEST(SystemHotKeyTest, OneHolderPerKeyUntilItEnds)
{
    int pressed = 0;
    auto first = std::make_unique<SystemHotKey>(platform::kHotKeyControl, 0x41, [&pressed] { ++pressed; });
    EXPECT_TRUE(first->IsRegistered());
    SystemHotKey second(platform::kHotKeyControl, 0x41, [&pressed] { pressed += 10; });
    EXPECT_FALSE(second.IsRegistered());
    SystemHotKey other(platform::kHotKeyShift, 0x41, {});
    EXPECT_TRUE(other.IsRegistered());
    first->Press();
    second.Press();
    other.Press();
    EXPECT_EQ(pressed, 1);
    first.reset();
    EXPECT_TRUE(SystemHotKey(platform::kHotKeyControl, 0x41, {}).IsRegistered());
}

} // namespace
