/*
 * Runs real handlers of the test amplifier against simulated devices over local network
 * connections and checks loading, writing, subscriptions, link loss, copying between devices and
 * teardown. A test fills the simulated store, starts the simulators and then connects a handler,
 * which loads the device's values into its object list in the hub. The test thread is the GUI
 * thread, so handler work posted to it moves on only while the test runs the queue; nearly every
 * check therefore waits through RunUntil. Results are read on both sides: from the hub through the
 * handler, and from the simulator's store and received frames.
 */
#include "DeviceFakes.h"
#include "SimDeviceFixture.h"
#include "SubscriberFakes.h"
#include "TestAmpHandler.h"
#include "IOCP/AspFrame.h"
#include "base/Log.h"
#include "model/CDispatchBase.h"
#include "model/DescriptionFiles.h"
#include "model/StringHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <thread>

using namespace device;
using model::Obj;

namespace {

// Handlers of the test amplifier against simulated devices on 127.0.8.x.
struct SimHandlerFixture : ::testing::Test {
    // Builds a handler and starts its connection, but does not wait for the load. The callers
    // start the simulators first, so that there is something to connect to.
    std::unique_ptr<fakes::TestAmpHandler> AddHandler(sim::SimDevice& device)
    {
        DeviceInfo info;
        info.Type = fakes::kTestType;
        // The hub takes over a fresh object list for each handler, and the key it returns becomes
        // the devid under which the test publishes and subscribes.
        info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
        // The counter gives each handler its own address, starting at 127.0.8.1. It need not match
        // the simulated device: Connect below gets the device's real address and port.
        info.Con.Ethernet({127, 0, 8, int(handlers)});
        ++handlers;
        auto handler = std::make_unique<fakes::TestAmpHandler>(info, &hub, app.Services());
        handler->SetPhysical();
        handler->InitDevice();
        EXPECT_EQ(handler->Connect(device.Address(), device.Port()), 0);
        return handler;
    }
    // One simulated device at address, started, with a handler that has loaded it.
    std::unique_ptr<fakes::TestAmpHandler> StartLoaded(const std::string& address, sim::SimDevice*& device)
    {
        // A null result, from a failed Add or a load that did not finish in time, is caught by the
        // caller's ASSERT_TRUE.
        device = sims.Add(address);
        if (!device)
            return nullptr;
        sims.Start();
        auto handler = AddHandler(*device);
        if (!WaitForLoads(*handler, 1))
            return nullptr;
        return handler;
    }
    bool WaitForLoads(fakes::TestAmpHandler& handler, int loads)
    {
        // LoadsDone is compared as a running total, so a test that waits for the load after a
        // reconnect has to ask for 2, not 1.
        return app.gui.RunUntil([&] { return handler.LoadsDone() >= loads; }, 5000);
    }
    // The live-data timer of the main window, until done() holds.
    bool LiveTicksUntil(fakes::TestAmpHandler& handler, const std::function<bool()>& done, int timeoutMs)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            // Each round is one timer tick followed by up to 100 ms of GUI work. The end time is
            // checked only between rounds, so the wait can run over by about one round.
            handler.PopulateLiveData();
            if (app.gui.RunUntil(done, 100))
                return true;
        }
        return false;
    }
    int Value(fakes::TestAmpHandler& handler, int id, int sid)
    {
        // A start value that no test expects, so a read that leaves it untouched shows up as a
        // mismatch.
        int value = -12345;
        handler.GetObjValueI32(handler.GetDeviceKey(), id, sid, value);
        return value;
    }

    // Members are destroyed in reverse order: the simulators go first, then the hub, and the app
    // with its GUI queue and two I/O threads last. The handlers are locals of the tests and are
    // gone before any of them.
    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    fakes::SimDevices sims;
    int handlers = 1;
};

bool HasWrite(sim::SimDevice& device, uint16_t id, uint16_t sid, int elementType, uint32_t length)
{
    // The packet type is a packed field: the low three bits hold the kind, the bits under 0x38 the
    // element type. The length is in bytes, so a write of four floats is looked up with 16.
    for (const auto& frame : device.ReceivedFrames())
        for (const auto& packet : frame)
            if (packet.id == id && packet.sid == sid && (packet.type & 7) == iocp::AspKindWrite
                && (packet.type & 0x38) == elementType && packet.payloadLength == length)
                return true;
    return false;
}

} // namespace

