/*
 * Drives the near end of the link from a regular tick: requests go out through the shared packet
 * builder, and Received notes what comes back. Tick finishes a Repush under way, connects once,
 * runs the live cycle, takes due steps and then makes the random extras. Loads and Repushes share
 * markerOwed_, set when one begins and cleared when its end marker is answered. No other begins in
 * between, so the last entry of loads_ is the one that ContinueRepush completes and Received gives
 * an outcome.
 */
#include "LinkModelProgram.h"

#include "IOCP/AspFrame.h"
#include "IOCP/IOCPConstants.h"

#include <algorithm>

namespace linkmodel {

namespace {
constexpr std::uint32_t kShortPeriodMs = 1000;
constexpr std::uint32_t kLongPeriodMs = 10000;
// A minute of 100 ms ticks, the base that Happens measures its rates against.
constexpr std::uint32_t kTicksPerMinute = 600;
// What the connect reads and writes before its load, as the families' preambles do.
constexpr std::uint32_t kPreambleReads[] = {KeyOf(5, 1), KeyOf(5, 4), KeyOf(100, 0)};
constexpr std::uint32_t kPreambleWrites[] = {KeyOf(10, 9), KeyOf(10, 15)};
} // namespace

Program::Program(const ProgramSetup& setup, iocp::ASPPacketBuilder& builder)
    : setup_(setup), builder_(builder), random_(setup.seed), steps_(setup.steps)
{
    // The clamp keeps the index within the three live blocks whatever the setup asks for.
    for (int i = 0; i < std::clamp(setup_.liveBlocks, 0, 3); ++i)
        cycle_.push_back({objects::kLiveBlocks[i], setup_.livePeriodMs});
    if (setup_.shortStatus)
        cycle_.push_back({objects::kShortStatus, kShortPeriodMs});
    if (setup_.longStatus)
        cycle_.push_back({objects::kLongStatus, kLongPeriodMs});
}

void Program::Tick(Time now)
{
    // The same draws on every tick, whatever the link did: runs that differ only in the peer's
    // order of answers make the same requests while the link treats them alike.
    std::uint32_t draws[8];
    for (std::uint32_t& draw : draws)
        draw = static_cast<std::uint32_t>(random_());
    // Runs ahead of everything that may begin a Repush, because Repush writes its first share
    // itself; placed later, a new one would write two shares in its first tick.
    if (repushLeft_ > 0)
        ContinueRepush();
    if (!firstTick_) {
        firstTick_ = now;
        Connect();
    }
    ReadCycle(now);
    // A load or Repush waits until the one before has ended.
    std::erase_if(steps_, [&](const ProgramStep& step) {
        // Only a burst goes out while an end marker is owed; a step of another kind stays in
        // steps_ for a later tick. A step taken here can set markerOwed_ and so hold back the next
        // one due in the same tick.
        const bool loads = step.kind != ProgramStep::Kind::Burst;
        if (step.atMs > now || (loads && markerOwed_))
            return false;
        TakeStep(step);
        return true;
    });
    // The size is 1 to largestBurst: with 5 and a draw of 12 it is 1 + 2 = 3. The max keeps the
    // modulo from dividing by zero.
    if (Happens(draws[0], setup_.burstsPerMinute))
        WriteBurst(1 + draws[1] % std::max<std::uint32_t>(setup_.largestBurst, 1), draws[2]);
    if (Happens(draws[3], setup_.loadsPerMinute) && !markerOwed_)
        LoadAll(false);
    else if (Happens(draws[4], setup_.repushesPerMinute) && !markerOwed_)
        Repush(1 + draws[5] % std::max<std::uint32_t>(setup_.largestRepush, 1));
    if (Happens(draws[6], setup_.questionsPerMinute))
        AskSerial();
}

void Program::TakeStep(const ProgramStep& step)
{
    switch (step.kind) {
    case ProgramStep::Kind::Burst: WriteBurst(step.count, 0); break;
    case ProgramStep::Kind::Load: LoadAll(false); break;
    case ProgramStep::Kind::Repush: Repush(step.count); break;
    case ProgramStep::Kind::Question: AskSerial(); break;
    }
}

void Program::AskSerial()
{
    if (!builder_.ReadOwed(IdOf(objects::kSerial), SidOf(objects::kSerial)))
        Read(objects::kSerial);
}

// A rate of 6 a minute holds for remainders 0 to 5 of 600, about one tick in a hundred; from 600
// up it holds on every tick.
bool Program::Happens(std::uint32_t draw, std::uint32_t perMinute) const
{
    return perMinute > 0 && draw % kTicksPerMinute < perMinute;
}

void Program::Connect()
{
    for (const std::uint32_t key : kPreambleReads)
        Read(key);
    for (const std::uint32_t key : kPreambleWrites)
        Write(key);
    if (setup_.placed)
        Repush(std::max<std::uint32_t>(setup_.largestRepush, 1));
    else
        LoadAll(setup_.v1);
}

void Program::ReadCycle(Time now)
{
    for (const CycleRead& read : cycle_) {
        const auto due = due_.find(read.key);
        if (due != due_.end() && now < due->second)
            continue;
        // Never an object twice at once: a read of it still owed is what the cycle waits for.
        if (builder_.ReadOwed(IdOf(read.key), SidOf(read.key)))
            continue;
        Read(read.key);
        // Counted from this tick, not from the moment the read was due, so a late read is not made
        // up for. With a period of 1000, a read sent at 0 and answered at 1450 goes out again at
        // 1500 and is next due at 2500.
        due_[read.key] = now + read.periodMs;
    }
}

// The objects wrap at 200: four writes from 198 go to 198, 199, 0 and 1.
void Program::WriteBurst(std::uint32_t writes, std::uint32_t first)
{
    for (std::uint32_t i = 0; i < writes; ++i)
        Write(KeyOf(objects::kWrittenId, static_cast<std::uint16_t>((first + i) % 200)));
}

void Program::LoadAll(bool readBetween)
{
    Load load;
    // Announced before the command is queued; the number it returns is what Received later asks
    // the outcome by.
    load.number = builder_.ExpectLoadAfterWrite(IdOf(objects::kLoadCommand), SidOf(objects::kLoadCommand),
                                                IdOf(objects::kLoadEnd), SidOf(objects::kLoadEnd));
    Write(objects::kLoadCommand);
    load.first = load.last = builder_.LastQueued();
    if (readBetween)
        Read(setup_.betweenKey);
    Read(objects::kLoadEnd);
    loads_.push_back(load);
    markerOwed_ = true;
}

void Program::Repush(std::uint32_t writes)
{
    Load load;
    load.repush = true;
    // The number the next queued packet gets, as none of the writes is queued yet. LoadAll reads
    // its number after the write instead.
    load.first = builder_.LastQueued() + 1;
    load.number = builder_.ExpectWritesAnswered(load.first);
    // Must be in loads_ before ContinueRepush, which completes the last entry.
    loads_.push_back(load);
    markerOwed_ = true;
    repushLeft_ = writes;
    ContinueRepush();
}

// The values are written from the handler's job thread while the live cycle goes on: some each
// tick when asked so, then the end marker.
void Program::ContinueRepush()
{
    // Fixed before the loop, which counts repushLeft_ down. Five writes at two a tick go out as 5
    // and 4, then 3 and 2, then 1 with the end marker behind it.
    const std::uint32_t writes = setup_.repushWritesPerTick == 0 ? repushLeft_ : std::min(repushLeft_, setup_.repushWritesPerTick);
    for (std::uint32_t i = 0; i < writes; ++i, --repushLeft_)
        Write(KeyOf(objects::kPushedId, static_cast<std::uint16_t>(repushLeft_)));
    if (repushLeft_ > 0)
        return;
    Load& load = loads_.back();
    // Taken before the marker is queued, so the range ends at the last write; reads of the live
    // cycle may lie inside it.
    load.last = builder_.LastQueued();
    builder_.WritesEnd(load.number, load.last);
    Read(objects::kLoadEnd);
}

void Program::Read(std::uint32_t key)
{
    builder_.AddRead(IdOf(key), SidOf(key));
    Send();
}

void Program::Write(std::uint32_t key)
{
    constexpr std::uint32_t kPayload = 4;
    builder_.AddFilled(static_cast<int>(iocp::kAspPacketHeaderSize + kPayload), [&](std::uint8_t* at) {
        iocp::AspWritePacketHeader(at, iocp::kAspTypeWriteInts, kPayload, IdOf(key), SidOf(key));
        std::fill(at + iocp::kAspPacketHeaderSize, at + iocp::kAspPacketHeaderSize + kPayload, std::uint8_t{1});
    });
    Send();
}

void Program::Send()
{
    builder_.Send(setup_.sendNow ? iocp::kSendNowHint : 0);
}

void Program::Received(const iocp::ASPPacket& packet, Time now)
{
    const std::uint32_t key = KeyOf(packet.Id(), packet.Sid());
    // The lost signal is an empty packet with neither type nor key. Only the first one sets the
    // time, and none counts as a packet received.
    if (packet.Type() == 0 && key == 0 && packet.PayloadLength() == 0) {
        lostAt_ = lostAt_.value_or(now);
        return;
    }
    ++packets_;
    last_ = {packet.Type(), key};
    if (packet.Kind() == iocp::AspKindData || packet.Kind() == iocp::AspKindWrite)
        values_[key] = now;
    // The end marker's answer: what the load or Repush came to is read now, as the handler does.
    if (key == objects::kLoadEnd && markerOwed_ && !loads_.empty()) {
        loads_.back().outcome = builder_.LoadOutcomeOf(loads_.back().number);
        markerOwed_ = false;
    }
}

std::optional<Time> Program::ValueAt(std::uint32_t key) const
{
    const auto value = values_.find(key);
    return value == values_.end() ? std::nullopt : std::optional(value->second);
}

} // namespace linkmodel
