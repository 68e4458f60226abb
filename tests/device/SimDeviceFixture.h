#pragma once

// Simulated devices of the test amplifier on loopback addresses of their own, serving the
// parameter list of its type, with the control-object behaviour of a device.

#include "TestAmpHandler.h"
#include "sim/ControlObjects.h"
#include "sim/ObjectSource.h"
#include "sim/Simulator.h"

#include <memory>
#include <string>
#include <vector>

namespace fakes {

// The objects of an object list as a simulated device holds them.
class ListObjectSource final : public sim::ObjectSource {
public:
    explicit ListObjectSource(const model::ObjectList& list);
    std::vector<sim::SimObject> ObjectsOf(int deviceType) const override;
    std::vector<uint32_t> Keys() const;

private:
    std::vector<sim::SimObject> objects_;
};

// One simulator with its devices; each device gets the control-object behaviour.
class SimDevices {
public:
    SimDevices();
    ~SimDevices();

    // A device on address (a loopback address of the test's own), or null.
    sim::SimDevice* Add(const std::string& address);
    sim::ControlObjects& Control(int index) { return *controls_.at(size_t(index)); }
    void Start() { simulator_.Start(); }

    ListObjectSource source;
    sim::Simulator simulator_;

private:
    std::vector<std::unique_ptr<sim::ControlObjects>> controls_;
};

// The int value of an object of a simulated device, or def when it has none.
int SimInt(sim::SimDevice& device, uint16_t id, uint16_t sid, int def = -12345);

} // namespace fakes