TEST_F(SimHandlerFixture, ConnectLoadsAllValuesUntilTheEndMark)
{
    sim::SimDevice* device = sims.Add("127.0.8.1");
    ASSERT_NE(device, nullptr);
    device->Store().Put(sim::SimObject::Ints(26, 10, {-77}));
    // The length is given because the text holds zero bytes: 10 characters and 6 zeros make 16.
    // Without it the string would end at the first zero.
    device->Store().Put(sim::SimObject::Text(9, 8, std::string("Stage left\0\0\0\0\0\0", 16)));
    sims.Start();
    auto handler = AddHandler(*device);
    ASSERT_TRUE(WaitForLoads(*handler, 1));
    EXPECT_EQ(sims.Control(0).LoadAllCount(), 1);
    EXPECT_EQ(Value(*handler, 26, 10), -77);
    std::vector<char> name;
    handler->GetObjValueChars(handler->GetDeviceKey(), 9, 8, name);
    EXPECT_EQ(model::BytesToString(name), "Stage left");
    EXPECT_EQ(handler->GetStatus() & (StatusConnected | StatusOnline), uint32_t(StatusConnected | StatusOnline));
    // Object 60001,43 reads 1 while the device is connected; the link loss test sees the same
    // object go to 0.
    EXPECT_EQ(Value(*handler, 60001, 43), 1);
}

TEST_F(SimHandlerFixture, WaitEndsWithTheAnswerToItsProbe)
{
    sim::SimDevice* device = nullptr;
    auto handler = StartLoaded("127.0.8.2", device);
    ASSERT_TRUE(handler);
    // 0 means the callback has not run yet. That works because the two outcomes checked here, 1
    // for an answer and -2 for none in time, both differ from it.
    std::atomic<int> result{0};
    handler->WaitOnJobs(3000, [&](int r) { result = r; });
    ASSERT_TRUE(app.gui.RunUntil([&] { return result != 0; }, 3000));
    EXPECT_EQ(result, 1);

    // The device keeps its link but stops answering, so the second wait can end only by its time
    // limit.
    device->Faults().silent = true;
    const auto start = std::chrono::steady_clock::now();
    result = 0;
    handler->WaitOnJobs(300, [&](int r) { result = r; });
    ASSERT_TRUE(app.gui.RunUntil([&] { return result != 0; }, 3000));
    EXPECT_EQ(result, -2);
    // 50 ms less than the 300 asked for, to leave room for timer rounding while still proving that
    // the wait was not cut short.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
}

TEST_F(SimHandlerFixture, UserChangesReachTheDeviceAsTheirPackets)
{
    sim::SimDevice* device = nullptr;
    auto handler = StartLoaded("127.0.8.3", device);
    ASSERT_TRUE(handler);
    const int devid = handler->GetDeviceKey();
    hub.PublishValue<int>(devid, Obj(26, 20), {-33}, 0, nullptr);
    hub.PublishValue<float>(devid, Obj(41, 100), {0.5f, 0.25f, 0.125f, 0}, 0, nullptr);
    hub.PublishValue<char>(devid, Obj(34, 10), {'a', 'b', 'c', 'd'}, 0, nullptr);
    model::ObjectT<char> three(34, 10);
    three.data = {'a', 'b', 'c'};
    // Returns 0 like an accepted value although nothing is sent for three characters, so the proof
    // has to come from the received frames further down.
    EXPECT_EQ(handler->OnDispatchChar(devid, &three, 0), 0);
    model::ObjectT<char> fromDevice(34, 10);
    fromDevice.data = {'a', 'b', 'c', 'd'};
    EXPECT_EQ(handler->OnDispatchChar(devid, &fromDevice, HandlerFlag::FromDevice), 0);
    // The name has 23 characters, but the device must receive a write of exactly 16 bytes.
    handler->RenameDevice("A very long device name");
    ASSERT_TRUE(app.gui.RunUntil([&] { return fakes::SimInt(*device, 26, 20) == -33; }, 3000));
    // The rename was issued last. Once its write is there, the earlier ones are taken to have
    // arrived too, and the checks that follow do not wait again.
    ASSERT_TRUE(app.gui.RunUntil([&] { return HasWrite(*device, 9, 8, iocp::AspElementInt32, 16); }, 3000));
    EXPECT_TRUE(HasWrite(*device, 41, 100, iocp::AspElementFloat, 16));
    // Four characters of object 34 travel as one integer; three do not travel.
    EXPECT_TRUE(HasWrite(*device, 34, 10, iocp::AspElementInt32, 4));
    // Three changes to object 34 were made: four characters, three characters, and four marked as
    // coming from the device. A total of 1 shows that neither of the last two was sent.
    int writes34 = 0;
    for (const auto& frame : device->ReceivedFrames())
        writes34 += int(std::count_if(frame.begin(), frame.end(), [](const sim::ReceivedPacket& p) {
            return p.id == 34 && (p.type & 7) == iocp::AspKindWrite;
        }));
    EXPECT_EQ(writes34, 1);
    // A value that came from the device is not written back.
    device->ClearReceived();
    handler->NotifyI32(Obj(26, 30), 9, HandlerFlag::FromDevice, false);
    // A marker sent after the change that must stay local. When it arrives, a write of 26,30 would
    // have been seen as well, so its absence means something.
    handler->SendWriteI32(18, 1, 0);
    ASSERT_TRUE(app.gui.RunUntil([&] { return HasWrite(*device, 18, 1, iocp::AspElementInt32, 4); }, 3000));
    EXPECT_FALSE(HasWrite(*device, 26, 30, iocp::AspElementInt32, 4));
}

