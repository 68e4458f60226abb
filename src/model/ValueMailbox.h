#pragma once

// Values published for receivers that take them on a thread of their own (the GUI objects of a
// page on the GUI thread) wait here until that thread takes them. Per (receiver, device, object
// key) only the newest value waits, so a burst of values costs one delivery each; a replaced
// value hands on its full-update flag, so that a range is not lost.
//
// Threading: Post may be called on any thread; Take and Discard run on the receivers' thread.
// Post answers true when the caller must arrange a Take: every Post either finds a Take still
// due or asks for one, so no value is left waiting unseen.

#include "model/DispatchFlags.h"
#include "model/ObjectO.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace model {

template <typename Receiver>
class ValueMailbox {
public:
    struct Waiting {
        Receiver* receiver = nullptr;
        int device = 0;
        uint32_t key = 0;
        std::unique_ptr<ObjectO> object;
        int flags = 0;
    };

    // Keeps a copy of object for receiver, in place of an older one of the same (device, key).
    bool Post(Receiver& receiver, int device, const ObjectO& object, int flags)
    {
        std::unique_ptr<ObjectO> copy = object.Clone();
        std::lock_guard lock(mutex_);
        Waiting* older = find(receiver, device, object.Key());
        if (older) {
            older->flags = flags | (older->flags & DispatchFlag::FullUpdate);
            older->object = std::move(copy);
        } else {
            waiting_.push_back({&receiver, device, object.Key(), std::move(copy), flags});
        }
        const bool due = takeDue_;
        takeDue_ = true;
        return !due;
    }

    // Drops what waits for (receiver, device, key): a newer value is being delivered directly.
    void Discard(const Receiver& receiver, int device, uint32_t key)
    {
        std::lock_guard lock(mutex_);
        std::erase_if(waiting_, [&](const Waiting& waiting) {
            return waiting.receiver == &receiver && waiting.device == device && waiting.key == key;
        });
    }

    // Everything waiting, in the order first posted. A later Post asks for a new Take.
    std::vector<Waiting> Take()
    {
        std::vector<Waiting> taken;
        std::lock_guard lock(mutex_);
        taken.swap(waiting_);
        takeDue_ = false;
        return taken;
    }

private:
    Waiting* find(const Receiver& receiver, int device, uint32_t key)
    {
        for (Waiting& waiting : waiting_)
            if (waiting.receiver == &receiver && waiting.device == device && waiting.key == key)
                return &waiting;
        return nullptr;
    }

    std::mutex mutex_;
    std::vector<Waiting> waiting_;
    bool takeDue_ = false;
};

} // namespace model
