/*
 * Counts the checks of a lost device twice: since the last attempt, to space the attempts, and
 * since the round opened, to charge the budget.
 */
#include "models/ReconnectPacing.h"

#include "device/RetryBudget.h"

namespace models {

void ReconnectPacing::Restart()
{
    checksSinceAttempt_ = 0;
    EndRound();
}

void ReconnectPacing::AttemptMade()
{
    EndRound();
    roundOpen_ = true;
    attemptsInRound_ = 1;
    checksSinceAttempt_ = 0;
}

void ReconnectPacing::EndRound()
{
    checksInRound_ = 0;
    attemptsInRound_ = 0;
    roundOpen_ = false;
}

// 1, 2, 4, then 5 checks between attempts.
int ReconnectPacing::GapBefore(int attempt) const
{
    constexpr int kGaps[] = {1, 2, 4};
    return attempt < 3 ? kGaps[attempt] : kLongestGap;
}

bool ReconnectPacing::AttemptDue(std::atomic<int>& retriesLeft)
{
    ++checksSinceAttempt_;
    if (roundOpen_ && ++checksInRound_ >= kRoundChecks) {
        device::TakeRetry(retriesLeft);
        EndRound();
    }
    if (retriesLeft.load() <= 0) {
        EndRound();
        return false;
    }
    // After Restart attempts fall on checks 1, 3, 7, 12, 17 and so on; check 41 closes the round
    // and, with budget left, attempts again at once.
    if (checksSinceAttempt_ < GapBefore(attemptsInRound_))
        return false;
    roundOpen_ = true;
    checksSinceAttempt_ = 0;
    ++attemptsInRound_;
    return true;
}

} // namespace models
