#pragma once

// The pauses and waits of an update, injectable so that tests run them in virtual time.
// Threading: SleepMs and WaitFor on the updating thread; Wake from any thread (the link's
// handlers call it after they changed what a wait looks at).

#include <condition_variable>
#include <functional>
#include <mutex>

namespace firmware {

class EngineClock {
public:
    virtual ~EngineClock() = default;
    virtual void SleepMs(int ms) = 0;
    // Waits until done() holds or timeoutMs have passed; true when done() held. pollMs is the
    // step in which a polling clock looks again; a clock that is woken may look earlier.
    virtual bool WaitFor(const std::function<bool()>& done, int timeoutMs, int pollMs) = 0;
    // Something a wait looks at has changed.
    virtual void Wake() = 0;
};

// Real time: waits end as soon as Wake makes done() true.
class SteadyEngineClock final : public EngineClock {
public:
    void SleepMs(int ms) override;
    bool WaitFor(const std::function<bool()>& done, int timeoutMs, int pollMs) override;
    void Wake() override;

private:
    std::mutex lock_;
    std::condition_variable changed_;
};

} // namespace firmware
