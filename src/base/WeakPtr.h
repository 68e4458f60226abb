#pragma once

// Weak pointers that never keep their target alive and read null once the target is gone.
//
// Threading: any thread may copy a WeakPtr, test it or pin its target. A WeakPin keeps the
// target from finishing its destruction while the pin lives: WeakTarget::Retire (called at
// the latest by ~WeakTarget) makes every later pin fail and waits until pins held by other
// threads are released. Pins held by the retiring thread itself do not block it. A class whose
// members are used through pins on other threads calls Retire first in its own destructor,
// before those members go.
// One WeakPtr object is not to be assigned on one thread while another thread reads it.

#include <atomic>
#include <memory>

namespace base {

namespace detail {
struct WeakControl {
    std::atomic<bool> alive{true};
    std::atomic<int> pins{0};

    bool Pin();
    void Unpin();
    void Retire();
};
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
};

template <typename T>
class WeakPin;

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
        if (pointer.control_ && pointer.control_->Pin()) {
            control_ = pointer.control_.get();
            target_ = pointer.target_;
        }
    }
    WeakPin(const WeakPin&) = delete;
    WeakPin& operator=(const WeakPin&) = delete;
    ~WeakPin()
    {
        if (control_)
            control_->Unpin();
    }

    T* Get() const { return target_; }
    T* operator->() const { return target_; }
    explicit operator bool() const { return target_ != nullptr; }

private:
    detail::WeakControl* control_ = nullptr;
    T* target_ = nullptr;
};

} // namespace base
