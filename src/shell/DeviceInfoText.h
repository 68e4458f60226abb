#pragma once

// The texts of the device information dialog, by the name of the field that shows them: the
// identity, versions and connection of a device record. Pure function; any thread.

#include "device/DeviceInfo.h"

#include <string>
#include <utility>
#include <vector>

namespace shell {

// (field, text) in the order of the dialog's fields.
std::vector<std::pair<std::string, std::string>> DeviceInfoTexts(const device::DeviceInfo& info);
// The daisy-chain list's entry of a device: "name: connection".
std::string DaisyChainEntryText(const device::DeviceInfo& info);

} // namespace shell
