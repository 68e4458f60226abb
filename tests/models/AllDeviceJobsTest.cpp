// Reconnect, disconnect and remove all over a handler map of real and planned devices.

#include "HandlerMapOf.h"
#include "device/DeviceConstants.h"
#include "device/DeviceFakes.h"
#include "device/TestAmpHandler.h"
#include "model/CDispatchBase.h"
#include "shell/AllDeviceJobs.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace all_device_jobs {

namespace {

// Writes every call as text into one list, so a test can compare the order across different kinds
// of calls and not just their number.
class RecordingView final : public shell::AllDeviceView {
public:
    void SetMouseLock(bool on) override { events.push_back(on ? "lock" : "unlock"); }
    void StartProgress(int total, const char* text) override
    {
        events.push_back("progress " + std::to_string(total) + " " + text);
    }
    void EndProgress() override { events.push_back("end progress"); }
    void SetGuiUpdatesEnabled(bool on) override { events.push_back(on ? "updates on" : "updates off"); }
    void RemoveDevice(int devid) override { events.push_back("remove " + std::to_string(devid)); }

    std::vector<std::string> events;
};

class AllDeviceJobsTest : public ::testing::Test {
protected:
    // Devices 0 and 2 are real, 1 planned.
    void SetUp() override
    {
        for (bool physical : {true, false, true}) {
            device::DeviceInfo info;
            info.Type = fakes::kTestType;
            // The hub hands out the device id, so the object list has to be added before the
            // handler is built from info.
            info.devid = hub_.AddObjectList(std::make_unique<model::ObjectList>(fakes::TestTypeList()));
            auto handler = std::make_unique<fakes::TestAmpHandler>(info, &hub_, app_.Services());
            if (physical)
                handler->SetPhysical();
            handlers_.push_back(std::move(handler));
        }
    }

    // Takes the first count handlers: 2 gives one real and one planned device, 0 an empty map.
    shell::HandlerMap Map(size_t count) { return modeltests::HandlerMapOf(handlers_, count); }

    // The view is told the device key, not the index, so expected texts are built from it.
    std::string Key(int i) const { return std::to_string(handlers_[size_t(i)]->GetDeviceKey()); }

    // The handlers point into app_ and hub_, so both are declared before them and destroyed after
    // them.
    fakes::FakeApp app_;
    model::CDispatchBase hub_;
    std::vector<std::unique_ptr<fakes::TestAmpHandler>> handlers_;
    RecordingView view_;
};

TEST_F(AllDeviceJobsTest, ReconnectAndDisconnectAskEveryHandlerVirtualOnesToo)
{
    // False asks for a disconnect, true for a reconnect. The progress total of 3 includes the
    // planned device.
    shell::ReconnectAllThread(Map(3), view_, false);
    for (const auto& handler : handlers_)
        EXPECT_EQ(handler->StateCalls(device::CDS_DISCONNECT), 1);
    EXPECT_EQ(view_.events,
              (std::vector<std::string>{"lock", "progress 3 Disconnecting All", "end progress", "unlock"}));

    view_.events.clear();
    // An empty map still runs the whole frame of lock, progress and unlock, with a total of 0.
    shell::ReconnectAllThread(Map(0), view_, true);
    EXPECT_EQ(view_.events, (std::vector<std::string>{"lock", "progress 0 Reconnecting All", "end progress", "unlock"}));
}

// The jobs run on the main window's job thread; the state machines run on the GUI thread.
TEST_F(AllDeviceJobsTest, RequestsFromTheJobThreadRunOnTheGuiThread)
{
    std::thread job([this] { shell::ReconnectAllThread(Map(3), view_, true); });
    // Joined before the GUI queue is run, so the zero counts below prove that the job merely
    // queued its requests.
    job.join();
    for (const auto& handler : handlers_)
        EXPECT_EQ(handler->StateCalls(device::CDS_RECONNECT), 0) << "nothing ran on the job thread";
    // The test's own thread plays the GUI thread, and the queued requests run here.
    app_.gui.RunDue();
    for (const auto& handler : handlers_) {
        EXPECT_EQ(handler->StateCalls(device::CDS_RECONNECT), 1);
        EXPECT_EQ(handler->StateCallsOffGui(), 0);
    }
}

TEST_F(AllDeviceJobsTest, RemoveAllRemovesRealDevicesWithProgressOnlyForSeveral)
{
    int waited = 0;
    // Adds up the waits instead of sleeping, so the test can check their length without taking
    // that time.
    const auto sleep = [&](int ms) { waited += ms; };
    shell::RemoveAllThread(Map(3), view_, sleep);
    // The planned device is skipped, yet the total is the map size of 3. GUI updates come back on
    // last, after the mouse lock is released.
    EXPECT_EQ(view_.events, (std::vector<std::string>{"lock", "updates off", "progress 3 Removing All", "remove " + Key(0),
                                                      "remove " + Key(2), "end progress", "unlock", "updates on"}));
    // The wait comes once per run, not per device: 1000 ms for two real devices here, and another
    // 1000 for a single one below.
    EXPECT_EQ(waited, 1000);

    view_.events.clear();
    shell::RemoveAllThread(Map(2), view_, sleep); // one real device: no progress window, still the wait
    EXPECT_EQ(view_.events, (std::vector<std::string>{"lock", "updates off", "remove " + Key(0), "unlock", "updates on"}));
    EXPECT_EQ(waited, 2000);
}

} // namespace

} // namespace all_device_jobs
