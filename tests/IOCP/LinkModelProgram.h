#pragma once

// The near end of the modelled link: the program as the device handlers drive a link, through the
// real packet builder. It connects (its reads, a load of all the device holds or its own values
// written again, the end marker), runs its live cycle (each object read only while no read of it
// is owed), writes in bursts, loads again, writes its values again (a Repush), asks its questions,
// and keeps what it receives: each reading's last value, and each load's outcome once its end
// marker was answered.

#include "LinkModelScenario.h"

#include "IOCP/PacketBuilder.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <unordered_map>
#include <utility>
#include <vector>

namespace linkmodel {

using Outcome = decltype(std::declval<const iocp::ASPPacketBuilder&>().LoadOutcomeOf(0));

// An object the live cycle reads, and how often.
struct CycleRead {
    std::uint32_t key;
    std::uint32_t periodMs;
};

class Program {
public:
    static constexpr std::uint32_t kTickMs = 100;

    Program(const ProgramSetup& setup, iocp::ASPPacketBuilder& builder);

    // One call of the live cycle, every kTickMs; the first connects.
    void Tick(Time now);
    // A packet handed on by the link (or its lost signal).
    void Received(const iocp::ASPPacket& packet, Time now);

    // A load, or a Repush: the link's numbers of its command (or first and last write) and marker,
    // and its outcome as the program read it when the marker's answer came.
    struct Load {
        std::uint32_t number = 0;
        bool repush = false;
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::optional<Outcome> outcome;
    };
    const std::vector<Load>& Loads() const { return loads_; }
    const std::vector<CycleRead>& Cycle() const { return cycle_; }
    std::optional<Time> LostAt() const { return lostAt_; }
    std::optional<Time> FirstTick() const { return firstTick_; }
    // What it received: packets, and the last of them.
    std::size_t PacketsReceived() const { return packets_; }
    std::pair<std::uint8_t, std::uint32_t> LastPacket() const { return last_; }
    // When the last value of key reached it: its reading is as old as that.
    std::optional<Time> ValueAt(std::uint32_t key) const;

private:
    void Connect();
    void TakeStep(const ProgramStep& step);
    void ReadCycle(Time now);
    void WriteBurst(std::uint32_t writes, std::uint32_t first);
    void LoadAll(bool readBetween);
    void Repush(std::uint32_t writes);
    void ContinueRepush();
    void AskSerial();
    void Read(std::uint32_t key);
    void Write(std::uint32_t key);
    void Send();
    bool Happens(std::uint32_t draw, std::uint32_t perMinute) const;

    ProgramSetup setup_;
    iocp::ASPPacketBuilder& builder_;
    std::mt19937 random_;
    std::vector<ProgramStep> steps_; // not taken yet
    std::vector<CycleRead> cycle_;
    std::unordered_map<std::uint32_t, Time> due_;
    std::vector<Load> loads_;
    bool markerOwed_ = false; // a load's or a Repush's end marker has not been answered
    std::uint32_t repushLeft_ = 0; // writes of a Repush still to write
    std::optional<Time> firstTick_;
    std::optional<Time> lostAt_;
    std::size_t packets_ = 0;
    std::pair<std::uint8_t, std::uint32_t> last_{};
    std::unordered_map<std::uint32_t, Time> values_;
};

} // namespace linkmodel
