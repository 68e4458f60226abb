// The layout's room for held pictures shared among its bitmaps: the smallest are held whole and
// the largest share what is left.

#include "rack/PictureShares.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace {

struct ShareCase {
    std::vector<std::uint64_t> asks;
    std::uint64_t room;
    std::uint64_t share;
};

TEST(PictureShares, TheSmallestAreHeldWholeAndTheLargestShareWhatIsLeft)
{
    const ShareCase cases[] = {
        {{10, 20, 100}, 90, 60},   // 10 and 20 whole, 60 left for the largest
        {{10, 20, 100}, 130, rack::kNoShareLimit},
        {{100, 100, 100}, 100, 33},
        {{100, 20, 100}, 100, 40},
        {{}, 100, rack::kNoShareLimit},
        {{5}, 0, 0},
    };
    for (const ShareCase& c : cases)
        EXPECT_EQ(rack::FairShare(c.asks, c.room), c.share) << c.room;
}

// Every share keeps the sum of what is held within the room and is the largest that does.
TEST(PictureShares, TheShareIsTheLargestThatKeepsTheRoom)
{
    std::mt19937 random(11);
    for (int round = 0; round < 500; ++round) {
        std::vector<std::uint64_t> asks(random() % 40);
        for (std::uint64_t& ask : asks)
            ask = random() % 3 == 0 ? random() % 1000 : random() % 100000;
        const std::uint64_t room = random() % 500000;
        const std::uint64_t share = rack::FairShare(asks, room);
        const auto held = [&asks](std::uint64_t limit) {
            std::uint64_t sum = 0;
            for (std::uint64_t ask : asks)
                sum += std::min(ask, limit);
            return sum;
        };
        ASSERT_LE(held(share), room) << round;
        if (share != rack::kNoShareLimit) {
            ASSERT_GT(held(share + 1), room) << round;
        }
    }
}

TEST(PictureShares, MembersJoiningAskingAndLeavingMoveTheShare)
{
    rack::PictureShares shares(1000);
    const auto first = shares.Join();
    const auto second = shares.Join();
    EXPECT_EQ(shares.Share(), rack::kNoShareLimit);
    shares.Ask(first, 900);
    shares.Ask(second, 900);
    EXPECT_EQ(shares.Share(), 500u);
    shares.Ask(first, 100);
    EXPECT_EQ(shares.Share(), rack::kNoShareLimit) << "900 fits beside 100";
    shares.Ask(first, 300);
    EXPECT_EQ(shares.Share(), 700u);
    shares.Leave(first);
    EXPECT_EQ(shares.Share(), rack::kNoShareLimit);
    shares.Ask(first, 5000); // gone: asks nothing
    EXPECT_EQ(shares.Share(), rack::kNoShareLimit);
}

} // namespace
