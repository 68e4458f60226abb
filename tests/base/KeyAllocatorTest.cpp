/*
 * Draws keys in sequence from one allocator, so each expectation builds on the calls before it.
 */
#include "base/KeyAllocator.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(KeyAllocatorTest, SkipsReservedAndTakenKeys)
{
    base::KeyAllocator keys(-2);
    EXPECT_EQ(keys.Next(), -2);
    // The keys -1 and 0 are skipped.
    EXPECT_EQ(keys.Next(), 1);
    std::set<int32_t> taken{2, 3};
    EXPECT_EQ(keys.Next([&](int32_t key) { return taken.count(key) > 0; }), 4);
    EXPECT_EQ(keys.Next(), 5);
}

} // namespace
