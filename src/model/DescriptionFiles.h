#pragma once

// Reading the description files of the program folder ("dspobj.xml", "virtobj.xml",
// "groupobj.xml", or their enciphered twins with "$" appended) into lists. A file that cannot
// be read, deciphers to something that is no description (a wrong key) or does not parse gives
// -1 with the error "Could not parse <file name>", and the map or list stays as it was.
// Reentrant: no shared state.

#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"
#include "platform/RegularFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace model {

inline constexpr std::string_view kDeviceDescriptionFile = "dspobj.xml";
inline constexpr std::string_view kVirtualObjectFile = "virtobj.xml";
inline constexpr std::string_view kGroupDescriptionFile = "groupobj.xml";
inline constexpr char kEncipheredSuffix = '$';

// The whole file; false when it cannot be read, or is no regular file (a folder or a pipe named
// where a file should be is refused with a log line, never waited for). A file larger than
// maxBytes, the bound of its kind, is refused with a log line before anything is read.
bool ReadFileBytes(const std::string& path, std::string& bytes, std::uint64_t maxBytes = platform::kMaxReadBytes);

// Deciphers bytes with password (an empty password: the bytes are plain) and reads the map
// document into map (mask -1, objects created).
int ReadDescriptionMap(DeviceObjectMap& map, std::string bytes, std::string_view password, std::string_view fileName,
                       std::string& error);
// The same for a single-list document.
int ReadDescriptionList(ObjectList& list, std::string bytes, std::string_view password, std::string_view fileName,
                        std::string& error);

} // namespace model
