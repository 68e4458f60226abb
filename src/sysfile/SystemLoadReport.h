#pragma once

// What loading a system file did: whether the text was a system file at all, how many devices
// and groups it brought, and each part that it could not load. A plain value.

#include <cstddef>
#include <string>
#include <vector>

namespace sysfile {

struct SystemLoadReport {
    // 0: the text was a system file and was read as far as it goes; -1: it was not (nothing was
    // created).
    int result = 0;
    int devicesAdded = 0;
    int groupsAdded = 0;
    // The texts, racks and bitmaps of the file's layout that the layout had no room for: a save
    // over the file loses them.
    int layoutLeftOut = 0;
    // One line per part that was not loaded, in file order.
    std::vector<std::string> skipped;

    // The most lines of skipped the message shows; the rest are counted.
    static constexpr std::size_t kMaxMessageLines = 25;

    bool IsComplete() const { return result == 0 && skipped.empty(); }
    // The text for the user (one box): empty when the load was complete.
    std::string Message() const;
};

} // namespace sysfile
