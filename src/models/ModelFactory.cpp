#include "models/ModelFactory.h"

#include "models/CKelo12DeviceHandler.h"
#include "models/CKelo24DeviceHandler.h"
#include "models/CKelo2SDeviceHandler.h"
#include "models/CKelo44DeviceHandler.h"
#include "models/KELO3DeviceHandler.h"
#include "models/KELO3JUVDeviceHandler.h"
#include "models/KELO88Handler.h"
#include "models/RWBxxxDeviceHandler.h"
#include "models/TARVI_MorraBeamDeviceHandler.h"
#include "models/TARVI_VORQDeviceHandler.h"
#include "models/Z6DeviceHandler.h"

namespace models {

namespace {

enum class Kind { None, Kelo12, Kelo44, Kelo24, Kelo2S, KELO3JUV, KELO3, KELO88, Z6, Morra, VORQ, RWB };

// Device types 99 to 126 in order.
constexpr Kind kKinds[] = {
    Kind::Kelo2S,   // 99
    Kind::None,     // 100
    Kind::Z6,       // 101
    Kind::Z6,       // 102
    Kind::None,     // 103
    Kind::Kelo2S,   // 104
    Kind::Kelo2S,   // 105
    Kind::KELO3JUV, // 106
    Kind::KELO3,    // 107
    Kind::KELO3,    // 108
    Kind::KELO3,    // 109
    Kind::Kelo12,   // 110
    Kind::Kelo2S,   // 111
    Kind::Kelo24,   // 112
    Kind::KELO3,    // 113
    Kind::Kelo24,   // 114
    Kind::Morra,    // 115
    Kind::RWB,      // 116
    Kind::KELO3,    // 117
    Kind::Kelo24,   // 118
    Kind::RWB,      // 119
    Kind::Kelo44,   // 120
    Kind::Kelo44,   // 121
    Kind::KELO3,    // 122
    Kind::KELO88,   // 123
    Kind::KELO88,   // 124
    Kind::VORQ,     // 125
    Kind::Kelo24,   // 126
};
constexpr int kFirstType = 99;
constexpr int kLastType = 126;

Kind KindOf(int type)
{
    return type < kFirstType || type > kLastType ? Kind::None : kKinds[type - kFirstType];
}

} // namespace

bool HasModelHandler(int deviceType) { return KindOf(deviceType) != Kind::None; }

std::unique_ptr<device::CDeviceHandler> CreateModelHandler(const device::DeviceInfo& info, model::CDispatchBase* hub,
                                                           const device::HandlerServices& services)
{
    switch (KindOf(info.Type)) {
    case Kind::Kelo12:
        return std::make_unique<CKelo12DeviceHandler>(info, hub, services);
    case Kind::Kelo44:
        return std::make_unique<CKelo44DeviceHandler>(info, hub, services);
    case Kind::Kelo24:
        return std::make_unique<CKelo24DeviceHandler>(info, hub, services);
    case Kind::Kelo2S:
        return std::make_unique<CKelo2SDeviceHandler>(info, hub, services);
    case Kind::KELO3JUV:
        return std::make_unique<KELO3JUVDeviceHandler>(info, hub, services);
    case Kind::KELO3:
        return std::make_unique<KELO3DeviceHandler>(info, hub, services);
    case Kind::KELO88:
        return std::make_unique<KELO88Handler>(info, hub, services);
    case Kind::Z6:
        return std::make_unique<Z6DeviceHandler>(info, hub, services);
    case Kind::Morra:
        return std::make_unique<TARVI_MorraBeamDeviceHandler>(info, hub, services);
    case Kind::VORQ:
        return std::make_unique<TARVI_VORQDeviceHandler>(info, hub, services);
    case Kind::RWB:
        return std::make_unique<RWBxxxDeviceHandler>(info, hub, services);
    case Kind::None:
        break;
    }
    return nullptr;
}

} // namespace models
