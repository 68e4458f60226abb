#pragma once

// The files the program reads whole and small ones it keeps between runs, each with the bound of
// its kind (settings, login state, dock layouts, identity, style, toolbar, firmware releases). A
// file above its bound is refused before it is read, and the user is told so by its name. A
// user's file that is there but cannot be read (no permission, a folder, a pipe, a device, a loop
// of links in its place) is refused and told the same way. A refused file is never written over:
// one in the user's folder is moved aside (to "<name>.too-large" or "<name>.unreadable") so that
// the user keeps it and the program may write the file anew; one in the program folder stays as
// it is. A write that the next start would refuse is not made.
// Reentrant: no shared state.

#include "base/UserText.h"
#include "platform/AtomicFile.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace model {

// Whose the file is: the installation's program folder, or the user's folder the program writes.
enum class FilePlace { Program, User };

inline constexpr std::string_view kTooLargeSuffix = ".too-large";
inline constexpr std::string_view kUnreadableSuffix = ".unreadable";

// A file refused: above its bound, or a user's file that cannot be read.
struct RefusedFile {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t bound = 0;
    std::string keptAs;     // a user's file moved aside: its path now; empty: it is where it was
    std::string unreadable; // why it cannot be read ("no permission to read it"); empty: too large

    // What the user is told: why the file was not read (its size and bound, or what kept it from
    // being read) and where it is kept.
    base::UserText Message() const;
};

enum class BoundedRead { Read, Missing, Refused, Unreadable };

// Reads the file at path whole into bytes (left as they were unless Read). A file above bound is
// Refused and described in refused; a user's file is moved aside first. A user's file that cannot
// be read is Refused the same way; a symbolic link of the user's that points to no file yet is
// Missing (a write makes its target). A program file that cannot be read, a link to no file
// included, is Unreadable, with what kept it from being read in refused. Refusals and read
// errors are logged.
BoundedRead ReadBoundedFile(const std::string& path, std::uint64_t bound, FilePlace place, std::string& bytes,
                            RefusedFile& refused);

// A user's file that was not written: the file (where a link led, the file it leads to) and why,
// in words the user reads.
struct NotWritten {
    std::string file;
    base::UserText reason;
    // "<file>: <reason>" in English, for log lines.
    std::string LogText() const;
};

// Writes a user's file atomically. Not written (false, with the file and why in failure): bytes
// above bound, which the next start would refuse, and a file at path that the next start would
// refuse (above bound or unreadable), which was refused and could not be moved aside.
bool WriteBoundedFile(const std::string& path, std::string_view bytes, std::uint64_t bound, NotWritten& failure,
                      platform::FileAccess access = platform::FileAccess::Usual);

} // namespace model
