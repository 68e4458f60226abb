#pragma once

// When a lost device is tried again. The live-data cycle checks once a second; attempts follow
// each other at growing gaps (1, 2 and 4 s, then every 5 s), so a device that comes back is
// online again within about 5 s of its return. Each retry of the device's budget buys a round of
// kRoundChecks seconds of such attempts: with the default three retries an amplifier that
// reboots within two minutes comes back without a click; after that the device stays lost until
// the user reconnects it.
// Threading: the GUI thread's, like the cycle.

#include <functional>

namespace models {

class ReconnectPacing {
public:
    static constexpr int kRoundChecks = 40;
    static constexpr int kLongestGap = 5;

    // A new outage: the next check attempts at once and opens a round.
    void Restart();
    // One check of a lost device for which no attempt is under way. True when an attempt is due;
    // an attempt that opens a round first takes a retry (takeRetry), and without one none is due.
    bool AttemptDue(const std::function<bool()>& takeRetry);

    int AttemptsInRound() const { return attemptsInRound_; }

private:
    int GapBefore(int attempt) const;

    int checksSinceAttempt_ = 0;
    int checksInRound_ = 0;
    int attemptsInRound_ = 0;
    bool roundOpen_ = false;
};

} // namespace models
