#pragma once

// Writing a user's preset, speaker, setting or library file: enciphered with the GUI-files key
// when its name asks for it, and atomically, so that a failed write leaves the old file.
// Reentrant.

#include "device/DeviceFileKinds.h"

#include <string>

namespace device {

// False with a reason in error when the file was not written.
bool WriteUserFile(const StoreTarget& target, const std::string& text, const std::string& key, std::string& error);

} // namespace device
