#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

namespace iocp {

// Whether the peer of a link still answers: remembers when the oldest request went out that no
// frame received since has answered. A peer answers in order, so any frame received answers every
// request sent before it. Ticks are those of platform::TickCount.
// Threading: RequestSent from the senders and the timer thread, FrameReceived from the reader;
// lock-free.
class AnswerWatch {
public:
    explicit AnswerWatch(int limitMs) : limitMs_(limitMs) {}

    // A request leaves at tick now; the earliest request still waiting is kept.
    void RequestSent(std::uint32_t now);
    void FrameReceived();
    // Milliseconds until the oldest waiting request has waited the limit, 0 once it has; none
    // while every request was answered.
    std::optional<int> MsLeft(std::uint32_t now) const;
    bool IsOverdue(std::uint32_t now) const;

private:
    // Bit 32 set: a request waits since the tick in the low 32 bits.
    static constexpr std::uint64_t kWaiting = std::uint64_t{1} << 32;

    const int limitMs_;
    std::atomic<std::uint64_t> since_{0};
};

} // namespace iocp
