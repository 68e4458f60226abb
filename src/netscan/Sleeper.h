#pragma once

// The pauses of the sweeps, probes and scans, injectable so that tests control time.
// Threading: implementations are called from any thread.

namespace netscan {

class Sleeper {
public:
    virtual ~Sleeper() = default;
    virtual void SleepMs(int ms) = 0;
};

// Sleeps the calling thread.
class SystemSleeper final : public Sleeper {
public:
    void SleepMs(int ms) override;
};

} // namespace netscan
