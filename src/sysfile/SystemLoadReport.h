#pragma once

// What loading a system file did: whether the text was a system file at all, how many devices
// and groups it brought, and each part that it could not load. A plain value.

#include <cstddef>
#include <string>
#include <vector>

namespace sysfile {

// What a save over the file a layout was read from would lose: the texts, racks and bitmaps the
// layout had no room for, and the texts (names, file names) longer than an element keeps, which
// were cut.
struct LayoutLosses {
    int leftOut = 0;
    int cut = 0;

    bool Any() const { return leftOut > 0 || cut > 0; }
    friend bool operator==(const LayoutLosses&, const LayoutLosses&) = default;
};

struct SystemLoadReport {
    // 0: the text was a system file and was read as far as it goes; -1: it was not (nothing was
    // created).
    int result = 0;
    int devicesAdded = 0;
    int groupsAdded = 0;
    // What of the file's layout the system does not hold: a save over the file loses it.
    LayoutLosses layoutLosses;
    // One line per part that was not loaded, in file order.
    std::vector<std::string> skipped;

    // The most lines of skipped the message shows; the rest are counted.
    static constexpr std::size_t kMaxMessageLines = 25;

    bool IsComplete() const { return result == 0 && skipped.empty(); }
    // The text for the user (one box): empty when the load was complete.
    std::string Message() const;
};

} // namespace sysfile
