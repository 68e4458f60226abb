/*
 * Keeps one process-wide set of modifier and key code pairs behind a mutex. The constructor's
 * insert decides whether the object holds its pair, and the destructor releases it.
 */
#include "platform/SystemHotKey.h"

#include <mutex>
#include <set>
#include <utility>

namespace platform {

namespace {
// The keys held in this process, as the system would hold them.
struct HeldKeys {
    std::mutex mutex;
    std::set<std::pair<unsigned, unsigned>> keys;
};

HeldKeys& Held()
{
    static HeldKeys held;
    return held;
}
} // namespace

SystemHotKey::SystemHotKey(unsigned modifiers, unsigned keyCode, std::function<void()> handler)
    : modifiers_(modifiers), keyCode_(keyCode), handler_(std::move(handler))
{
    HeldKeys& held = Held();
    std::lock_guard lock(held.mutex);
    // second is false when the pair was already present, which leaves this object unregistered.
    registered_ = held.keys.emplace(modifiers_, keyCode_).second;
}

SystemHotKey::~SystemHotKey()
{
    // A refused object must not erase the pair, since it belongs to another holder.
    if (!registered_)
        return;
    HeldKeys& held = Held();
    std::lock_guard lock(held.mutex);
    held.keys.erase({modifiers_, keyCode_});
}

void SystemHotKey::Press() const
{
    if (registered_ && handler_)
        handler_();
}

} // namespace platform
