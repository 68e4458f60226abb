// The models' entries of the system file: the last preset and the system and preset parameters
// of the device, read back into the live parameters.

#include "models/ModelHandler.h"

#include "base/Log.h"
#include "base/XmlWriter.h"
#include "model/ObjectO.h"

#include <pugixml.hpp>

namespace models {

namespace {

// The families that keep the base handler's entry.
bool UsesBaseEntry(Family family)
{
    return family == Family::Kelo12 || family == Family::Kelo2S || family == Family::KELO88 || family == Family::Z6;
}

bool SystemOrPreset(const device::ObjectO& object)
{
    return object.HasAny(model::ObjectFlag::issysparam | model::ObjectFlag::preset);
}

} // namespace

std::string ModelHandler::SystemToXML()
{
    const Family family = traits_.family;
    if (UsesBaseEntry(family))
        return CDeviceHandler::SystemToXML();
    if (family == Family::RWB)
        SV_LOG(base::LogDebug, "RWBxxxDeviceHandler::SystemToXML:");
    std::function<bool(const device::ObjectO&)> keep = SystemOrPreset;
    // Every type the KELO3 class serves keeps its values; 117 is one of them.
    if (family == Family::KELO3 && !TypeIn({107, 108, 109, 113, 117, 122})) {
        SV_LOG(base::LogWarning, "KELO3DeviceHandler::SystemToXML: ERROR unknown Type=", deviceInfo.Type);
        keep = nullptr;
    }
    const std::string tail = family == Family::Kelo24 ? base::XmlTag("slots").Inline({}) : std::string();
    return SystemEntry(keep, nullptr, tail);
}

int ModelHandler::ParseSystemXML(pugi::xml_node device)
{
    if (UsesBaseEntry(traits_.family))
        return CDeviceHandler::ParseSystemXML(device);
    return ParseSystemEntry(device, traits_.className);
}

} // namespace models
