/*
 * Converts a model object list into simulator objects and sets up devices that serve them. The
 * source does the conversion once, when it is built; SimDevices passes it to the simulator, and
 * Add gives each new device a control behaviour built from the same keys. SimInt reads a device's
 * store back for checks.
 */
#include "SimDeviceFixture.h"

#include <cstring>

namespace fakes {

ListObjectSource::ListObjectSource(const model::ObjectList& list)
{
    for (const model::ObjectO& object : list) {
        // An object whose elements are not int, float or char matches no branch and is left out.
        if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object))
            objects_.push_back(sim::SimObject::Ints(object.id, object.sid, ints->data));
        else if (const auto* floats = dynamic_cast<const model::ObjectT<float>*>(&object))
            objects_.push_back(sim::SimObject::Floats(object.id, object.sid, floats->data));
        else if (const auto* chars = dynamic_cast<const model::ObjectT<char>*>(&object))
            objects_.push_back(sim::SimObject::Text(object.id, object.sid, std::string(chars->data.begin(), chars->data.end())));
    }
}

// The device type is ignored: every type is given the same objects.
std::vector<sim::SimObject> ListObjectSource::ObjectsOf(int) const { return objects_; }

std::vector<uint32_t> ListObjectSource::Keys() const
{
    std::vector<uint32_t> keys;
    for (const sim::SimObject& object : objects_)
        keys.push_back(sim::SimObjectKey(object.id, object.sid));
    return keys;
}

SimDevices::SimDevices()
    : source(TestTypeList())
    , simulator_(source)
{
}

// The simulator is stopped first because controls_, declared after it, is destroyed before it
// while devices are still attached to those controls.
SimDevices::~SimDevices() { simulator_.Stop(); }

sim::SimDevice* SimDevices::Add(const std::string& address)
{
    std::string error;
    sim::SimDevice* device = simulator_.AddDevice(address, 0, kTestType, error);
    // A failed add stores no control, so the index given to Control counts successful adds only.
    if (!device)
        return nullptr;
    controls_.push_back(std::make_unique<sim::ControlObjects>(source.Keys()));
    controls_.back()->Attach(*device);
    return device;
}

int SimInt(sim::SimDevice& device, uint16_t id, uint16_t sid, int def)
{
    const auto object = device.Store().Read(id, sid);
    if (!object || object->value.size() < 4)
        return def;
    // The bytes are copied because the stored buffer need not be aligned for an int; anything past
    // the first four is ignored.
    int value = 0;
    std::memcpy(&value, object->value.data(), 4);
    return value;
}

} // namespace fakes
