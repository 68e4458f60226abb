#include "models/ReconnectPacing.h"

namespace models {

void ReconnectPacing::Restart()
{
    checksSinceAttempt_ = 0;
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

bool ReconnectPacing::AttemptDue(const std::function<bool()>& takeRetry)
{
    ++checksSinceAttempt_;
    if (roundOpen_ && ++checksInRound_ >= kRoundChecks) {
        roundOpen_ = false;
        attemptsInRound_ = 0;
    }
    if (checksSinceAttempt_ < GapBefore(attemptsInRound_))
        return false;
    if (!roundOpen_) {
        if (!takeRetry())
            return false;
        roundOpen_ = true;
        checksInRound_ = 0;
    }
    checksSinceAttempt_ = 0;
    ++attemptsInRound_;
    return true;
}

} // namespace models
