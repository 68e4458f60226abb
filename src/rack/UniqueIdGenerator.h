#pragma once

// The generator of unique group ids (DUID): a marker, the millisecond tick, a short type prefix,
// the UTC date and time and, after the id, a word of the MAC address of the PC's first adapter
// that has one. Two ids drawn in a row always differ: the generator waits a millisecond while
// the new id equals the last. The clock and the adapters are interfaces, so that tests fake
// them. GUI thread (group creation); the program's generator is one object.

#include "device/DUID.h"
#include "platform/NetworkAdapters.h"

#include <array>
#include <cstdint>
#include <vector>

namespace rack {

// The generated record: 16 bytes of the id, then 4 bytes of the host word, little-endian.
struct GeneratedId {
    std::array<std::uint8_t, 20> bytes{0xFF, 0xFF, 0xFF, 0xFF};

    device::DUID Duid() const;
    void SetDuid(const device::DUID& duid);
    std::uint32_t HostWord() const;
};

struct UtcTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class IdClock {
public:
    virtual ~IdClock() = default;
    virtual std::uint32_t TickCount() = 0; // milliseconds
    virtual UtcTime Now() = 0;
    virtual void SleepOneMillisecond() = 0;
};

// True for a generated id: its first two bytes are 0x00, 0x01.
bool IsDUID(const device::DUID& id);
// Bytes 3 to 6 of the first MAC of at least six bytes whose last four are not all zero, byte 3
// highest; 0 when no adapter has one.
std::uint32_t MacWordOf(const std::vector<platform::AdapterRecord>& adapters);

class UniqueIdGenerator {
public:
    UniqueIdGenerator(const platform::AdapterSource& adapters, IdClock& clock) : adapters_(adapters), clock_(clock) {}

    // 0 with out filled with an id that differs from the last one generated; -1 for a null
    // argument. Bits of the time words that carry no field keep what out held.
    int GenerateDUID(GeneratedId* out, const char* prefix);
    // Fills out once; 0.
    int FillDUID(GeneratedId* out, const char* prefix);
    // The host word, taken from the adapters and kept once it is not 0.
    std::uint32_t GetAdapterMacWord();

private:
    const platform::AdapterSource& adapters_;
    IdClock& clock_;
    GeneratedId last_{};
    std::uint32_t hostWord_ = 0;
};

// The program's generator over the host's adapters and clock, made on first use.
UniqueIdGenerator& ProgramIdGenerator();
// A new id with a prefix ("G1CH", "G4CH") from the program's generator, with the host word that
// travels with it.
GeneratedId NewGroupId(const char* prefix);

} // namespace rack
