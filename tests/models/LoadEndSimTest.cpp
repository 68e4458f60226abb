// Every load a device is asked for ends: never shown loading for good. Through simulated devices:
// a merge whose output preset the device confirms too late ends not online, saying which preset
// failed, and a merge whose planned values are still going in when the device answers the end of
// its load ends online.

#include "ModelSimSupport.h"
#include "ProductTypes.h"
#include "device/DeviceConstants.h"
#include "device/DeviceLife.h"
#include "model/ObjectT.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using namespace modeltests;

namespace {

constexpr int kKelo44 = 120; // waits 3 s for its output preset, after the load command
constexpr int kKelo3 = 107;  // waits 1 s for its output preset, before the load command
constexpr int kVorq = 125;   // waits as KELO3
// kRwb200, the family with the most values, waits as VORQ.

// A planned device of the type, whose last preset is lastPreset.
std::unique_ptr<models::ModelHandler> Planned(FamilyOnSim& on, int lastPreset)
{
    auto planned = MakeDescribedHandler(on.list->type, on.hub, on.app, true);
    if (planned)
        if (auto* last = on.hub.FindObjectList(planned->GetDeviceKey())->FindObjectT<int>(model::Obj(60001, 20).Key()))
            last->data = {lastPreset};
    return planned;
}

// The merge runs on a worker, as the program's merge job does, while the GUI thread runs.
class MergeOnWorker {
public:
    MergeOnWorker(models::ModelHandler& real, models::ModelHandler& planned)
        : thread_([this, &real, &planned] {
              result_ = real.MergeDevice(planned);
              done_ = true;
          })
    {
    }
    ~MergeOnWorker() { thread_.join(); }
    bool Done() const { return done_.load(); }
    int Result() const { return result_.load(); }

private:
    std::atomic<int> result_{-99};
    std::atomic<bool> done_{false};
    std::thread thread_;
};

} // namespace

// The device takes longer than the merge waits to confirm the planned device's last preset: the
// merge logs the failure and goes on without it, and the device is not online from then on, its
// page's lamp off and its page saying which preset it did not confirm, also once it has answered
// everything it was sent: never online, and never said to be loading. A Reload, which reads what
// the device holds, brings it online.
TEST(LoadEndSimTest, AMergeWhoseOutputPresetIsNotConfirmedEndsNotOnlineAndSaysWhichPreset)
{
    struct Row {
        const char* name;
        int type;
        int waitMs; // how long the merge waits for the device to confirm the preset
    };
    const Row rows[] = {{"VORQ8.4, load command after the wait", kVorq, 1000},
                        {"RWB200, load command after the wait", kRwb200, 1000},
                        {"KELO3, load command after the wait", kKelo3, 1000},
                        {"Kelo44, load command before the wait", kKelo44, 3000}};
    // The device answers this much later than the merge waits, and well within the link's bound
    // (8 s): a starved machine moves neither past the other.
    constexpr int kLateBeyondWaitMs = 2500;
    int host = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FamilyOnSim on(row.type, "127.0.21." + std::to_string(host++));
        ASSERT_TRUE(on.ConnectAndLoad());
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.Online(); }, 30000));
        const auto planned = Planned(on, 3);
        ASSERT_NE(planned, nullptr);
        const int lateMs = row.waitMs + kLateBeyondWaitMs;
        on.device->Faults().answerDelayMs = lateMs;

        testsupport::LogCapture log(base::LogWarning);
        const auto start = std::chrono::steady_clock::now();
        std::atomic<bool> failed{false};
        const FirstMoments onlineOrLoading({[&] {
            const device::LifeShown shown = device::ShowLife(on.handler->GetLife().state, device::ReadingsAge{0, 1});
            return failed.load() && (on.Online() || shown.note == device::PageNote::Loading);
        }});
        MergeOnWorker merge(*on.handler, *planned);
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return on.handler->GetLife().state == device::LifeState::PresetFailed; },
                                        row.waitMs + 30000));
        failed = true;
        ASSERT_TRUE(on.app.gui.RunUntil([&] { return merge.Done(); }, 30000));
        EXPECT_EQ(merge.Result(), 0);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(row.waitMs));
        EXPECT_TRUE(log.Contains("CDS_LOADOUTPRESET: Error on loading")) << "the failure is logged";
        // Everything sent has been answered, the late answers too.
        const int bound = int(AnswerBound(iocp::LinkTiming{}).count());
        ASSERT_EQ(on.handler->Wait(lateMs + bound), 1);
        on.app.gui.RunDue();
        EXPECT_EQ(on.device->Store().Read(5, 9)->value.size(), 4u);
        EXPECT_FALSE(onlineOrLoading.When(0)) << "online or loading after the preset failed";
        const device::LifeSnapshot life = on.handler->GetLife();
        EXPECT_EQ(life.state, device::LifeState::PresetFailed);
        EXPECT_EQ(life.failedPreset, 3);
        EXPECT_EQ(on.Value(60001, 43), 0) << "the page's online lamp is off";
        const device::LifeShown shown = device::ShowLife(life.state, device::ReadingsAge{0, 1});
        EXPECT_EQ(shown.lamp, device::Lamp::Yellow);
        EXPECT_EQ(shown.note, device::PageNote::PresetUnconfirmed);

        on.device->Faults().answerDelayMs = 0;
        on.handler->ChangeDeviceState(device::CDS_RELOAD, 0);
        EXPECT_TRUE(on.app.gui.RunUntil([&] { return on.Online() && on.Value(60001, 43) == 1; }, 30000));
    }
}

