#pragma once

// The live-data refresh of the main window: one pass over every device's live-data poll, armed
// again 100 ms after each pass ends, so passes never overlap. Off -> on arms the first pass at
// once; on -> off kills the pending pass, and a pass that is running then does not re-arm.
// Threading: GUI thread; the counter is atomic because the Parts' readers may look at it.

#include <atomic>
#include <functional>

namespace shell {

// A one-shot timer of the main window whose body is the refresh pass.
class RefreshTimer {
public:
    virtual ~RefreshTimer() = default;
    virtual void Arm(int delayMs) = 0;
    virtual void Kill() = 0;
};

class LiveRefresh {
public:
    static constexpr int kPeriodMs = 100;

    // pass runs every handler's live-data poll.
    LiveRefresh(RefreshTimer& timer, std::function<void()> pass) : timer_(timer), pass_(std::move(pass)) {}

    void RefreshLiveDataMode(bool on);
    // The timer body.
    void RefreshLiveDataThread();

    bool IsOn() const { return on_; }
    int Counter() const { return counter_.load(); }
    // The passes run so far.
    int Passes() const { return passes_.load(); }

private:
    RefreshTimer& timer_;
    std::function<void()> pass_;
    bool on_ = false;
    std::atomic<int> counter_{0};
    std::atomic<int> passes_{0};
};

} // namespace shell
