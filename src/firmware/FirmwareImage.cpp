/*
 * Prepares release data in the form a device takes: the date packed into one number and the binary
 * as bit-reversed words. The reversal table is built at compile time, so converting a byte is a
 * single lookup.
 */
#include "firmware/FirmwareImage.h"

#include <array>
#include <chrono>

namespace firmware {

namespace {
constexpr std::array<uint8_t, 256> kReversed = [] {
    std::array<uint8_t, 256> table{};
    for (int byte = 0; byte < 256; ++byte)
        for (int bit = 0; bit < 8; ++bit)
            if (byte & (1 << bit))
                table[size_t(byte)] = static_cast<uint8_t>(table[size_t(byte)] | 0x80 >> bit);
    return table;
}();

uint32_t ReverseBits(uint8_t byte) { return kReversed[byte]; }
} // namespace

void FirmwareImage::Clear()
{
    name.clear();
    binary.clear();
    FwVersion = FwRevision = date = 0;
    serial = -1;
}

int32_t PackFirmwareDate(int year, int month, int day)
{
    // The parts are masked, not checked, so an oversized one loses its upper bits instead of
    // spilling into its neighbour. 15 March 2024 packs to 0x0F0307E8.
    return static_cast<int32_t>((static_cast<uint32_t>(year) & 0xFFFF) | (static_cast<uint32_t>(month) & 0xFF) << 16 |
                                (static_cast<uint32_t>(day) & 0xFF) << 24);
}

int32_t TodayUtcDate()
{
    const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
    const std::chrono::year_month_day date{today};
    return PackFirmwareDate(int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())));
}

void BinaryToWords(std::string_view binary, std::vector<int32_t>& words)
{
    words.clear();
    words.reserve((binary.size() + 3) / 4);
    for (size_t at = 0; at < binary.size(); at += 4) {
        uint32_t word = 0;
        for (size_t k = 0; k < 4; ++k) {
            // Past the end zeros fill the word: the bytes 01 02 03 reverse to 80 40 C0 and give
            // 0x8040C000. An empty binary gives no words.
            const uint8_t byte = at + k < binary.size() ? static_cast<uint8_t>(binary[at + k]) : 0;
            word |= ReverseBits(byte) << (24 - 8 * k);
        }
        words.push_back(static_cast<int32_t>(word));
    }
}

} // namespace firmware
