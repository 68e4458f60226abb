#include "platform/AtomicFile.h"

#include "platform/FileLock.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {
// Links followed before a chain counts as a loop, as the kernel counts them.
constexpr int kLinkHops = 40;
// Temporary names tried beside a file before giving up.
constexpr int kTemporaryNames = 100;
// A temporary file is named after its file: the file's name, this tag and eight hex digits.
constexpr char kTemporaryTag[] = ".tmp";
constexpr std::size_t kTemporaryDigits = 8;

// Whether name is one this writer gives a temporary file of the file named base.
bool IsTemporaryName(std::string_view name, std::string_view base)
{
    const std::string_view tag(kTemporaryTag);
    if (name.size() != base.size() + tag.size() + kTemporaryDigits || !name.starts_with(base)
        || name.substr(base.size(), tag.size()) != tag)
        return false;
    const std::string_view digits = name.substr(base.size() + tag.size());
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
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

// Where a write at path lands: path itself, or the end of its chain of symbolic links, which
// need not exist yet. False, with the reason, for a chain that does not end.
bool LinkTarget(const std::string& path, std::string& target, WriteFailure& failure)
{
    namespace fs = std::filesystem;
    fs::path at(path);
    for (int hop = 0; hop < kLinkHops; ++hop) {
        std::error_code code;
        if (!fs::is_symlink(fs::symlink_status(at, code))) {
            target = at.string();
            return true;
        }
        const fs::path next = fs::read_symlink(at, code);
        if (code) {
            failure.reason = WriteFailureText(code.value());
            failure.target = at.string();
            return false;
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    failure.reason = WriteFailureText(ELOOP);
    return false;
}

// Whether the file open at fd has lost its last name (another program removed it).
bool HasNoName(int fd)
{
    struct stat made {};
    return ::fstat(fd, &made) == 0 && made.st_nlink == 0;
}

// A new file of the given mode (less the umask) beside target, open for writing and held; its
// name in name. -1, with errno, when none could be made.
int CreateBeside(const std::string& target, mode_t mode, const FileLock& lock, std::string& name)
{
    for (int attempt = 0; attempt < kTemporaryNames; ++attempt) {
        unsigned int random = 0;
        if (::getrandom(&random, sizeof random, 0) != static_cast<ssize_t>(sizeof random))
            random = static_cast<unsigned int>(::getpid()) * 7919u + static_cast<unsigned int>(attempt);
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%s%08x", kTemporaryTag, random);
        name = target + suffix;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        if (fd < 0) {
            if (errno != EEXIST)
                return fd;
            continue;
        }
        // Where the file system keeps no locks, the write goes on without one: a start's
        // clean-up cannot lock the file there either, and so leaves it.
        if (const int error = lock.Take(fd, true); error != 0 && !LocksAreRefused(error)) {
            ::unlink(name.c_str());
            ::close(fd);
            errno = error;
            return -1;
        }
        // A start that removed it before the lock was taken leaves it without a name: make another.
        if (!HasNoName(fd))
            return fd;
        ::close(fd);
    }
    errno = EEXIST;
    return -1;
}

// Removes a temporary file that no write holds: only a plain file of this user's, never a
// link, a folder or another user's file.
bool RemoveUnheld(const std::string& name, const FileLock& lock)
{
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat found {};
    const bool removed = ::fstat(fd, &found) == 0 && S_ISREG(found.st_mode) && found.st_uid == ::geteuid()
                         && lock.Take(fd, false) == 0 && ::unlink(name.c_str()) == 0;
    ::close(fd);
    return removed;
}

// The new file takes the old one's mode, and its owner where the program may give a file away:
// only root may, and anyone else's new file is theirs, as the old one was.
void KeepModeAndOwner(int fd, const struct stat& old)
{
    if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Not ours to give: the file stays the writer's.
    }
    ::fchmod(fd, old.st_mode & 07777);
}
} // namespace

std::string WriteFailure::Text() const
{
    return target.empty() ? reason : reason + " (writing " + target + ", where the link points)";
}

std::string WriteFailureText(int errorNumber)
{
    switch (errorNumber) {
    case EACCES:
    case EPERM: return "the folder cannot be written";
    case EROFS: return "the disk is read-only";
    case ENOSPC: return "the disk is full";
    case EDQUOT: return "the user's disk quota is used up";
    case ENOENT:
    case ENOTDIR: return "the folder does not exist";
    case EIO: return "the disk reported an error";
    case EFBIG: return "the file is too large for the disk";
    case ENAMETOOLONG: return "the file name is too long";
    case ELOOP: return "a loop of symbolic links";
    case EMFILE:
    case ENFILE: return "too many files are open";
    case EEXIST: return "no free name for a temporary file beside it";
    default: return std::string("the file could not be written (") + std::strerror(errorNumber) + ")";
    }
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, FileAccess access)
{
    WriteFailure failure;
    if (WriteFileAtomically(path, bytes, failure, access))
        return true;
    error = failure.Text();
    return false;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, WriteFailure& failure, FileAccess access)
{
    AtomicFileWrite write(path, access);
    return write.Open(failure) && write.Write(bytes, failure) && write.Commit(failure);
}

AtomicFileWrite::AtomicFileWrite(std::string path, FileAccess access, const FileLock& lock)
    : path_(std::move(path)), access_(access), lock_(lock)
{
}

AtomicFileWrite::~AtomicFileWrite() { discard(); }

bool AtomicFileWrite::Open(WriteFailure& failure)
{
    failure = {};
    if (path_.empty()) {
        failure.reason = "no file name";
        return false;
    }
    if (!LinkTarget(path_, target_, failure))
        return false;
    struct stat old {};
    const bool replacing = ::stat(target_.c_str(), &old) == 0;
    // Private until it has its final mode; a new file gets what the umask leaves.
    const mode_t mode = replacing || access_ == FileAccess::OwnerOnly ? S_IRUSR | S_IWUSR : 0666;
    fd_ = CreateBeside(target_, mode, lock_, temporary_);
    if (fd_ < 0)
        return fail(errno, failure);
    if (replacing)
        KeepModeAndOwner(fd_, old);
    return true;
}

bool AtomicFileWrite::Write(std::string_view bytes, WriteFailure& failure)
{
    return fd_ >= 0 && WriteAll(fd_, bytes) ? true : fail(fd_ >= 0 ? errno : EBADF, failure);
}

bool AtomicFileWrite::Commit(WriteFailure& failure)
{
    if (fd_ < 0)
        return fail(EBADF, failure);
    if (::fsync(fd_) != 0 || ::rename(temporary_.c_str(), target_.c_str()) != 0)
        return fail(errno, failure);
    // The bytes are on disk and the file has its name: the lock may go now.
    ::close(fd_);
    fd_ = -1;
    temporary_.clear();
    return true;
}

bool AtomicFileWrite::fail(int errorNumber, WriteFailure& failure)
{
    // A temporary file another program removed is told as such, not as a missing folder.
    failure.reason = fd_ >= 0 && HasNoName(fd_) ? "its temporary file was removed by another program before it took its name"
                                                 : WriteFailureText(errorNumber);
    if (!target_.empty() && target_ != path_)
        failure.target = target_;
    discard();
    return false;
}

void AtomicFileWrite::discard()
{
    if (fd_ < 0)
        return;
    if (!HasNoName(fd_))
        ::unlink(temporary_.c_str());
    ::close(fd_);
    fd_ = -1;
    temporary_.clear();
}

int RemoveStaleTemporaries(const std::string& path, const FileLock& lock)
{
    namespace fs = std::filesystem;
    std::string target;
    WriteFailure failure;
    if (path.empty() || !LinkTarget(path, target, failure))
        return 0;
    const fs::path file(target);
    const std::string base = file.filename().string();
    const fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    int removed = 0;
    std::error_code code;
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code))
        if (IsTemporaryName(entry->path().filename().string(), base) && RemoveUnheld(entry->path().string(), lock))
            ++removed;
    return removed;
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
            error = WriteFailureText(result);
            return {};
        }
    }
    error = "no free name beside it";
    return {};
}

} // namespace platform
