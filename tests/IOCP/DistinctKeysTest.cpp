#include "IOCP/DistinctKeys.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Every key counts once, the extreme keys among them, through the table's growth and after a
// clear.
TEST(DistinctKeysTest, EachKeyCountsOnceThroughGrowthAndAfterAClear)
{
    iocp::DistinctKeys keys;
    EXPECT_TRUE(keys.Add(0));
    EXPECT_TRUE(keys.Add(0xFFFFFFFFu));
    EXPECT_FALSE(keys.Add(0));
    EXPECT_FALSE(keys.Add(0xFFFFFFFFu));
    // Object keys id | sid << 16 of a load: 100 ids, 50 sub-ids each, sent twice.
    for (int pass = 0; pass < 2; ++pass)
        for (std::uint32_t sid = 0; sid < 50; ++sid)
            for (std::uint32_t id = 1; id <= 100; ++id)
                EXPECT_EQ(keys.Add(id | sid << 16), pass == 0) << id << ", " << sid;
    EXPECT_EQ(keys.Size(), 5002u);
    keys.Clear();
    EXPECT_EQ(keys.Size(), 0u);
    EXPECT_TRUE(keys.Add(7 | 3u << 16));
    EXPECT_FALSE(keys.Add(7 | 3u << 16));
}

} // namespace