TEST_F(SimHandlerFixture, DeviceValuesReachSubscribersWithTheirFlags)
{
    sim::SimDevice* device = nullptr;
    auto handler = StartLoaded("127.0.8.4", device);
    ASSERT_TRUE(handler);
    const int devid = handler->GetDeviceKey();
    fakes::IntRecorder page;
    fakes::IntRecorder deviceWide;
    page.SetDispatcher(&hub);
    deviceWide.SetDispatcher(&hub);
    page.Subscribe(devid, 26, 10);
    // This recorder subscribes to the whole device and page to a single object, which lets the
    // test tell the two ways of delivery apart.
    deviceWide.Subscribe(devid, model::kAllObjects.id, model::kAllObjects.sid);

    sims.Control(0).SetStream(50, {Obj(26, 10).Key()});
    ASSERT_TRUE(app.gui.RunUntil([&] { return deviceWide.Values().size() >= 3; }, 3000));
    for (const fakes::Seen& seen : deviceWide.Values()) {
        EXPECT_EQ(seen.key, Obj(26, 10).Key());
        EXPECT_EQ(seen.flags, HandlerFlag::DataInts | model::DispatchFlag::Force);
    }
    // The page subscriber gets nothing while values stream in. Only the live-data tick below hands
    // it the value, once and with the Reannounce flag, however many arrived in between.
    EXPECT_TRUE(page.Values().empty());
    // The stream is stopped and the queue drained first, so that the value announced next can be
    // compared with the one in the simulator's store.
    sims.Control(0).SetStream(0, {});
    app.gui.RunFor(100);
    handler->PopulateLiveData();
    const auto seen = page.Values();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].flags, HandlerFlag::Reannounce);
    EXPECT_EQ(seen[0].value, fakes::SimInt(*device, 26, 10));
    page.StopDispatch();
    deviceWide.StopDispatch();
}

