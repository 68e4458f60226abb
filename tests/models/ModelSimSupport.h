#pragma once

// Model handlers over the program's description file, alone or against a simulated device of
// their type.

#include "IOCP/PacketBuilder.h"
#include "device/DeviceFakes.h"
#include "device/DeviceLife.h"
#include "device/SimDeviceFixture.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"
#include "models/ModelHandler.h"
#include "sim/ControlObjects.h"
#include "sim/Simulator.h"

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace modeltests {

// Every list of data/dspobj.xml, read once.
const model::DeviceObjectMap& DescribedTypes();
// The list of a device type in data/dspobj.xml, or null.
const model::ObjectList* DescribedType(int type);

// A handler of a described type on the hub (initialised, not connected); physical unless planned.
std::unique_ptr<models::ModelHandler> MakeDescribedHandler(int type, model::CDispatchBase& hub, fakes::FakeApp& app,
                                                           bool planned = false);

// The objects of a described type that a device holds: the program's own (from 1000 on) stay
// with the program.
class DeviceSideSource final : public sim::ObjectSource {
public:
    explicit DeviceSideSource(const model::ObjectList& type);
    std::vector<sim::SimObject> ObjectsOf(int) const override { return objects_; }
    std::vector<uint32_t> Keys() const;

private:
    std::vector<sim::SimObject> objects_;
};

// One simulated device of a described type and a model handler of it (physical, initialised,
// not yet connected). The device holds other values than the description's.
struct ModelOnSim {
    ModelOnSim(fakes::FakeApp& app, model::CDispatchBase& hub, const model::ObjectList& type,
               const std::string& address);
    ~ModelOnSim();

    DeviceSideSource source;
    sim::Simulator simulator;
    sim::ControlObjects control;
    sim::SimDevice* device = nullptr;
    std::unique_ptr<models::ModelHandler> model;
};

// The link timings of the tests of hung devices: a keep-alive bound of two seconds, a quarter of
// the program's.
iocp::LinkTiming HangTestTiming();
// The program's link timing, a quarter as long: a keep-alive each 250 ms, a bound of 2 s.
iocp::LinkTiming QuarterOfProgramTiming();
// The bound of a link timing: how long a read may wait for its answer.
std::chrono::milliseconds AnswerBound(const iocp::LinkTiming& timing);

// The load-all requests a simulated device received since its record was cleared.
int LoadsAsked(const sim::SimDevice& device);

// The requests of a kind (iocp::AspKindRead or AspKindWrite) of (id, sid) a simulated device received
// since its record was cleared; id -1: of every object.
int RequestsReceived(const sim::SimDevice& device, int kind, int id = -1, int sid = -1);

// The first moment each of a set of conditions held, looked at every millisecond by a thread of
// its own: what a test measures does not wait until its own slower loop comes round. The
// conditions are called on that thread only.
class FirstMoments {
public:
    using Clock = std::chrono::steady_clock;

    explicit FirstMoments(std::vector<std::function<bool()>> conditions);

    std::optional<Clock::time_point> When(std::size_t index) const;
    bool AllHeld() const;

private:
    void Watch(const std::stop_token& stop);

    std::vector<std::function<bool()>> conditions_;
    mutable std::mutex lock_;
    std::vector<std::optional<Clock::time_point>> held_; // under lock_
    std::jthread thread_; // last: stopped and joined before the rest goes
};

// How long this process was kept from running: a thread of its own wakes each millisecond, and
// each wake-up later than a few milliseconds counts as time the process could not run (a machine
// starved of CPU, a sanitizer's pauses). A bound on how late the program decides is counted in the
// time it could run: the wall clock less these stalls.
class StallMeter {
public:
    using Clock = std::chrono::steady_clock;

    StallMeter();
    // The stalls that ended between from and to.
    Clock::duration StalledBetween(Clock::time_point from, Clock::time_point to) const;

private:
    void Watch(const std::stop_token& stop);

    struct Stall {
        Clock::time_point end;
        Clock::duration length;
    };
    mutable std::mutex lock_;
    std::vector<Stall> stalls_; // under lock_
    std::jthread thread_;       // last: stopped and joined before the rest goes
};

// The user settings the live-data cycle asks: automatic reconnect on, no library update, the
// device watched, unless a test says otherwise.
struct LiveSettings final : models::LiveDataSettings {
    bool IsAutomaticReconnect() const override { return automatic; }
    bool IsLibraryUpdateRunning() const override { return updating; }
    bool IsWatched(int) const override { return watched; }
    bool automatic = true;
    bool updating = false;
    bool watched = true;
};

// A handler of a described type against a simulated device that behaves like its family: it
// plays its programme into the live blocks. The handler is not connected yet.
struct FamilyOnSim {
    FamilyOnSim(int type, const std::string& address);
    ~FamilyOnSim();
    // Connects and waits until the first load has ended (online, or refused) and the device has
    // answered everything sent.
    bool ConnectAndLoad();
    // Runs the live cycle until the device's live values of now have reached the objects.
    bool TakeLiveValues();
    int Value(int id, int sid) const;
    // Connected and online, as the tile shows it green.
    bool Online() const;

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    const model::ObjectList* list;
    DeviceSideSource source;
    sim::Simulator simulator;
    sim::SimDevice* device = nullptr;
    std::unique_ptr<models::ModelHandler> handler;
    LiveSettings settings;
};

// What the device's tile and page show now (GUI thread, the test's).
device::LifeShown ShownNow(models::ModelHandler& handler);

// One tick of the live cycle of each device, then their GUI work until tickMs have passed.
void TickEach(const std::vector<std::unique_ptr<FamilyOnSim>>& devices, int tickMs);

} // namespace modeltests
