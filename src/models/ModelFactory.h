#pragma once

// The model handler of a device type: the main window's only way to make one.

#include "device/CDeviceHandler.h"

#include <memory>

namespace models {

// Whether a device type has a model handler (99 to 126 except 100 and 103).
bool HasModelHandler(int deviceType);
// A new handler of the class serving info.Type, or null when no class serves it.
std::unique_ptr<device::CDeviceHandler> CreateModelHandler(const device::DeviceInfo& info, model::CDispatchBase* hub,
                                                           const device::HandlerServices& services);

} // namespace models