TEST_F(SimHandlerFixture, LinkLossReconnectAndDisconnect)
{
    sim::SimDevice* device = nullptr;
    auto handler = StartLoaded("127.0.8.5", device);
    ASSERT_TRUE(handler);
    EXPECT_EQ(handler->RetriesLeft(), app.maxRetries);

    // Takes effect with the next frame the device receives, which the write below supplies.
    device->Faults().dropAfterFrames = 1;
    handler->SendWriteI32(18, 1, 0);
    ASSERT_TRUE(app.gui.RunUntil([&] { return handler->StateCalls(CDS_CONNECTIONLOST) >= 1; }, 5000));
    EXPECT_EQ(handler->GetStatus() & (StatusConnected | StatusOnline), 0u);
    EXPECT_EQ(Value(*handler, 60001, 43), 0);
    // Has to be cleared before the reconnect, or the new link would be dropped as well.
    device->Faults().dropAfterFrames = 0;

    // The live-data timer reconnects through the job queue; the device loads again. The reconnect
    // is logged once the link is up, not when the attempt starts.
    std::vector<std::string> lines;
    base::SetLogLevel(base::LogDebug);
    base::SetLogSink([&](std::string_view line) {
        // Log lines can come from other threads than the test's, so the list is filled under a
        // lock.
        static std::mutex guard;
        std::lock_guard lock(guard);
        lines.emplace_back(line);
    });
    ASSERT_TRUE(LiveTicksUntil(*handler, [&] { return handler->LoadsDone() >= 2; }, 5000))
        << "state " << handler->GetConState() << " reconnecting " << handler->IsReconnecting() << " retries "
        << handler->RetriesLeft() << " lost " << handler->StateCalls(CDS_CONNECTIONLOST) << " reconnected "
        << handler->StateCalls(CDS_RECONNECTED) << " connections " << device->Connections();
    EXPECT_TRUE(handler->IsConnected());
    EXPECT_FALSE(handler->IsReconnecting()) << "the base ends the reconnect, not the model";
    // The sink refers to the local list, so it is taken out before the list is searched and long
    // before it goes out of scope.
    base::SetLogSink(nullptr);
    base::SetLogLevel(base::LogNone);
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; });
    };
    ASSERT_NE(at("ReconnectThread: Reconnected: "), lines.end());
    // Compares positions in the log. A missing connect line gives end(), which is not less than
    // the other position, so that case fails too.
    EXPECT_LT(at("OnConChange: Connect"), at("ReconnectThread: Reconnected: "));
    EXPECT_EQ(handler->StateCalls(CDS_RECONNECTED), 2);
    EXPECT_EQ(handler->StateCalls(CDS_CONNECTIONLOST), 1); // one loss, one report
    EXPECT_EQ(device->Connections(), 2);

    handler->ChangeDeviceState(CDS_DISCONNECT, 0);
    // A disconnect that was asked for is reported as a lost connection as well, which takes the
    // count from 1 to 2.
    ASSERT_TRUE(app.gui.RunUntil(
        [&] { return !handler->IsConnected() && handler->StateCalls(CDS_CONNECTIONLOST) == 2; }, 5000));
    // No retries are left after a disconnect: the live-data timer leaves the device alone.
    for (int tick = 0; tick < 5; ++tick) {
        handler->PopulateLiveData();
        app.gui.RunFor(20);
    }
    EXPECT_FALSE(handler->IsReconnecting());
    EXPECT_EQ(device->Connections(), 2);
}

TEST_F(SimHandlerFixture, CopyAndPasteMovesAChannelToAnotherChannelAndDevice)
{
    sim::SimDevice* first = sims.Add("127.0.8.6");
    sim::SimDevice* second = sims.Add("127.0.8.7");
    ASSERT_TRUE(first && second);
    // These three belong to output 1. On the second device they must turn up one output further:
    // 26,20 as 26,30, 81,11 as 82,11 and 81,17 as 82,17.
    first->Store().Put(sim::SimObject::Ints(26, 20, {-45}));
    first->Store().Put(sim::SimObject::Ints(81, 11, {2500}));
    first->Store().Put(sim::SimObject::Ints(81, 17, {-30}));
    sims.Start();
    auto source = AddHandler(*first);
    auto target = AddHandler(*second);
    ASSERT_TRUE(WaitForLoads(*source, 1));
    ASSERT_TRUE(WaitForLoads(*target, 1));

    // The page buttons: copy output 1 on the first device, paste onto output 2 of the second.
    hub.PublishValue<int>(source->GetDeviceKey(), Obj(61002, 20), {1}, 0, nullptr);
    hub.PublishValue<int>(target->GetDeviceKey(), Obj(61002, 31), {1}, 0, nullptr);
    // The other pasted values are checked without a wait of their own, which counts on them being
    // written before 82,17.
    ASSERT_TRUE(app.gui.RunUntil([&] { return fakes::SimInt(*second, 82, 17) == -30; }, 3000));
    EXPECT_EQ(fakes::SimInt(*second, 26, 30), -45);
    EXPECT_EQ(fakes::SimInt(*second, 82, 11), 2500);
    // Output 1 of the target must stay as it was, so the paste moved the value to 26,30 and did
    // not also keep the source's number.
    EXPECT_EQ(fakes::SimInt(*second, 26, 20), 0);
    EXPECT_EQ(Value(*target, 26, 30), -45);
}

