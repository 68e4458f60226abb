#pragma once

// A model handler of a described type connected to its simulated device, with what the tests
// of the write path and the live-data cycle look at: the packets the device received and the
// values of the mirror.

#include "ModelSimSupport.h"

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace modeltests {

// A packet the device received: type, id, sub-id.
using Packet = std::tuple<int, int, int>;

class ConnectedModel {
public:
    // The device listens on address; the handler is made but not connected.
    ConnectedModel(int type, const std::string& address);

    // Connects and waits until the handler is online and the device has answered the load.
    bool ConnectAndLoad();
    // Runs the GUI thread's posted work until done holds or timeoutMs passed.
    bool RunUntil(const std::function<bool()>& done, int timeoutMs = 3000);
    // Waits until the device has answered everything sent so far.
    bool Settle();

    std::vector<Packet> Received() const;
    void ClearReceived();
    int Value(int id, int sid) const;

    models::ModelHandler& Handler() { return *on.model; }
    sim::SimDevice& Device() { return *on.device; }
    sim::Simulator& Simulator() { return on.simulator; }

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    ModelOnSim on;
};

} // namespace modeltests
