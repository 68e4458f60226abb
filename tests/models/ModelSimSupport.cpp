/*
 * Builds handlers from the XML description and pairs them with a simulated device made from the
 * same list, so a test can compare what the handler holds with what the device holds. The
 * descriptions are loaded once and shared, while each handler works on its own copy in the hub.
 * The two fixtures start the simulator before the handler is made and drop the handler before the
 * simulator stops. Two watcher threads take timestamps beside the test: one notes when conditions
 * first held, the other how long the process was stalled.
 */
#include "ModelSimSupport.h"

#include "IOCP/IOCPConstants.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectT.h"
#include "models/ModelFactory.h"

#include <algorithm>

namespace modeltests {

// The map is filled on the first call and stays unchanged until the process ends, so pointers into
// it, such as those DescribedType returns, may be kept.
const model::DeviceObjectMap& DescribedTypes()
{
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

// Returns null for a type without a description. The hub takes a copy of the list, so values a
// handler stores never reach the shared description, and the id the hub returns becomes the
// handler's devid.
std::unique_ptr<models::ModelHandler> MakeDescribedHandler(int type, model::CDispatchBase& hub, fakes::FakeApp& app,
                                                           bool planned)
{
    const model::ObjectList* list = DescribedType(type);
    if (!list)
        return nullptr;
    device::DeviceInfo info;
    info.Type = type;
    info.DevName = list->name;
    info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(*list));
    std::unique_ptr<models::ModelHandler> handler(
        dynamic_cast<models::ModelHandler*>(models::CreateModelHandler(info, &hub, app.Services()).release()));
    if (!planned)
        handler->SetPhysical();
    handler->InitDevice();
    return handler;
}

DeviceSideSource::DeviceSideSource(const model::ObjectList& type)
{
    // Id 999 is kept, 1000 is dropped.
    for (const sim::SimObject& object : fakes::ListObjectSource(type).ObjectsOf(type.type))
        if (object.id < 1000)
            objects_.push_back(object);
}

std::vector<uint32_t> DeviceSideSource::Keys() const
{
    std::vector<uint32_t> keys;
    for (const sim::SimObject& object : objects_)
        keys.push_back(sim::SimObjectKey(object.id, object.sid));
    return keys;
}

// When the device can't be added, the constructor returns early with device and model null and the
// simulator not started, so check device before using model.
ModelOnSim::ModelOnSim(fakes::FakeApp& app, model::CDispatchBase& hub, const model::ObjectList& type,
                       const std::string& address)
    : source(type)
    , simulator(source)
    , control(source.Keys())
{
    std::string error;
    device = simulator.AddDevice(address, 0, type.type, error);
    if (!device)
        return;
    control.Attach(*device);
    for (const model::ObjectO& object : type)
        if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object); ints && object.id < 1000) {
            // Shifting each int makes a mirrored value prove that the load brought it: {0, 5} in
            // the description becomes {3, 8} on the device.
            std::vector<int> values = ints->data;
            for (int& value : values)
                value += 3;
            device->Store().Put(sim::SimObject::Ints(object.id, object.sid, values));
        }
    simulator.Start();
    model = MakeDescribedHandler(type.type, hub, app);
}

ModelOnSim::~ModelOnSim()
{
    model.reset();
    simulator.Stop();
}

iocp::LinkTiming HangTestTiming()
{
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 500;
    timing.maxUnansweredKeepAlives = 4;
    return timing;
}

// Only the times are divided. The count of unanswered keep-alives stays whole, so the answer bound
// shrinks by the same factor of four.
iocp::LinkTiming QuarterOfProgramTiming()
{
    constexpr int kQuarter = 4;
    iocp::LinkTiming timing;
    timing.flushDelayMs = iocp::kFlushDelayMs / kQuarter;
    timing.keepAliveIntervalMs = iocp::kKeepAliveIntervalMs / kQuarter;
    timing.maxUnansweredKeepAlives = iocp::kMaxUnansweredKeepAlives;
    return timing;
}

// For HangTestTiming this is 500 * 4 = 2000 ms.
std::chrono::milliseconds AnswerBound(const iocp::LinkTiming& timing)
{
    return std::chrono::milliseconds(timing.keepAliveIntervalMs * timing.maxUnansweredKeepAlives);
}

int LoadsAsked(const sim::SimDevice& device)
{
    int loads = 0;
    for (const auto& frame : device.ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame)
            loads += packet.Kind() == 1 && packet.id == 1 && packet.sid == 100;
    return loads;
}

// A negative id ignores sid as well. With any other id both must match, so sid has to be passed
// too.
int RequestsReceived(const sim::SimDevice& device, int kind, int id, int sid)
{
    int requests = 0;
    for (const auto& frame : device.ReceivedFrames())
        for (const sim::ReceivedPacket& packet : frame)
            requests += packet.Kind() == kind && (id < 0 || (packet.id == id && packet.sid == sid));
    return requests;
}

// The size comes from the member because the parameter has already been moved from. The thread
// starts last, when everything Watch reads is built.
FirstMoments::FirstMoments(std::vector<std::function<bool()>> conditions)
    : conditions_(std::move(conditions))
    , held_(conditions_.size())
    , thread_([this](std::stop_token stop) { Watch(stop); })
{
}

