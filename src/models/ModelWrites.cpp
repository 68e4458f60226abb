// Writing values to a device: the values the hub hands to the model and the model's writes.
// Placeholder bodies, replaced by the write path: they forward to the base write path.

#include "models/ModelHandler.h"

#include "device/DeviceConstants.h"
#include "model/ObjectT.h"

namespace models {

using model::ObjectT;

int ModelHandler::SendWriteFloat(int, device::ObjectO* object, int flags)
{
    const auto* floats = dynamic_cast<const ObjectT<float>*>(object);
    if (!floats || (flags & device::HandlerFlag::FromDevice) || object->id >= 1000)
        return 0;
    return SendWrite(object->id, object->sid, floats->data);
}

int ModelHandler::SendWrite(int, device::ObjectO* object, int flags)
{
    const auto* chars = dynamic_cast<const ObjectT<char>*>(object);
    if (!chars || (flags & device::HandlerFlag::FromDevice) || object->id >= 1000)
        return 0;
    return SendWrite(object->id, object->sid, chars->data);
}

int ModelHandler::SendWrite(int id, int sid, const std::vector<char>& chars)
{
    return CDeviceHandler::SendWrite(id, sid, chars);
}

int ModelHandler::SendWrite(int id, int sid, const std::vector<float>& values)
{
    return CDeviceHandler::SendWrite(id, sid, values);
}

int ModelHandler::SendWrite(int id, int sid, const std::vector<int>& values)
{
    return CDeviceHandler::SendWrite(id, sid, values);
}

int ModelHandler::SendWriteI32(int id, int sid, int value) { return CDeviceHandler::SendWriteI32(id, sid, value); }

} // namespace models
