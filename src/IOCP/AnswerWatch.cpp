#include "IOCP/AnswerWatch.h"

#include "platform/TickCount.h"

#include <algorithm>

namespace iocp {

void AnswerWatch::RequestSent(std::uint32_t now)
{
    std::uint64_t none = 0;
    since_.compare_exchange_strong(none, kWaiting | now);
}

void AnswerWatch::FrameReceived() { since_.store(0); }

std::optional<int> AnswerWatch::MsLeft(std::uint32_t now) const
{
    const std::uint64_t since = since_.load();
    if (!(since & kWaiting))
        return std::nullopt;
    const std::int32_t waited = platform::TickDiff(now, static_cast<std::uint32_t>(since));
    return std::max(limitMs_ - std::max(waited, 0), 0);
}

bool AnswerWatch::IsOverdue(std::uint32_t now) const
{
    const std::optional<int> left = MsLeft(now);
    return left && *left == 0;
}

} // namespace iocp
