#pragma once

// A system file on disk: enciphered with the key of the manufacturer's files (plain when the
// key is empty, as in Debug mode) and written atomically, so that a failed save leaves the old
// file. Reentrant.

#include <string>

namespace sysfile {

// False with a reason in error when the file was not written.
bool WriteSystemFile(const std::string& path, const std::string& text, const std::string& key, std::string& error);
// The deciphered text; false with a reason in error when the file cannot be read or is empty.
bool ReadSystemFile(const std::string& path, const std::string& key, std::string& text, std::string& error);

} // namespace sysfile
