#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>

namespace iocp {

std::uint32_t AnswerWatch::Later(std::uint32_t a, std::uint32_t b)
{
    return platform::TickDiff(a, b) >= 0 ? a : b;
}

void AnswerWatch::ReadsSent(const std::uint8_t* frame, std::uint32_t now)
{
    std::unique_lock<std::mutex> guard;
    AspForEachPacket(frame, [&](const ASPPacket& packet) {
        if (packet.Kind() != AspKindRead)
            return;
        if (!guard.owns_lock())
            guard = std::unique_lock(lock_);
        if (waiting_.empty())
            oldestSince_ = now;
        waiting_.push_back({packet.Id(), packet.Sid(), now});
        anyWaiting_.store(true, std::memory_order_release);
    });
}

bool AnswerWatch::TakeAnswer(std::uint16_t id, std::uint16_t sid)
{
    const std::size_t window = std::min(waiting_.size(), kSearchWindow);
    for (std::size_t i = 0; i < window; ++i) {
        if (waiting_[i].id != id || waiting_[i].sid != sid)
            continue;
        waiting_.erase(waiting_.begin() + static_cast<std::ptrdiff_t>(i));
        return i == 0;
    }
    return false;
}

std::optional<int> AnswerWatch::MsLeft(std::uint32_t now) const
{
    if (!anyWaiting_.load(std::memory_order_acquire))
        return std::nullopt;
    std::lock_guard guard(lock_);
    if (waiting_.empty())
        return std::nullopt;
    const std::int32_t waited = platform::TickDiff(now, oldestSince_);
    return std::max(limitMs_ - std::max(waited, 0), 0);
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
