#pragma once

// Writing a file the user owns so that it is either the old file or the whole new one: the
// bytes go to a temporary file beside it, are flushed to disk, and the temporary file then
// takes the file's name. And moving a file out of the way of such a write. Reentrant.

#include "platform/FileLock.h"

#include <string>
#include <string_view>

namespace platform {

enum class FileAccess { Usual, OwnerOnly };

// Why a write was not made: the reason in the words a user is told ("the folder cannot be
// written", "the disk is full"), and the file the bytes were to go to where path is a link to it.
struct WriteFailure {
    std::string reason;
    std::string target; // empty: path itself
    // The reason, with the file the link leads to.
    std::string Text() const;
};

// True when written; false with the reason, the old file (if any) left as it was.
// A file that is a symbolic link is written where the link points, the temporary file beside
// that target, so the link stays. A file already there keeps its mode (and its owner where the
// program may give it); a new one gets the modes the umask allows, OwnerOnly ones readable by
// their owner alone from the moment they exist.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, WriteFailure& failure,
                         FileAccess access = FileAccess::Usual);
// The same with the reason as one text (failure.Text()).
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         FileAccess access = FileAccess::Usual);

// One write of WriteFileAtomically in its steps: the temporary file is made beside the file and
// held locked, written, flushed to disk and given the file's name, and only then closed, so that
// no start of the program takes it for one left behind while it has no name yet. Where the file
// system refuses locks (LocksAreRefused) the write goes on without one: a start's clean-up there
// cannot lock the file either, and leaves it. A write not committed removes its temporary file
// when it ends. Each step: false with the reason, the old file (if any) left as it was; after a
// failed step the write is over. The lock is the system's but in tests.
class AtomicFileWrite {
public:
    explicit AtomicFileWrite(std::string path, FileAccess access = FileAccess::Usual,
                             const FileLock& lock = FileLock::System());
    ~AtomicFileWrite();
    AtomicFileWrite(const AtomicFileWrite&) = delete;
    AtomicFileWrite& operator=(const AtomicFileWrite&) = delete;

    // Makes and locks the temporary file.
    bool Open(WriteFailure& failure);
    bool Write(std::string_view bytes, WriteFailure& failure);
    // Flushes the bytes to disk and gives the temporary file the file's name.
    bool Commit(WriteFailure& failure);

    // The temporary file's path while the write is open.
    const std::string& TemporaryPath() const { return temporary_; }

private:
    bool fail(int errorNumber, WriteFailure& failure);
    void discard();

    std::string path_;
    FileAccess access_;
    std::string target_; // where the bytes land: path_, or where its link leads
    std::string temporary_;
    const FileLock& lock_;
    int fd_ = -1;
};

// Removes the temporary files that writes of path left beside it when they never ended (the
// program killed part way): files named as this writer names them after path (or after the
// file its link leads to) that no write holds. A write holds its temporary file locked until it
// has its name, and a process's locks end with it, so a write still running elsewhere keeps
// its own; a file that cannot be locked (the file system refuses locks) is left. Nothing else is
// touched. The number removed.
int RemoveStaleTemporaries(const std::string& path, const FileLock& lock = FileLock::System());

// What the error number of a failed step of a write means to the user, in words.
std::string WriteFailureText(int errorNumber);

// Renames the file to path + suffix, or to path + suffix + "-2", "-3", ... the first name that
// is free (no file there is replaced): the new path. Empty, with the reason in error, when it
// could not be moved; it then stays where it is. A symbolic link is moved itself, not its target.
std::string MoveAside(const std::string& path, std::string_view suffix, std::string& error);

} // namespace platform