std::optional<FirstMoments::Clock::time_point> FirstMoments::When(std::size_t index) const
{
    std::lock_guard guard(lock_);
    return held_.at(index);
}

// True for an empty set, which ends Watch at once.
bool FirstMoments::AllHeld() const
{
    std::lock_guard guard(lock_);
    return std::all_of(held_.begin(), held_.end(), [](const auto& when) { return when.has_value(); });
}

void FirstMoments::Watch(const std::stop_token& stop)
{
    while (!stop.stop_requested() && !AllHeld()) {
        // Conditions run without the lock, so a slow one doesn't block When or AllHeld. Those two
        // lock the mutex themselves and must not be called with it held. A condition that has held
        // is not called again, which keeps its first moment.
        for (std::size_t i = 0; i < conditions_.size(); ++i)
            if (!When(i) && conditions_[i]()) {
                const auto now = Clock::now();
                std::lock_guard guard(lock_);
                held_[i] = now;
            }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

StallMeter::StallMeter() : thread_([this](std::stop_token stop) { Watch(stop); }) {}

StallMeter::Clock::duration StallMeter::StalledBetween(Clock::time_point from, Clock::time_point to) const
{
    std::lock_guard guard(lock_);
    Clock::duration stalled{};
    // A stall counts whole by its end, even if it began before from. The half-open range keeps
    // adjoining intervals from counting one twice.
    for (const Stall& stall : stalls_)
        if (stall.end > from && stall.end <= to)
            stalled += stall.length;
    return stalled;
}

void StallMeter::Watch(const std::stop_token& stop)
{
    constexpr auto kStep = std::chrono::milliseconds(1);
    constexpr auto kLate = std::chrono::milliseconds(5); // a wake-up this late is a stall
    auto last = Clock::now();
    while (!stop.stop_requested()) {
        std::this_thread::sleep_for(kStep);
        const auto now = Clock::now();
        // Only a gap above 6 ms is recorded, less the intended 1 ms sleep: a gap of 10 ms gives a
        // stall of 9 ms.
        if (now - last > kStep + kLate) {
            std::lock_guard guard(lock_);
            stalls_.push_back({now, now - last - kStep});
        }
        last = now;
    }
}

// The type must be a described one, since source is built from the list it finds.
FamilyOnSim::FamilyOnSim(int type, const std::string& address)
    : list(DescribedType(type))
    , source(*list)
    , simulator(source)
{
    std::string error;
    simulator.UseDeviceModels(list->name);
    device = simulator.AddDevice(address, 0, type, error);
    simulator.Start();
    handler = MakeDescribedHandler(type, hub, app);
    handler->SetLiveDataSettings(&settings);
}

FamilyOnSim::~FamilyOnSim()
{
    // The handler holds a pointer to settings, which is declared after it and would be destroyed
    // first, so the handler has to go here.
    handler.reset();
    simulator.Stop();
}

bool FamilyOnSim::ConnectAndLoad()
{
    if (!device || handler->Connection().Connect(0, device->Address(), device->Port()) != 0)
        return false;
    // The link reports itself up before its news reaches the handler on the GUI thread, and the
    // load the device's serial starts is sent from there: the GUI runs until the load has ended.
    const auto loaded = [&] {
        // Refused ends the wait too, so a true result doesn't mean online; Online tells that.
        const device::LifeState state = handler->GetLife().state;
        return state == device::LifeState::Online || state == device::LifeState::Refused;
    };
    return app.gui.RunUntil(loaded, 30000) && handler->Wait(30000) == 1;
}

bool FamilyOnSim::TakeLiveValues()
{
    // A call reads them, the next announces what its answers stored: three calls, each answered.
    for (int call = 0; call < 3; ++call) {
        handler->PopulateLiveData();
        if (handler->Wait(3000) != 1)
            return false;
    }
    return true;
}

int FamilyOnSim::Value(int id, int sid) const
{
    // Stays as the result when the lookup stores no value, so a missing object is not mistaken for
    // 0.
    int value = -12345;
    handler->GetObjValueI32(handler->GetDeviceKey(), id, sid, value);
    return value;
}

bool FamilyOnSim::Online() const
{
    const uint32_t both = device::StatusConnected | device::StatusOnline;
    return (handler->GetStatus() & both) == both;
}

device::LifeShown ShownNow(models::ModelHandler& handler)
{
    const device::LifeSnapshot life = handler.GetLife();
    // Readings are checked only while online; any other state is shown with default ones.
    const device::ReadingsAge readings =
        life.state == device::LifeState::Online ? handler.CheckReadings() : device::ReadingsAge{};
    return device::ShowLife(life.state, readings);
}

void TickEach(const std::vector<std::unique_ptr<FamilyOnSim>>& devices, int tickMs)
{
    // Taken before the work, so the time the calls need counts towards the tick.
    const auto next = std::chrono::steady_clock::now() + std::chrono::milliseconds(tickMs);
    for (const auto& on : devices) {
        on->handler->PopulateLiveData();
        on->app.gui.RunDue();
    }
    // The condition never holds, so each device's GUI runs for its full slice of 2 before the next
    // one's turn. The deadline is looked at only between rounds over all devices.
    while (std::chrono::steady_clock::now() < next)
        for (const auto& on : devices)
            on->app.gui.RunUntil([] { return false; }, 2);
}

} // namespace modeltests