TEST_F(SimHandlerFixture, DestroyingAConnectedHandlerDisconnects)
{
    sim::SimDevice* device = nullptr;
    auto handler = StartLoaded("127.0.8.8", device);
    ASSERT_TRUE(handler);
    std::vector<std::string> lines;
    std::mutex linesLock;
    base::SetLogLevel(base::LogWarning);
    base::SetLogSink([&](std::string_view line) {
        std::lock_guard lock(linesLock);
        lines.emplace_back(line);
    });
    const int devid = handler->GetDeviceKey();
    // Destroyed on purpose without a disconnect. The destructor has to log the error, end the link
    // and take the object list out of the hub.
    handler.reset();
    // Lets functions the handler had already posted run after its end, while the log sink is still
    // in place.
    app.gui.RunFor(50);
    // Removed before lines and linesLock go out of scope, because the sink holds references to
    // both.
    base::SetLogSink({});
    base::SetLogLevel(base::LogNone);
    EXPECT_FALSE(hub.FindObjectList(devid));
    EXPECT_NE(std::find(lines.begin(), lines.end(), "CDeviceHandler::~CDeviceHandler: ERROR still connected\r\n"),
              lines.end());
}

TEST_F(SimHandlerFixture, EveryDescribedDeviceTypeLoadsFromItsDevice)
{
    model::DeviceObjectMap types;
    std::string bytes;
    std::string error;
    const std::string path = std::string(SONVARD_SOURCE_DIR) + "/data/dspobj.xml";
    ASSERT_TRUE(model::ReadFileBytes(path, bytes));
    ASSERT_EQ(model::ReadDescriptionMap(types, bytes, "", "dspobj.xml", error), 0) << error;
    ASSERT_GT(types.GetCount(), 0);
    for (int t = 0; t < types.GetCount(); ++t) {
        const model::ObjectList& type = types[t];
        fakes::ListObjectSource described(type);
        sim::Simulator simulator(described);
        sim::SimDevice* device = simulator.AddDevice("127.0.8." + std::to_string(20 + t), 0, type.type, error);
        ASSERT_NE(device, nullptr) << error;
        sim::ControlObjects control(described.Keys());
        control.Attach(*device);
        // The device holds other values than the description's initial ones.
        std::vector<std::pair<const model::ObjectT<int>*, std::vector<int>>> changed;
        // Objects from 1000 on are the program's own and never come from a device.
        for (const model::ObjectO& object : type)
            if (const auto* ints = dynamic_cast<const model::ObjectT<int>*>(&object);
                ints && !ints->data.empty() && object.id < 1000) {
                // Every element is moved by 7, so {0, 5} becomes {7, 12}. A value left over from
                // the description can then not pass for a loaded one.
                std::vector<int> values = ints->data;
                for (int& value : values)
                    value += 7;
                device->Store().Put(sim::SimObject::Ints(object.id, object.sid, values));
                changed.emplace_back(ints, values);
            }
        // Without this a type with no int objects would pass with nothing compared.
        ASSERT_FALSE(changed.empty());
        simulator.Start();

        DeviceInfo info;
        info.Type = type.type;
        // The hub gets a copy with the unchanged initial values, so the handler starts out
        // different from the device in each object compared below.
        info.devid = hub.AddObjectList(std::make_unique<model::ObjectList>(type));
        fakes::TestAmpHandler handler(info, &hub, app.Services());
        handler.SetPhysical();
        handler.InitDevice();
        ASSERT_EQ(handler.Connect(device->Address(), device->Port()), 0);
        ASSERT_TRUE(WaitForLoads(handler, 1)) << type.name;
        for (const auto& [object, values] : changed) {
            std::vector<int> loaded;
            handler.GetObjValueI32Array(object->id, object->sid, loaded);
            EXPECT_EQ(loaded, values) << type.name << " Obj(" << object->id << "," << object->sid << ")";
        }
        handler.ChangeDeviceState(CDS_DISCONNECT, 0);
        // Waits for the link to close before the simulator stops and the handler is destroyed, as
        // a handler destroyed while connected logs an error.
        app.gui.RunUntil([&] { return !handler.IsConnected(); }, 2000);
        simulator.Stop();
    }
}
