/*
 * The counter holds one for the mode being on and one for a running pass, so switching off
 * mid-pass leaves 0 after the decrement and nothing is armed.
 */
#include "shell/LiveRefresh.h"

namespace shell {

void LiveRefresh::RefreshLiveDataMode(bool on)
{
    const bool was = on_;
    on_ = on;
    if (!was && on) {
        ++counter_;
        timer_.Arm(0);
    } else if (was && !on) {
        timer_.Kill();
        --counter_;
    }
}

void LiveRefresh::RefreshLiveDataThread()
{
    ++counter_;
    pass_();
    ++passes_;
    if (--counter_ > 0)
        timer_.Arm(kPeriodMs);
}

} // namespace shell
