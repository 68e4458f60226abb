#pragma once

// A model handler of a described device type connected to a simulated device of that type with
// its family's behaviour, for the tests of the write path and the live-data cycle.

#include "device/DeviceFakes.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"
#include "models/ModelHandler.h"
#include "sim/DescriptionObjects.h"
#include "sim/Simulator.h"

#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace modeltests {

// The lists of the program's description file.
const model::DeviceObjectMap& DescribedTypes();
const model::ObjectList* DescribedType(int type);

// A packet the device received: type, id, sub-id.
using Packet = std::tuple<int, int, int>;

class ModelOnSim {
public:
    // The device listens on address; the handler is made but not connected.
    ModelOnSim(int type, const std::string& address, device::DeviceInfo info = {});
    ~ModelOnSim();

    // Connects and waits until the handler is online (the initial load is done).
    bool ConnectAndLoad();
    // Runs the GUI thread's posted work until done holds or timeoutMs passed.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000);
    // Waits until the device has answered everything sent so far.
    bool Settle();

    std::vector<Packet> Received() const;
    void ClearReceived();
    int Value(int id, int sid) const;

    models::ModelHandler& Handler() { return *handler_; }
    sim::SimDevice& Device() { return *device_; }
    sim::Simulator& Simulator() { return simulator_; }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;

private:
    sim::DescriptionObjects source_;
    sim::Simulator simulator_;
    sim::SimDevice* device_ = nullptr;
    std::unique_ptr<device::CDeviceHandler> owner_;
    models::ModelHandler* handler_ = nullptr;
};

} // namespace modeltests
