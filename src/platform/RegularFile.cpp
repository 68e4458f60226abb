/*
 * Reads a whole file by opening it first and then examining the open descriptor with fstat, so the
 * type and size that are checked belong to the very file that is read, even if the path is
 * replaced meanwhile. A failed open is turned into a reason from its errno. The bytes gather in a
 * local string that moves to the caller only after a complete read, and FileHandle closes the
 * descriptor on every return path.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {

namespace {

class FileHandle {
public:
    explicit FileHandle(int fd) : fd_(fd) {}
    ~FileHandle()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

// Up to size bytes; fewer when the file shrank meanwhile.
bool ReadUpTo(int fd, std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t got = ::read(fd, data.data() + done, data.size() - done);
        // A signal came before any byte was transferred, so the same offset is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        done += size_t(got);
    }
    // Cuts off the zero bytes left from the initial resize when the file ended early.
    data.resize(done);
    return true;
}

FileRead OpenFailure(const std::string& path, int error)
{
    struct stat link {};
    switch (error) {
    case ENOENT:
        // open gives ENOENT both for an absent name and for a link whose target is absent. lstat
        // does not follow the link, so it succeeds only in the second case.
        return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) ? FileRead::DanglingLink : FileRead::Missing;
    case ENOTDIR: return FileRead::Missing;
    case EACCES:
    case EPERM: return FileRead::Denied;
    case ELOOP: return FileRead::LinkLoop;
    default: return FileRead::Failed;
    }
}

} // namespace

FileRead ReadRegularFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes, std::uint64_t* size)
{
    // Without O_NONBLOCK, opening a pipe for reading waits for a writer.
    const FileHandle file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Get() < 0)
        return OpenFailure(path, errno);
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0)
        return FileRead::Failed;
    if (!S_ISREG(info.st_mode))
        return FileRead::NotRegular;
    if (size)
        *size = info.st_size < 0 ? 0 : std::uint64_t(info.st_size);
    if (info.st_size < 0 || std::uint64_t(info.st_size) > maxBytes)
        return FileRead::TooLarge;
    std::string data;
    try {
        data.resize(size_t(info.st_size));
    } catch (const std::bad_alloc&) {
        // A size within maxBytes can still exceed the memory available; the caller sees it as a
        // file above the bound.
        return FileRead::TooLarge;
    }
    if (!ReadUpTo(file.Get(), data))
        return FileRead::Failed;
    bytes = std::move(data);
    return FileRead::Ok;
}

const char* FileReadText(FileRead result)
{
    switch (result) {
    case FileRead::Ok: return "read";
    case FileRead::Missing: return "no such file";
    case FileRead::DanglingLink: return "a link to no file";
    case FileRead::NotRegular: return "not a regular file";
    case FileRead::TooLarge: return "too large";
    case FileRead::Denied: return "no permission to read it";
    case FileRead::LinkLoop: return "a loop of symbolic links";
    default: return "cannot be read";
    }
}

} // namespace platform
