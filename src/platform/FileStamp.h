#pragma once

// What tells one version of a file from another without reading it: which file it is, its size
// and when it was last written or replaced. A file written in place or replaced by another (as
// an atomic write does) gets another stamp. Reentrant.

#include <cstdint>
#include <optional>
#include <string>

namespace platform {

struct FileStamp {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t size = 0;
    int64_t modifiedNs = 0;
    int64_t changedNs = 0;

    bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; none for a missing file, a folder, a pipe or a device.
std::optional<FileStamp> StampOfFile(const std::string& path);

} // namespace platform
