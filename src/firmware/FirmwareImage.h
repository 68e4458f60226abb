#pragma once

// A firmware release ready to be written into a device, and the 32-bit words a device is
// programmed with. The update engine also keeps what a device reports about itself in one.
// Plain values; no shared state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace firmware {

struct FirmwareImage {
    std::string name;       // the binary's file title; its first 16 characters reach the device
    int32_t FwVersion = 0;
    int32_t FwRevision = 0;
    int32_t date = 0;       // PackFirmwareDate
    int32_t serial = -1;    // -1: not set
    int32_t Kennung = 0;    // the manufacturer id the target device must report
    std::string binary;     // the binary file's bytes as read

    // Empties everything but Kennung.
    void Clear();
};

// Bits 0-15 the year, 16-23 the month (1-12), 24-31 the day of the month.
int32_t PackFirmwareDate(int year, int month, int day);
// Today's UTC date, packed.
int32_t TodayUtcDate();

// The words of a binary: padded with zero bytes to a multiple of four, each byte's bits
// reversed, the first byte of a group in the most significant byte of its word.
void BinaryToWords(std::string_view binary, std::vector<int32_t>& words);

} // namespace firmware
