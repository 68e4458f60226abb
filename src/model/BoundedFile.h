#pragma once

// The files the program reads whole and small ones it keeps between runs, each with the bound of
// its kind (settings, login state, dock layouts, identity, style, toolbar, firmware releases). A
// file above its bound is refused before it is read, and the user is told so by its name. A
// refused file is never written over: one in the user's folder is moved aside (to "<name>.too-large")
// so that the user keeps it and the program may write the file anew; one in the program folder
// stays as it is. A write that the next start would refuse is not made.
// Reentrant: no shared state.

#include "base/UserText.h"
#include "platform/AtomicFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

// Whose the file is: the installation's program folder, or the user's folder the program writes.
enum class FilePlace { Program, User };

inline constexpr std::string_view kTooLargeSuffix = ".too-large";

// A file refused at its bound.
struct RefusedFile {
    std::string path;
    std::uint64_t size = 0;
    std::uint64_t bound = 0;
    std::string keptAs; // a user's file moved aside: its path now; empty: it is where it was

    // What the user is told: the file is too large, its size and bound, and where it is kept.
    base::UserText Message() const;
};

enum class BoundedRead { Read, Missing, Refused, Unreadable };

// Reads the file at path whole into bytes (left as they were unless Read). A file above bound is
// Refused and described in refused; a user's file is moved aside first. Unreadable: a folder, a
// pipe or a read error in its place. Refusals and read errors are logged.
BoundedRead ReadBoundedFile(const std::string& path, std::uint64_t bound, FilePlace place, std::string& bytes,
                            RefusedFile& refused);

// Writes a user's file atomically. Not written (false, with the reason in error): bytes above
// bound, which the next start would refuse, and a file above bound already at path, which was
// refused and could not be moved aside.
bool WriteBoundedFile(const std::string& path, std::string_view bytes, std::uint64_t bound, std::string& error,
                      platform::FileAccess access = platform::FileAccess::Usual);

} // namespace model
