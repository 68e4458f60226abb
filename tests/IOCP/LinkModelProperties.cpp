#include "LinkModelProperties.h"

#include <algorithm>
#include <sstream>

namespace linkmodel {

namespace {
constexpr std::uint32_t kTickMs = Program::kTickMs;
constexpr Time kStartOfRun = 0;
} // namespace

PropertyCheck::PropertyCheck(const PeerRecord& record, const Program& program, LinkTimes times)
    : record_(record), program_(program), times_(times)
{
}

void PropertyCheck::Violate(Time now, const std::string& text)
{
    // The first break of each property, named by its letter: "(x) ...".
    const char property = text.at(1);
    if (broken_.find(property) != std::string::npos)
        return;
    broken_ += property;
    std::ostringstream out;
    out << (violation_.empty() ? "" : "; ") << "at " << now << " ms: " << text;
    violation_ += out.str();
}

void PropertyCheck::FrameLeft(Time now, int packets)
{
    lastFrame_ = now;
    // (g) no frame without a request.
    if (packets == 0)
        Violate(now, "(g) a frame without a request left");
}

void PropertyCheck::KeepAliveLeaving(Time now)
{
    // (k) no keep-alive while a request that needs an answer is owed: the peer holds none, but for
    // reads a value it sent may have answered for the link (and once reads piled up so, any read).
    if (record_.HoldsUncredited() && !record_.ReadsPiledUp())
        Violate(now, "(k) a keep-alive left while the peer owed an answer from "
                         + std::to_string(*record_.OwedSince()) + " ms on (request #"
                         + std::to_string(*record_.OwedRequest()) + ")");
}

void PropertyCheck::KeepAliveLeft(Time now)
{
    if (record_.KeepAlivesHeld() > 1 && !record_.ReadsPiledUp())
        Violate(now, "(k) the peer holds " + std::to_string(record_.KeepAlivesHeld()) + " keep-alives");
}

void PropertyCheck::CycleReadLeft(std::uint32_t key, Time now)
{
    // (e) never an object twice at once, but where the link may have taken a read of it for
    // answered while the peer held it (a value of it that came while that read was the first
    // owed): the program then reads it again, and as long as such values come, again; once reads
    // piled up so, the link is ahead of the peer and a push may be taken for any read held.
    const PeerRecord::ObjectReads& reads = record_.ReadsOf(key);
    if (reads.held > 1 && !reads.takenAsAnswered && !record_.ReadsPiledUp())
        Violate(now, "(e) the peer holds " + std::to_string(reads.held) + " reads of (" + std::to_string(IdOf(key)) + ","
                         + std::to_string(SidOf(key)) + ")");
}

void PropertyCheck::Delivered(const Emission& emission, std::size_t receivedBefore, Time now)
{
    // (f) every value reaches the program as the peer sent it: each reading is as old as its own
    // last value, never older (a value lost) nor newer (one made up).
    const auto [type, key] = program_.LastPacket();
    if (program_.PacketsReceived() != receivedBefore + 1 || type != emission.type || key != emission.key)
        Violate(now, "(f) a packet of (" + std::to_string(IdOf(emission.key)) + "," + std::to_string(SidOf(emission.key))
                         + ") did not reach the program as sent");
}

std::optional<Time> PropertyCheck::LossDue() const
{
    // (b) lost within the bound, a keep-alive interval and a tick of the later of the oldest
    // request owed leaving and the last packet the link may count.
    // Once reads piled up, the link is ahead of the peer and may take any value the peer sends of
    // an object it reads, or any while a load is under way, for an answer: it is lost once those
    // stop.
    std::optional<Time> owed = record_.OwedSince();
    if (!owed)
        return std::nullopt;
    if (record_.ReadsPiledUp() && record_.LastOwnPacket())
        owed = std::max(*owed, *record_.LastOwnPacket());
    return *owed + times_.boundMs + times_.keepAliveMs + kTickMs;
}

std::optional<Time> PropertyCheck::KeepAliveDue() const
{
    // (k) a keep-alive a keep-alive interval after the last frame, or once nothing is owed after
    // that: within a keep-alive interval and a tick, as (b) allows.
    const std::optional<Time> free = record_.FreeSince();
    if (!free || !lastFrame_)
        return std::nullopt;
    return std::max(*lastFrame_ + times_.keepAliveMs, *free) + times_.keepAliveMs + kTickMs;
}

std::optional<Time> PropertyCheck::ReadDue(const CycleRead& read) const
{
    // (e) each object read as often as the cycle asks, or as the peer answers when it is slower:
    // the next read leaves within a tick and a frame's delay of the later of the last one's answer
    // and its period after the last one left.
    const PeerRecord::ObjectReads& reads = record_.ReadsOf(read.key);
    if (reads.held > 0 || reads.inLoads > 0 || !program_.FirstTick())
        return std::nullopt;
    Time from = *program_.FirstTick();
    if (reads.lastLeft)
        from = std::max(reads.answered.value_or(kStartOfRun), *reads.lastLeft + read.periodMs);
    return from + kTickMs + times_.flushMs;
}

void PropertyCheck::Look(Time now)
{
    if (const auto due = LossDue(); due && now > *due)
        Violate(now, "(b) not lost " + std::to_string(now - *due + times_.boundMs + times_.keepAliveMs + kTickMs)
                         + " ms after the peer owed an answer it gave in no way (from "
                         + std::to_string(*record_.OwedSince()) + " ms, request #"
                         + std::to_string(*record_.OwedRequest()) + ")");
    if (const auto due = KeepAliveDue(); due && now > *due)
        Violate(now, "(k) no keep-alive since " + std::to_string(*lastFrame_) + " ms though nothing was owed from "
                         + std::to_string(*record_.FreeSince()) + " ms");
    for (const CycleRead& read : program_.Cycle())
        if (const auto due = ReadDue(read); due && now > *due)
            Violate(now, "(e) (" + std::to_string(IdOf(read.key)) + "," + std::to_string(SidOf(read.key))
                             + ") not read again by " + std::to_string(*due) + " ms");
}

std::optional<Time> PropertyCheck::NextLook() const
{
    std::optional<Time> next;
    const auto earliest = [&](std::optional<Time> due) {
        if (due)
            next = std::min(next.value_or(*due + 1), *due + 1);
    };
    earliest(LossDue());
    earliest(KeepAliveDue());
    for (const CycleRead& read : program_.Cycle())
        earliest(ReadDue(read));
    return next;
}

void PropertyCheck::Lost(Time at)
{
    if (const auto due = LossDue())
        lossMarginMs_ = static_cast<std::int64_t>(*due) - at;
    // (a) never lost while every answer of the peer's came within the bound of the later of its
    // request leaving and its previous answer; but for a peer whose push the link may have taken
    // for a read's answer, when it is slower than half the bound a packet or the program then read
    // that object again while the peer still held its read.
    if (record_.PushTakenForARead() && (record_.TookLongerThan(times_.boundMs / 2) || record_.ReadsPiledUp())) {
        lossExcused_ = true;
        return;
    }
    const std::optional<Time> late = record_.LateSince(at + 1);
    if (!late)
        Violate(at, "(a) lost though every answer came within " + std::to_string(times_.boundMs)
                        + " ms of the later of its request leaving and the answer before");
}

void PropertyCheck::Outcomes()
{
    // (d) what the program read of each load or Repush, when its end marker was answered, is what
    // the peer answered its command or writes.
    for (const Program::Load& load : program_.Loads()) {
        if (!load.outcome)
            continue;
        std::optional<Outcome> expected;
        if (!load.repush) {
            const auto answer = record_.AnswerTo(load.first - 1);
            if (answer == kError)
                expected = Outcome::Refused;
            else if (answer == kAck)
                expected = Outcome::Answered;
        } else {
            bool dropped = false;
            bool everyOneRefused = true;
            // The program's writes between its first and last; the live cycle's reads go on between.
            for (std::uint64_t request = load.first; request <= load.last; ++request) {
                if (record_.RequestAt(request - 1).read)
                    continue;
                dropped = dropped || record_.Dropped(request - 1);
                everyOneRefused = everyOneRefused && record_.AnswerTo(request - 1) == kError;
            }
            if (!dropped)
                expected = everyOneRefused ? Outcome::Refused : Outcome::Answered;
        }
        if (expected && *load.outcome != *expected) {
            std::ostringstream text;
            text << "(d) the " << (load.repush ? "Repush" : "load") << " of requests " << load.first << " to " << load.last
                 << " came to " << int(*load.outcome) << ", its peer's answers to " << int(*expected);
            Violate(0, text.str());
        }
    }
}

} // namespace linkmodel
