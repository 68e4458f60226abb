#pragma once

// The update protocol: the device port, the objects an update reads and writes, and the waits.

#include <cstdint>

namespace firmware {

inline constexpr int kUpdatePort = 2000;
inline constexpr int kPageWords = 64;
inline constexpr int kNameBytes = 16;

// The pages that have addresses of their own: from page 502 on the page number goes into the
// 16-bit sub-id, so a page past these would be written over one of the first pages again.
inline constexpr int kPageCount = 502 + 65536;
// The largest image a device takes: every page full.
inline constexpr std::uint64_t kMaxImageBytes = std::uint64_t(kPageCount) * kPageWords * 4;

struct FwObj {
    int id;
    int sid;
    bool operator==(const FwObj&) const = default;
};

inline constexpr FwObj kStartObj{10, 15};     // first request, value 0
inline constexpr FwObj kSerialObj{1, 3};
inline constexpr FwObj kKennungObj{1, 5};
inline constexpr FwObj kVersionObj{1, 12};    // version in bits 16-31, revision in bits 0-15
inline constexpr FwObj kDateObj{1, 13};
inline constexpr FwObj kHeaderStartObj{10, 9}; // value 1, before the header
inline constexpr FwObj kDateHeaderObj{2, 6};
inline constexpr FwObj kVersionHeaderObj{2, 7};
inline constexpr FwObj kRevisionHeaderObj{2, 8};
inline constexpr FwObj kNameHeaderObj{2, 4};
inline constexpr FwObj kEraseObj{2, 9};
inline constexpr FwObj kEndObj{2, 5};          // value 1, sent twice

inline constexpr int32_t kEraseBothValue = 0x1234;

// Pages 0-245 go to (2, 10..255), 246-501 to (3, 0..255), from 502 on to (4, page - 502).
FwObj PageObject(int page);

// Check mask bits of UpdateFirmware.
enum CheckBits : int {
    CheckVersion = 1,
    CheckRevisionNewer = 2, // only together with CheckVersion
    CheckKennung = 4,
    CheckSerial = 8,
};

// The waits of an update, in milliseconds; tests and tools may shorten them.
struct FirmwareTimings {
    int connectWait = 3000;
    int connectPoll = 50;
    int infoWait = 2000;
    int infoPoll = 50;
    int settle = 100;       // after the target check
    int headerWait = 1000;
    int headerPoll = 50;
    int eraseWait = 4000;
    int eraseBothWait = 7000;
    int erasePoll = 50;
    int pageWait = 1000;
    int pagePoll = 10;
    int endWait = 1000;     // for an answer to the end command
    int endPoll = 50;
    int endPause = 50;
    int tries = 3;          // of the erase and of every page

    // Every wait divided by divisor (at least 1 ms); the tries stay.
    FirmwareTimings Scaled(int divisor) const;
};

} // namespace firmware
