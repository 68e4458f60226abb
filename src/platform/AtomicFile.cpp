#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {
std::string Reason(const char* step)
{
    return std::string(step) + ": " + std::strerror(errno);
}

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.remove_prefix(size_t(written));
    }
    return true;
}
} // namespace

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, FileAccess access)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    std::string temporary = path + ".tmpXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = Reason("create");
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    if (!ok)
        error = Reason("write");
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        error = Reason("flush");
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = Reason("close");
    }
    // mkstemp makes the file private; a user file gets the usual permissions.
    if (ok && access == FileAccess::Usual)
        ::chmod(temporary.c_str(), 0644);
    if (ok && ::rename(temporary.c_str(), path.c_str()) != 0) {
        ok = false;
        error = Reason("rename");
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}

namespace {
// Names tried before giving up: a folder full of kept files is left to the user.
constexpr int kAsideNames = 100;

// Renames without replacing a file at to: EEXIST when one is there.
int RenameNoReplace(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the flag: a hard link cannot replace either.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno;
    ::unlink(from.c_str());
    return 0;
}
} // namespace

std::string MoveAside(const std::string& path, std::string_view suffix, std::string& error)
{
    for (int n = 1; n <= kAsideNames; ++n) {
        const std::string aside = path + std::string(suffix) + (n == 1 ? std::string() : "-" + std::to_string(n));
        const int result = RenameNoReplace(path, aside);
        if (result == 0)
            return aside;
        if (result != EEXIST) {
            errno = result;
            error = Reason("rename");
            return {};
        }
    }
    error = "no free name beside it";
    return {};
}

} // namespace platform
