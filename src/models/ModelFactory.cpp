/*
 * Maps a device type number to its model family through FamilyOfType and builds the handler for
 * it; a type without a family gives false or a null pointer.
 */
#include "models/ModelFactory.h"

#include "models/ModelHandler.h"

namespace models {

bool HasModelHandler(int deviceType)
{
    ModelFamily family{};
    return FamilyOfType(deviceType, family);
}

std::unique_ptr<device::CDeviceHandler> CreateModelHandler(const device::DeviceInfo& info, model::CDispatchBase* hub,
                                                           const device::HandlerServices& services)
{
    ModelFamily family{};
    if (!FamilyOfType(info.Type, family))
        return nullptr;
    return std::make_unique<ModelHandler>(family, info, hub, services);
}

} // namespace models
