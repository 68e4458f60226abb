#pragma once

// Reading a whole file whose name came from outside (a configuration, a library, a picture, a
// file the user picked): only a regular file is read. A folder, a pipe, a device or a socket in
// its place is refused at once, without waiting for a writer, and so is a file above the bound.
// What kept a file from being read is told apart: no file, a symbolic link to no file, a file the
// program may not read, a loop of links. Reentrant.

#include <cstdint>
#include <string>

namespace platform {

enum class FileRead { Ok, Missing, DanglingLink, NotRegular, TooLarge, Denied, LinkLoop, Failed };

// Larger files are refused: nothing the program reads whole comes near it.
inline constexpr std::uint64_t kMaxReadBytes = std::uint64_t(1) << 30;

// The file's bytes into bytes (left as they were unless Ok). size, when given, gets the size of
// the regular file found, read or too large.
FileRead ReadRegularFile(const std::string& path, std::string& bytes, std::uint64_t maxBytes = kMaxReadBytes,
                         std::uint64_t* size = nullptr);

// "not a regular file" and the like, for log lines.
const char* FileReadText(FileRead result);

} // namespace platform
