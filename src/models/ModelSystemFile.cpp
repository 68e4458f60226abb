// The models' entries of the system file: the last preset and the system and preset parameters
// of the device, read back into the live parameters.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "base/XmlWriter.h"
#include "model/ObjectO.h"

#include <pugixml.hpp>

namespace models {

namespace {

bool SystemOrPreset(const device::ObjectO& object)
{
    return object.HasAny(model::ObjectFlag::issysparam | model::ObjectFlag::preset);
}

} // namespace

std::string ModelHandler::SystemToXML()
{
    if (traits_.baseSystemEntry)
        return CDeviceHandler::SystemToXML();
    if (traits_.mixerLayout)
        SV_LOG(base::LogDebug, traits_.className, "::SystemToXML:");
    std::function<bool(const device::ObjectO&)> keep = SystemOrPreset;
    if (traits_.checksOwnTypes && !TypeIn(traits_.deviceTypes)) {
        SV_LOG(base::LogWarning, traits_.className, "::SystemToXML: ERROR unknown Type=", deviceInfo.Type);
        keep = nullptr;
    }
    const std::string tail = traits_.emptySlotsTail ? base::XmlTag("slots").Inline({}) : std::string();
    return SystemEntry(keep, nullptr, tail);
}

int ModelHandler::ParseSystemXML(pugi::xml_node device)
{
    if (traits_.baseSystemEntry)
        return CDeviceHandler::ParseSystemXML(device);
    return ParseSystemEntry(device, traits_.className);
}

} // namespace models
