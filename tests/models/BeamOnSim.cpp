/*
 * Drives a model handler against a simulated device so that tests can compare what the handler
 * holds with what the device received. The constructor starts the simulator, ConnectAndLoad brings
 * the handler online, and Reload and Reconnect repeat the load from there. Both use the device
 * pointer unchecked, so ConnectAndLoad must have succeeded first.
 */
#include "BeamOnSim.h"

#include "comm/ComClass.h"
#include "device/DeviceConstants.h"
#include "models/FamilyTraits.h"

namespace modeltests {

void PrintTo(const BeamFamily& family, std::ostream* out) { *out << family.name; }

// For the first row, element 1 gives 0.1 × 0.5 / 340 × 96000 = 14.1, kept as 14; element 9 gives
// 127.06, hence the step of 13 after 112.
const BeamFamily kBeamFamilies[3] = {
    {"KELO3JUV", 106, 14, 12, 0.1f, 56, 96000, {0, 14, 28, 42, 56, 70, 84, 98, 112, 127, 141, 155}},
    {"Morra", 115, 16, 16, 0.1075f, 48, 48000, {0, 7, 15, 22, 30, 37, 45, 53, 60, 68, 75, 83, 91, 98, 106, 113}},
    {"VORQ", 125, 14, 8, 0.1075f, 18, 0, {}},
};

BeamOnSim::BeamOnSim(int type, const std::string& address)
    : list(*DescribedType(type)), source(list), simulator(source)
{
    std::string error;
    simulator.UseDeviceModels(list.name);
    device = simulator.AddDevice(address, 0, type, error);
    simulator.Start();
    handler = MakeDescribedHandler(type, hub, app);
}

BeamOnSim::~BeamOnSim()
{
    // The handler goes first, while the simulator it talks to, the hub and the app still exist.
    handler.reset();
    simulator.Stop();
}

bool BeamOnSim::Settle() { return handler->Wait(3000) == 1; }

bool BeamOnSim::SettleLoad() { return Settle() && Settle(); }

bool BeamOnSim::ConnectAndLoad()
{
    // The order matters: a null device ends the chain before its address is read, and the load is
    // awaited only once the handler is online.
    return device && handler->Connection().Connect(0, device->Address(), device->Port()) == 0
           && app.gui.RunUntil([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 5000)
           && SettleLoad();
}

bool BeamOnSim::Reload()
{
    device->ClearReceived();
    handler->ChangeDeviceState(device::CDS_RELOAD, 0);
    return SettleLoad();
}

bool BeamOnSim::Reconnect()
{
    handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
    // The link is closed once it is idle or lost: a reconnect is taken only then.
    const auto closed = [&] {
        const int state = handler->GetConState();
        return state == comm::ComIdle || state == comm::ComLost;
    };
    if (!app.gui.RunUntil(closed, 5000))
        return false;
    device->ClearReceived();
    handler->ChangeDeviceState(device::CDS_RECONNECT, 0);
    return app.gui.RunUntil([&] { return (handler->GetStatus() & device::StatusOnline) != 0; }, 5000)
           && SettleLoad();
}

void BeamOnSim::PutColumn(const BeamFamily& family, float width)
{
    sim::ObjectStore& store = device->Store();
    const uint16_t b = family.b;
    store.Put(sim::SimObject::Ints(15, 21, {family.elements}));
    store.Put(sim::SimObject::Ints(b, 16, {family.elements}));
    store.Put(sim::SimObject::Floats(b, 17, {float(family.elements) * family.spacing}));
    store.Put(sim::SimObject::Ints(b, 26, {0}));
    store.Put(sim::SimObject::Floats(b, 27, {0.0f}));
    // Offset 0 addresses beam 1 (12, 13, 14, 18) and offset 10 beam 2 (22, 23, 24, 28), which gets
    // its parameters although it has no elements.
    for (const uint16_t s : {0, 10}) {
        store.Put(sim::SimObject::Floats(uint16_t(b), uint16_t(12 + s), {kBeamAngle}));
        store.Put(sim::SimObject::Floats(uint16_t(b), uint16_t(13 + s), {width}));
        store.Put(sim::SimObject::Ints(uint16_t(b), uint16_t(14 + s), {0}));
        store.Put(sim::SimObject::Ints(uint16_t(b), uint16_t(18 + s), {kBeamLevel}));
    }
    // The count comes from the handler's family, so the family passed in must match it.
    for (int c = 0; c < models::TraitsOf(handler->GetFamily()).outputSumsOnLoaded; ++c)
        store.Put(sim::SimObject::Ints(34, uint16_t(10 + c), {257}));
}

int BeamOnSim::Value(int id, int sid) const
{
    // Returned unchanged when the handler supplies no value, since the call's result is ignored.
    int value = -12345;
    handler->GetObjValueI32(handler->GetDeviceKey(), id, sid, value);
    return value;
}

float BeamOnSim::FloatValue(int id, int sid) const
{
    float value = -1;
    handler->GetObjValueFloat(handler->GetDeviceKey(), id, sid, value);
    return value;
}

} // namespace modeltests
