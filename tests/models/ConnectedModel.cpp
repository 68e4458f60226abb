/*
 * Drives a model handler against its simulated device for tests. ConnectAndLoad must come first:
 * it connects, runs the GUI thread's posted work until the online status bit is set, then settles;
 * only after that do Received and Value reflect a loaded device.
 */
#include "ConnectedModel.h"

#include "device/DeviceConstants.h"

namespace modeltests {

namespace {
const model::ObjectList& TypeList(int type)
{
    // Static because a reference to it is returned, for a type without a description.
    static const model::ObjectList none;
    const model::ObjectList* list = DescribedType(type);
    return list ? *list : none;
}
} // namespace

ConnectedModel::ConnectedModel(int type, const std::string& address) : on(app, hub, TypeList(type), address) {}

bool ConnectedModel::RunUntil(const std::function<bool()>& done, int timeoutMs)
{
    return app.gui.RunUntil(done, timeoutMs);
}

bool ConnectedModel::ConnectAndLoad()
{
    // Null pointers are ruled out before Connect, whose success value is 0.
    if (!on.model || !on.device || on.model->Connection().Connect(0, on.device->Address(), on.device->Port()) != 0)
        return false;
    return RunUntil([this] { return (on.model->GetStatus() & device::StatusOnline) != 0; }, 5000) && Settle();
}

bool ConnectedModel::Settle() { return on.model->Wait(3000) == 1; }

std::vector<Packet> ConnectedModel::Received() const
{
    std::vector<Packet> packets;
    for (const auto& frame : on.device->ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame)
            packets.emplace_back(packet.type, packet.id, packet.sid);
    return packets;
}

void ConnectedModel::ClearReceived() { on.device->ClearReceived(); }

int ConnectedModel::Value(int id, int sid) const
{
    // Preset, so a lookup that leaves value untouched returns -12345 rather than an indeterminate
    // int.
    int value = -12345;
    on.model->GetObjValueI32(on.model->GetDeviceKey(), id, sid, value);
    return value;
}

} // namespace modeltests
