#pragma once

// When a lost device is tried again. The live-data cycle checks once a second; attempts follow
// each other at growing gaps (1, 2 and 4 s, then every 5 s), so a device that comes back is
// online again within about 5 s of its return. Each retry of the device's budget buys a round of
// kRoundChecks seconds of such attempts, spent when the round is over: with the default three
// retries an amplifier that reboots within two minutes comes back without a click; after that the
// device stays lost until the user reconnects it, which fills the budget again: the user's attempt
// opens a round, and a device still away is tried as long again. The budget rules every attempt:
// an empty one (a Disconnect empties it) ends the round, and nothing is tried until it is filled
// again.
// Threading: the GUI thread's, like the cycle; the budget is written by other threads too.

#include <atomic>

namespace models {

class ReconnectPacing {
public:
    static constexpr int kRoundChecks = 40;
    static constexpr int kLongestGap = 5;

    // A new outage: the next check attempts at once and opens a round.
    void Restart();
    // An attempt made beside the checks (the user's Reconnect) opens a round as its first attempt:
    // the next ones follow at the round's gaps.
    void AttemptMade();
    // One check of a lost device for which no attempt is under way, against its retry budget.
    // True when an attempt is due; a round that is over takes its retry from the budget.
    bool AttemptDue(std::atomic<int>& retriesLeft);

    int AttemptsInRound() const { return attemptsInRound_; }

private:
    int GapBefore(int attempt) const;
    void EndRound();

    int checksSinceAttempt_ = 0;
    int checksInRound_ = 0;
    int attemptsInRound_ = 0;
    bool roundOpen_ = false;
};

} // namespace models
