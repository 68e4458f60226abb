#pragma once

// The memory the decodes of pictures under way take together, within a bound. A decode enters
// with what it will take (PictureCoding's cost) and waits, in the order the decodes came, until
// that fits beside the decodes inside; one larger than the whole bound waits until it is alone.
// It leaves when its pass goes. A wait ends without a pass once the decode is no longer wanted
// (its stop answers true when the gate is woken) or the gate is closed. Any thread; passes may
// outlive the gate.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pictures {

class DecodeGate {
    struct State;

public:
    explicit DecodeGate(std::uint64_t bound);
    ~DecodeGate();
    DecodeGate(const DecodeGate&) = delete;
    DecodeGate& operator=(const DecodeGate&) = delete;

    // Held by a decode while it is inside.
    class Pass {
    public:
        Pass(Pass&& other) noexcept;
        Pass& operator=(Pass&&) = delete;
        Pass(const Pass&) = delete;
        ~Pass();

    private:
        friend class DecodeGate;
        Pass(std::shared_ptr<State> state, std::uint64_t bytes) : state_(std::move(state)), bytes_(bytes) {}
        std::shared_ptr<State> state_;
        std::uint64_t bytes_;
    };

    // Waits for room for bytes; none when stop answered true or the gate closed first.
    std::optional<Pass> Enter(std::uint64_t bytes, const std::function<bool()>& stop);
    // A stop may answer otherwise now: the waits ask again.
    void Wake();
    // No decode enters any more; the waits end.
    void Close();
    bool IsClosed() const;
    // The bytes of the decodes inside, how many decodes wait, and how many have entered so far.
    std::uint64_t Inside() const;
    int Waiting() const;
    std::uint64_t Entries() const;

private:
    std::shared_ptr<State> state_;
};

} // namespace pictures
