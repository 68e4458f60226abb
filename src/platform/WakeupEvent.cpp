#include "platform/WakeupEvent.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace platform {

WakeupEvent::WakeupEvent() : handle_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

WakeupEvent::~WakeupEvent()
{
    if (handle_ >= 0)
        ::close(handle_);
}

void WakeupEvent::Signal()
{
    const uint64_t one = 1;
    if (handle_ >= 0 && ::write(handle_, &one, sizeof one) < 0)
        return; // the counter is saturated: the waiter wakes anyway
}

void WakeupEvent::Clear()
{
    uint64_t count = 0;
    if (handle_ >= 0 && ::read(handle_, &count, sizeof count) < 0)
        return; // nothing was pending
}

} // namespace platform
