/*
 * Builds 20-byte id records and makes sure that two draws in a row differ. GenerateDUID has
 * FillDUID write the marker, tick, prefix, time and host word, compares the first 16 bytes with
 * last_, and sleeps and refills until they differ. Words go in and out of the byte array through
 * Word and SetWord, so the layout does not depend on the host's byte order. Draws share last_ and
 * hostWord_ without a lock, so they must not overlap.
 */
#include "rack/UniqueIdGenerator.h"

#include "platform/TickCount.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <sstream>
#include <thread>

namespace rack {

namespace {

// Starts at the highest byte and shifts down, so bytes 01 02 03 04 read as 0x04030201.
std::uint32_t Word(const GeneratedId& id, int index)
{
    std::uint32_t w = 0;
    for (int b = 3; b >= 0; --b)
        w = w << 8 | id.bytes[static_cast<size_t>(4 * index + b)];
    return w;
}

void SetWord(GeneratedId& id, int index, std::uint32_t w)
{
    for (int b = 0; b < 4; ++b)
        id.bytes[static_cast<size_t>(4 * index + b)] = static_cast<std::uint8_t>(w >> (8 * b));
}

// The time fields in the bits of words 2 and 3 that carry them; the other bits stay.
void PutTime(GeneratedId& id, const UtcTime& t)
{
    // The clamps keep each field inside its bits, so a leap second of 60 is stored as 59 and
    // cannot disturb its neighbours.
    const std::uint32_t second = static_cast<std::uint32_t>(std::clamp(t.second, 0, 59));
    const std::uint32_t minute = static_cast<std::uint32_t>(std::clamp(t.minute, 0, 59));
    const std::uint32_t hour = static_cast<std::uint32_t>(std::clamp(t.hour, 0, 23));
    const std::uint32_t day = static_cast<std::uint32_t>(std::clamp(t.day, 1, 31));
    const std::uint32_t month = static_cast<std::uint32_t>(std::clamp(t.month, 1, 12));
    // Only the top four bits survive. For example, 5 March, 14:30:20 gives 0x018AE794 in the bits
    // below them.
    std::uint32_t w2 = Word(id, 2) & 0xF0000000u;
    w2 |= second | minute << 6 | hour << 12 | day << 17 | month << 23;
    SetWord(id, 2, w2);
    // Five bits hold the year, so it repeats after 32 years: 2024 gives 2023 % 32 = 7. Adding 32
    // before the second remainder keeps the result from going negative.
    const std::uint32_t year = static_cast<std::uint32_t>(((t.year - 1) % 32 + 32) % 32);
    SetWord(id, 3, (Word(id, 3) & ~0x1Fu) | year);
}

// The host word is left out of the comparison, so a change in it alone does not make a new id.
bool SameId(const GeneratedId& a, const GeneratedId& b)
{
    return std::equal(a.bytes.begin(), a.bytes.begin() + 16, b.bytes.begin());
}

class SystemClock final : public IdClock {
public:
    std::uint32_t TickCount() override { return platform::TickCount(); }
    UtcTime Now() override
    {
        const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
        std::tm utc{};
        gmtime_r(&now, &utc);
        // The tm year counts from 1900 and its month from 0, while UtcTime holds the full year and
        // months from 1.
        return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
    }
    void SleepOneMillisecond() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

} // namespace

device::DUID GeneratedId::Duid() const { return {Word(*this, 0), Word(*this, 1), Word(*this, 2), Word(*this, 3)}; }

void GeneratedId::SetDuid(const device::DUID& duid)
{
    for (int i = 0; i < 4; ++i)
        SetWord(*this, i, duid.w[i]);
}

std::uint32_t GeneratedId::HostWord() const { return Word(*this, 4); }

// Word 0 is little-endian, so the bytes 0x00, 0x01 appear as 0x0100 in its low half.
bool IsDUID(const device::DUID& id) { return (id.w[0] & 0xFFFFu) == 0x0100u; }

std::uint32_t MacWordOf(const std::vector<platform::AdapterRecord>& adapters)
{
    for (const platform::AdapterRecord& adapter : adapters) {
        std::vector<unsigned long> parts;
        std::istringstream text(adapter.mac);
        std::string part;
        while (std::getline(text, part, ':'))
            if (!part.empty())
                parts.push_back(std::strtoul(part.c_str(), nullptr, 16));
        if (parts.size() < 6)
            continue;
        std::uint64_t value = 0;
        // Skips the first two parts: 00:1A:2B:3C:4D:5E gives 0x2B3C4D5E.
        for (size_t i = 2; i < 6; ++i)
            value = value * 256 + parts[i];
        // Zero means "none found" to the caller, so an adapter with such a tail is passed over for
        // the next one.
        if (value != 0)
            return static_cast<std::uint32_t>(value);
    }
    return 0;
}

std::uint32_t UniqueIdGenerator::GetAdapterMacWord() { return MacWordOf(adapters_.EnumAdapters()); }

int UniqueIdGenerator::FillDUID(GeneratedId* out, const char* prefix)
{
    GeneratedId& id = *out;
    id.bytes[0] = 0x00;
    id.bytes[1] = 0x01;
    // Only the low 16 bits of the tick are kept. They repeat every 65536 ms, and the time fields
    // tell such ids apart.
    const std::uint32_t tick = clock_.TickCount();
    id.bytes[2] = static_cast<std::uint8_t>(tick);
    id.bytes[3] = static_cast<std::uint8_t>(tick >> 8);
    const size_t length = std::min<size_t>(std::strlen(prefix), 4);
    for (size_t i = 0; i < 4; ++i)
        id.bytes[4 + i] = i < length ? static_cast<std::uint8_t>(prefix[i]) : 0;
    PutTime(id, clock_.Now());
    // Zero stands for "not found yet", so the adapters are asked again on each fill until one
    // yields a word.
    if (hostWord_ == 0)
        hostWord_ = GetAdapterMacWord();
    SetWord(id, 4, hostWord_);
    return 0;
}

int UniqueIdGenerator::GenerateDUID(GeneratedId* out, const char* prefix)
{
    if (!out || !prefix)
        return -1;
    FillDUID(out, prefix);
    // last_ starts with FF bytes and a filled id with 00 01, so the first draw never waits. The
    // loop ends only when the tick or the time moves on, or the prefix bytes differ.
    while (SameId(*out, last_)) {
        clock_.SleepOneMillisecond();
        FillDUID(out, prefix);
    }
    last_ = *out;
    return 0;
}

UniqueIdGenerator& ProgramIdGenerator()
{
    // The generator keeps references to the adapters and the clock, so both are built before it
    // and outlive it.
    static const platform::SystemAdapters adapters;
    static SystemClock clock;
    static UniqueIdGenerator generator(adapters, clock);
    return generator;
}

GeneratedId NewGroupId(const char* prefix)
{
    // A fresh record is zero after its first four bytes, so the bits that PutTime preserves come
    // out as 0.
    GeneratedId id;
    ProgramIdGenerator().GenerateDUID(&id, prefix);
    return id;
}

} // namespace rack