// The last plain value a load brings: the device sends its objects in the order of id and
// sub-id, and the end marker's answer right after.
model::Obj LastPlainValue(const model::ObjectList& type)
{
    model::Obj last(0, 0);
    for (const model::ObjectO& object : type) {
        const bool routed = object.id < 10 || object.id == 15 || object.id == 20 || object.id == 22
                            || object.id == 24 || object.id == 34 || object.id == 48 || object.id >= 1000;
        if (routed || !dynamic_cast<const model::ObjectT<int>*>(&object))
            continue;
        if (object.id > last.id || (object.id == last.id && object.sid > last.sid))
            last = object.Address();
    }
    return last;
}

// The merge of a planned device starts while the device is loading its values, and its values are
// still going in (a pause after every 25 objects) when the device has answered the end of its load:
// the device is online once the merge is done.
TEST(LoadEndSimTest, AMergeStillGoingInWhenTheLoadEndsEndsOnline)
{
    FamilyOnSim on(kRwb200, "127.0.21.10");
    ASSERT_NE(on.device, nullptr);
    const auto planned = Planned(on, 0);
    ASSERT_NE(planned, nullptr);
    // A value the device holds that the handler does not, sent last by the load.
    const model::Obj last = LastPlainValue(*on.list);
    const auto* described = dynamic_cast<const model::ObjectT<int>*>(on.list->FindObject(last.Key()));
    ASSERT_NE(described, nullptr);
    std::vector<int> held(described->data.size(), described->def);
    held[0] = described->max > described->def ? described->def + 1 : described->def - 1;
    on.device->Store().Put(sim::SimObject::Ints(last.id, last.sid, held));
    // The device sends its values one a millisecond; the merge takes two milliseconds an object.
    on.device->Faults().answerPaceMs = 1;
    const auto loadAsked = [&] {
        for (const auto& frame : on.device->ReceivedFrames())
            for (const sim::ReceivedPacket& packet : frame)
                if (packet.Kind() == 1 && packet.id == 1 && packet.sid == 100)
                    return true;
        return false;
    };
    ASSERT_EQ(on.handler->Connection().Connect(0, on.device->Address(), on.device->Port()), 0);
    ASSERT_TRUE(on.app.gui.RunUntil(loadAsked, 5000));

    FirstMoments loaded({[&] { return on.Value(last.id, last.sid) == held[0]; }});
    MergeOnWorker merge(*on.handler, *planned);
    ASSERT_TRUE(on.app.gui.RunUntil([&] { return merge.Done(); }, 30000));
    const auto mergeDone = std::chrono::steady_clock::now();
    EXPECT_EQ(merge.Result(), 0);
    EXPECT_TRUE(on.app.gui.RunUntil([&] { return on.Online() && on.Value(60001, 43) == 1; },
                                    int(AnswerBound(iocp::LinkTiming{}).count())))
        << "connected " << ((on.handler->GetStatus() & device::StatusConnected) != 0) << ", lamp "
        << on.Value(60001, 43);
    ASSERT_TRUE(loaded.When(0).has_value());
    EXPECT_LT(*loaded.When(0), mergeDone) << "the load ended while the merge went on";
}
