/*
 * Builds a handler and a simulated device from the same type description and connects them at the
 * address the test gives. The constructor stops early when the type or the device is missing,
 * which leaves handler_ or device_ null; ConnectAndLoad then returns false. A test calls
 * ConnectAndLoad first, since Settle and Value use handler_ without a check. ClearReceived and
 * Received then bracket the traffic a test wants to look at.
 */
#include "ModelOnSim.h"

#include "device/DeviceConstants.h"
#include "model/DescriptionFiles.h"
#include "models/ModelFactory.h"

namespace modeltests {

const model::DeviceObjectMap& DescribedTypes()
{
    // Parsed once, on first use, and kept until the program ends, so the pointers DescribedType
    // returns stay valid.
    static const model::DeviceObjectMap types = [] {
        model::DeviceObjectMap map;
        std::string bytes;
        std::string error;
        model::ReadFileBytes(std::string(SONVARD_SOURCE_DIR) + "/data/dspobj.xml", bytes);
        model::ReadDescriptionMap(map, bytes, "", "dspobj.xml", error);
        return map;
    }();
    return types;
}

const model::ObjectList* DescribedType(int type)
{
    const model::DeviceObjectMap& types = DescribedTypes();
    for (int t = 0; t < types.GetCount(); ++t)
        if (types[t].type == type)
            return &types[t];
    return nullptr;
}

ModelOnSim::ModelOnSim(int type, const std::string& address, device::DeviceInfo info)
    : simulator_(source_)
{
    const model::ObjectList* list = DescribedType(type);
    if (!list)
        return;
    source_.Add(*list);
    simulator_.UseDeviceModels();
    std::string error;
    device_ = simulator_.AddDevice(address, 0, type, error);
    if (!device_)
        return;
    simulator_.Start();
    info.Type = type;
    info.DevName = list->name;
    // The hub gets its own copy, so values changed during a test do not reach the shared
    // description.
    info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(*list));
    owner_ = models::CreateModelHandler(info, &hub, app.Services());
    handler_ = dynamic_cast<models::ModelHandler*>(owner_.get());
    if (!handler_)
        return;
    handler_->SetPhysical();
    handler_->InitDevice();
}

ModelOnSim::~ModelOnSim()
{
    // The handler is disconnected and destroyed before the simulator stops, so its peer is still
    // there while it shuts down.
    if (handler_)
        handler_->ChangeDeviceState(device::CDS_DISCONNECT, 0);
    owner_.reset();
    simulator_.Stop();
}

bool ModelOnSim::RunUntil(const std::function<bool()>& done, int timeoutMs) { return app.gui.RunUntil(done, timeoutMs); }

bool ModelOnSim::ConnectAndLoad()
{
    if (!handler_ || !device_ || handler_->Connection().Connect(0, device_->Address(), device_->Port()) != 0)
        return false;
    return RunUntil([this] { return (handler_->GetStatus() & device::StatusOnline) != 0; }, 5000) && Settle();
}

bool ModelOnSim::Settle() { return handler_->Wait(3000) == 1; }

std::vector<Packet> ModelOnSim::Received() const
{
    std::vector<Packet> packets;
    for (const auto& frame : device_->ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame)
            packets.emplace_back(packet.type, packet.id, packet.sid);
    return packets;
}

void ModelOnSim::ClearReceived() { device_->ClearReceived(); }

int ModelOnSim::Value(int id, int sid) const
{
    int value = -12345;
    handler_->GetObjValueI32(handler_->GetDeviceKey(), id, sid, value);
    return value;
}

} // namespace modeltests
