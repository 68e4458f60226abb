/*
 * Builds a file's stamp from a single stat call, which follows symbolic links.
 */
#include "platform/FileStamp.h"

#include <sys/stat.h>

namespace platform {

namespace {
// Joins both parts into one number: 2 s and 5 ns give 2'000'000'005.
int64_t Nanoseconds(const timespec& time) { return int64_t(time.tv_sec) * 1'000'000'000 + time.tv_nsec; }
} // namespace

std::optional<FileStamp> StampOfFile(const std::string& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;
    return FileStamp{uint64_t(status.st_dev), uint64_t(status.st_ino), int64_t(status.st_size),
                     Nanoseconds(status.st_mtim), Nanoseconds(status.st_ctim)};
}

} // namespace platform
