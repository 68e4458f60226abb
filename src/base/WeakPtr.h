#pragma once

// Weak pointers that never keep their target alive and read null once the target is gone.
//
// Threading: any thread may copy a WeakPtr, test it or pin its target. A WeakPin keeps the
// target from finishing its destruction while the pin lives: WeakTarget::Retire (called at
// the latest by ~WeakTarget) makes every later pin fail and waits until pins held by other
// threads are released. Pins held by the retiring thread itself do not block it. A class whose
// members are used through pins on other threads calls Retire first in its own destructor,
// before those members go.
// A pin is a store into the pinning thread's own record (ReaderRecords.h), so pinning costs no
// atomic read-modify-write; Retire pays instead, with one process-wide barrier.
// One WeakPtr object is not to be assigned on one thread while another thread reads it.

#include "base/ReaderRecords.h"

#include <atomic>
#include <memory>

namespace base {

namespace detail {
struct WeakControl {
    std::atomic<bool> alive{true};
    // Pins beyond the slots of a thread's record.
    std::atomic<int> overflowPins{0};

    // Pins this control in slot of record; false (and the slot emptied) when it is retired.
    bool PinIn(ReaderRecord& record, int slot)
    {
        record.pins[slot].store(this, std::memory_order_release);
        LightBarrier();
        return alive.load(std::memory_order_acquire);
    }
    bool Pin();
    void Unpin();
    void Retire();
};

// The slot of the calling thread's record that a pin holds, or -1 for an overflow pin.
inline int TakePinSlot(ReaderRecord& record)
{
    const int slot = record.pinCount.load(std::memory_order_relaxed);
    if (slot >= ReaderRecord::kPinSlots)
        return -1;
    record.pinCount.store(slot + 1, std::memory_order_relaxed);
    return slot;
}

inline void GivePinSlot(ReaderRecord& record, int slot)
{
    record.pins[slot].store(nullptr, std::memory_order_release);
    int count = record.pinCount.load(std::memory_order_relaxed);
    if (slot != count - 1)
        return;
    while (count > 0 && !record.pins[count - 1].load(std::memory_order_relaxed))
        --count;
    record.pinCount.store(count, std::memory_order_release);
}
} // namespace detail

// Base of every object that weak pointers may point to.
class WeakTarget {
public:
    WeakTarget();
    WeakTarget(const WeakTarget&);
    WeakTarget& operator=(const WeakTarget&) { return *this; }
    ~WeakTarget();

    // Ends the life of this target for its weak pointers: later pins fail, and the call returns
    // once no other thread holds a pin. Idempotent.
    void Retire();
    bool IsRetired() const;

private:
    template <typename T>
    friend class WeakPtr;
    std::shared_ptr<detail::WeakControl> control_;
    std::atomic<bool> retired_{false};
};

template <typename T>
class WeakPin;
template <typename T>
class WeakPinCursor;

template <typename T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(std::nullptr_t) {}
    WeakPtr(T* target)
        : target_(target)
        , control_(target ? static_cast<const WeakTarget*>(target)->control_ : nullptr)
    {
    }

    WeakPtr& operator=(T* target) { return *this = WeakPtr(target); }

    // The target while it lives, else null. The result is only safe to use on the thread that
    // destroys the target, or through a pin.
    T* Get() const { return control_ && control_->alive.load() ? target_ : nullptr; }
    explicit operator bool() const { return Get() != nullptr; }

    // True when this pointer was made from target and the target still lives.
    bool Is(const T* target) const { return target && Get() == target; }
    // True when this pointer was made from target, whether it still lives or not.
    bool WasMadeFrom(const T* target) const { return target && target_ == target; }

    WeakPin<T> Pin() const { return WeakPin<T>(*this); }

private:
    friend class WeakPin<T>;
    friend class WeakPinCursor<T>;
    T* target_ = nullptr;
    std::shared_ptr<detail::WeakControl> control_;
};

// Keeps the target of a WeakPtr from being destroyed while it lives; null when the target was
// already gone. Lives on one thread only, and not longer than the WeakPtr it was made from.
template <typename T>
class WeakPin {
public:
    explicit WeakPin(const WeakPtr<T>& pointer)
    {
        detail::WeakControl* control = pointer.control_.get();
        if (!control)
            return;
        ReaderRecord& record = ReaderRegistry::ThisThread();
        slot_ = detail::TakePinSlot(record);
        const bool pinned = slot_ >= 0 ? control->PinIn(record, slot_) : control->Pin();
        if (!pinned) {
            release(record);
            return;
        }
        control_ = control;
        target_ = pointer.target_;
    }
    WeakPin(const WeakPin&) = delete;
    WeakPin& operator=(const WeakPin&) = delete;
    ~WeakPin()
    {
        if (control_)
            release(ReaderRegistry::ThisThread());
    }

    T* Get() const { return target_; }
    T* operator->() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }

private:
    void release(ReaderRecord& record)
    {
        if (slot_ >= 0)
            detail::GivePinSlot(record, slot_);
        else if (control_)
            control_->Unpin();
    }

    detail::WeakControl* control_ = nullptr;
    T* target_ = nullptr;
    int slot_ = -1;
};

// Pins the targets of several weak pointers one after another, each until the next is pinned or
// the cursor ends: cheaper than a WeakPin per target when walking a list. Lives on one thread only.
template <typename T>
class WeakPinCursor {
public:
    WeakPinCursor()
        : record_(ReaderRegistry::ThisThread())
        , slot_(detail::TakePinSlot(record_))
    {
    }
    WeakPinCursor(const WeakPinCursor&) = delete;
    WeakPinCursor& operator=(const WeakPinCursor&) = delete;
    ~WeakPinCursor()
    {
        unpinOverflow();
        if (slot_ >= 0)
            detail::GivePinSlot(record_, slot_);
    }

    // The target of pointer, pinned until the next call; null when it is gone.
    T* Pin(const WeakPtr<T>& pointer)
    {
        unpinOverflow();
        detail::WeakControl* control = pointer.control_.get();
        if (!control)
            return nullptr;
        if (slot_ >= 0)
            return control->PinIn(record_, slot_) ? pointer.target_ : nullptr;
        if (!control->Pin())
            return nullptr;
        overflow_ = control;
        return pointer.target_;
    }

private:
    void unpinOverflow()
    {
        if (overflow_)
            overflow_->Unpin();
        overflow_ = nullptr;
    }

    ReaderRecord& record_;
    int slot_;
    detail::WeakControl* overflow_ = nullptr;
};

} // namespace base
