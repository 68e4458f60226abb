#include "models/ReconnectPacing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using models::ReconnectPacing;

namespace {

// The checks (one a second) at which attempts were due, over a number of checks.
std::vector<int> AttemptsOver(ReconnectPacing& pacing, int checks, std::atomic<int>& retries)
{
    std::vector<int> due;
    for (int check = 1; check <= checks; ++check)
        if (pacing.AttemptDue(retries))
            due.push_back(check);
    return due;
}

} // namespace

TEST(ReconnectPacingTest, AttemptsSpreadAtGrowingGapsAndEachRoundTakesARetry)
{
    ReconnectPacing pacing;
    std::atomic<int> retries = 3;
    // The first round: at once, then 2, 4 and 5 s apart until its 40 s are over.
    const std::vector<int> first = AttemptsOver(pacing, 40, retries);
    EXPECT_EQ(first, (std::vector<int>{1, 3, 7, 12, 17, 22, 27, 32, 37}));
    EXPECT_EQ(retries, 3) << "a round spends its retry when it is over";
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

// A budget emptied inside a round (the user disconnected the device) rules the round's remaining
// attempts too: none is due, for as long as the budget stays empty, and it spends nothing more.
// Filled again, the device is tried at once, in a round of its own.
TEST(ReconnectPacingTest, AnEmptiedBudgetEndsTheRoundItWasEmptiedIn)
{
    struct Case {
        int checksBefore; // checks of the round before the budget is emptied
        int budget;       // the budget the round was opened with
    };
    for (const Case& c : {Case{1, 3}, Case{5, 3}, Case{20, 1}, Case{39, 2}}) {
        ReconnectPacing pacing;
        std::atomic<int> retries = c.budget;
        ASSERT_FALSE(AttemptsOver(pacing, c.checksBefore, retries).empty());
        retries = 0;
        EXPECT_TRUE(AttemptsOver(pacing, 4 * ReconnectPacing::kRoundChecks, retries).empty())
            << "emptied after " << c.checksBefore << " checks";
        EXPECT_EQ(retries, 0);
        retries = 2;
        EXPECT_EQ(AttemptsOver(pacing, 8, retries), (std::vector<int>{1, 3, 7})) << c.checksBefore;
        EXPECT_EQ(retries, 2);
    }
}

// The user's attempt (a Reconnect) opens a round as its first attempt: the next ones follow at the
// round's gaps, 2, 4 and then 5 s apart, and the round spends its retry when its 40 s are over.
TEST(ReconnectPacingTest, TheUsersAttemptOpensARound)
{
    ReconnectPacing pacing;
    std::atomic<int> retries = 0;
    EXPECT_TRUE(AttemptsOver(pacing, 10, retries).empty()) << "no budget, no attempt";
    retries = 1;
    pacing.AttemptMade();
    EXPECT_EQ(AttemptsOver(pacing, 40, retries), (std::vector<int>{2, 6, 11, 16, 21, 26, 31, 36}));
    EXPECT_EQ(retries, 0);
    EXPECT_TRUE(AttemptsOver(pacing, 100, retries).empty());
}
