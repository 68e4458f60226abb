#pragma once

// A system file on disk. Outside debug mode the text is enciphered with the key of the
// manufacturer's files, in debug mode it is stored plain; files of the two kinds do not read
// in the other mode. Writing is atomic, so that a failed save leaves the old file.
// Reentrant.

#include "platform/RegularFile.h"

#include <cstdint>
#include <string>

namespace sysfile {

// The largest system file the program reads; it writes none larger.
inline constexpr std::uint64_t kMaxSystemFileBytes = platform::kMaxReadBytes;

struct SystemFileKeys {
    std::string fileKey;
    bool debugMode = false; // plain files
};

// False with a reason in error when the file was not written (also when there is no key for an
// enciphered file, or the text is larger than kMaxSystemFileBytes).
// The text is enciphered in place: a large system is written without a copy of it.
bool WriteSystemFile(const std::string& path, std::string text, const SystemFileKeys& keys, std::string& error);
// The file's text (deciphered outside debug mode); false with a reason in error when the file
// cannot be read or is empty.
bool ReadSystemFile(const std::string& path, const SystemFileKeys& keys, std::string& text, std::string& error);

} // namespace sysfile
