#pragma once

#include "netscan/Sleeper.h"

#include <atomic>

// Sleeps as the system does and counts what it is asked: the sleeps begun and the time they
// stand for. A probe or a run counts its waits in such steps, so the tally is the program's own
// measure of how long it waited: a paused machine makes the steps later, never more of them.
class TallySleeper final : public netscan::Sleeper {
public:
    void SleepMs(int ms) override
    {
        ++begun_;
        slept_ += ms;
        real_.SleepMs(ms);
    }
    int SleepsBegun() const { return begun_.load(); }
    int SleptMs() const { return slept_.load(); }

private:
    std::atomic<int> begun_{0};
    std::atomic<int> slept_{0};
    netscan::SystemSleeper real_;
};
