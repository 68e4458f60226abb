#include "models/ModelFamily.h"

namespace models {

std::string_view ClassName(ModelFamily family)
{
    switch (family) {
    case ModelFamily::Kelo12:
        return "CKelo12DeviceHandler";
    case ModelFamily::Kelo44:
        return "CKelo44DeviceHandler";
    case ModelFamily::Kelo24:
        return "CKelo24DeviceHandler";
    case ModelFamily::Kelo2S:
        return "CKelo2SDeviceHandler";
    case ModelFamily::KELO3JUV:
        return "KELO3JUVDeviceHandler";
    case ModelFamily::KELO3:
        return "KELO3DeviceHandler";
    case ModelFamily::KELO88:
        return "KELO88Handler";
    case ModelFamily::Z6:
        return "Z6DeviceHandler";
    case ModelFamily::Morra:
        return "TARVI_MorraBeamDeviceHandler";
    case ModelFamily::VORQ:
        return "TARVI_VORQDeviceHandler";
    case ModelFamily::RWB:
        return "RWBxxxDeviceHandler";
    }
    return "CDeviceHandler";
}

int LimiterObjectId(ModelFamily family)
{
    switch (family) {
    case ModelFamily::Kelo12:
    case ModelFamily::Kelo44:
    case ModelFamily::Kelo24:
    case ModelFamily::Kelo2S:
    case ModelFamily::KELO3:
    case ModelFamily::Z6:
        return 28;
    case ModelFamily::KELO3JUV:
    case ModelFamily::KELO88:
    case ModelFamily::Morra:
    case ModelFamily::VORQ:
        return 29;
    case ModelFamily::RWB:
        return 0;
    }
    return 0;
}

bool IsBeamFamily(ModelFamily family)
{
    return family == ModelFamily::KELO3JUV || family == ModelFamily::Morra || family == ModelFamily::VORQ;
}

} // namespace models
