#include "models/ReconnectPacing.h"

#include <gtest/gtest.h>

#include <vector>

using models::ReconnectPacing;

namespace {

// The checks (one a second) at which attempts were due, over a number of checks.
std::vector<int> AttemptsOver(ReconnectPacing& pacing, int checks, int& retries)
{
    std::vector<int> due;
    for (int check = 1; check <= checks; ++check)
        if (pacing.AttemptDue([&] { return retries > 0 && retries-- > 0; }))
            due.push_back(check);
    return due;
}

} // namespace

TEST(ReconnectPacingTest, AttemptsSpreadAtGrowingGapsAndEachRoundTakesARetry)
{
    ReconnectPacing pacing;
    int retries = 3;
    // The first round: at once, then 2, 4 and 5 s apart until its 40 s are over.
    const std::vector<int> first = AttemptsOver(pacing, 40, retries);
    EXPECT_EQ(first, (std::vector<int>{1, 3, 7, 12, 17, 22, 27, 32, 37}));
    EXPECT_EQ(retries, 2);
    // Every further round starts over with the short gaps, until the budget is spent.
    const std::vector<int> rest = AttemptsOver(pacing, 200, retries);
    EXPECT_EQ(retries, 0);
    ASSERT_FALSE(rest.empty());
    EXPECT_EQ(rest.front(), 1) << "the second round follows the first at once";
    EXPECT_LT(rest.back(), 2 * ReconnectPacing::kRoundChecks) << "nothing after the third round";
    EXPECT_EQ(rest.size(), 2 * first.size());

    // Without a retry no round opens, and a new outage starts over.
    EXPECT_TRUE(AttemptsOver(pacing, 100, retries).empty());
    pacing.Restart();
    retries = 1;
    EXPECT_EQ(AttemptsOver(pacing, 4, retries), (std::vector<int>{1, 3}));
}
