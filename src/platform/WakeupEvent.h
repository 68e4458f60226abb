#pragma once

// A descriptor that a waiting thread polls beside its sockets so that another thread can wake it
// at once (stop requests). Signal and Clear may be called from any thread.

namespace platform {

class WakeupEvent {
public:
    WakeupEvent();
    ~WakeupEvent();
    WakeupEvent(const WakeupEvent&) = delete;
    WakeupEvent& operator=(const WakeupEvent&) = delete;

    void Signal();
    void Clear();
    int Handle() const { return handle_; }

private:
    int handle_ = -1;
};

} // namespace platform
