// A model handler's own records while device answers arrive on a connection worker and the
// GUI thread and the discovery threads use the handler: the device record and the last preset.
// Races among them are what ThreadSanitizer looks for here; the values they end with are what
// the assertions look at.

#include "ModelSimSupport.h"
#include "model/StringHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace modeltests;
using model::Obj;

namespace {

std::vector<int> Words(const std::string& text)
{
    std::vector<int> words;
    model::StringToWords4(text, words);
    return words;
}

struct RaceFixture : ::testing::Test {
    void SetUp() override { handler = MakeDescribedHandler(120, hub, app); }

    // Runs answers on a worker while the test's thread, the GUI thread, runs what is posted to it
    // and calls gui; ends once the worker is done and the posted work has run.
    void WhileAnswersArrive(const std::function<void(int i)>& answer, const std::function<void(int i)>& gui)
    {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (int i = 0; i < kRounds; ++i)
                answer(i);
            done = true;
        });
        for (int i = 0; !done; ++i) {
            gui(i);
            app.gui.RunDue();
        }
        worker.join();
        app.gui.RunDue();
    }

    static constexpr int kRounds = 300;
    fakes::FakeApp app{1};
    model::CDispatchBase hub;
    std::unique_ptr<models::ModelHandler> handler;
};

// Discovery copies the record (IsIpInUse, IsConnStringFree) while the device reports its library
// names and the tile's dialog sets the connection: the record ends with the last of each.
TEST_F(RaceFixture, DeviceRecordChangesWhileDiscoveryCopiesIt)
{
    std::atomic<bool> stop{false};
    std::atomic<int> copies{0};
    std::thread discovery([&] {
        while (!stop) {
            const device::DeviceInfo copy = handler->GetDeviceInfo();
            if (!copy.Con.Text.empty())
                ++copies;
        }
    });
    while (copies.load() == 0)
        std::this_thread::yield();
    const auto lastOf = [](int i) { return 10 + i % 90; };
    WhileAnswersArrive(
        [&](int i) {
            handler->OnReadI32(9, 9, Words("Presets" + std::to_string(lastOf(i))));
            handler->OnReadI32(9, 6, Words("Speakers" + std::to_string(lastOf(i))));
        },
        [&](int i) {
            device::ConnString con;
            con.Ethernet({127, 0, 9, 1 + i % 200});
            handler->SetConnectionAndSerial(con, i);
        });
    stop = true;
    discovery.join();

    const device::DeviceInfo info = handler->GetDeviceInfo();
    EXPECT_EQ(info.LibName, "Presets");
    EXPECT_EQ(info.Version, lastOf(kRounds - 1));
    EXPECT_EQ(info.SpkLib, "Speakers");
    EXPECT_EQ(info.SpkVersion, lastOf(kRounds - 1));
}

// The device reports the preset it runs and the names of its presets while the GUI thread shows
// the running preset's name: the name shown at the end is the last running preset's.
TEST_F(RaceFixture, LastPresetChangesWhileItsNameIsShown)
{
    const auto presetOf = [](int i) { return 1 + i % 4; };
    const auto nameOf = [](int preset) { return "Scene " + std::to_string(preset); };
    WhileAnswersArrive(
        [&](int i) {
            handler->OnReadI32(5, 11, {presetOf(i)});
            for (int preset = 1; preset <= 4; ++preset)
                handler->OnReadI32(9, 9 + preset, Words(nameOf(preset)));
        },
        [&](int) { handler->ReannounceChangedKeys(); });

    int last = 0;
    handler->GetObjValueI32(handler->GetDeviceKey(), 60001, 20, last);
    EXPECT_EQ(last, presetOf(kRounds - 1));
    std::vector<char> shown;
    handler->GetObjValueChars(handler->GetDeviceKey(), 60001, 28, shown);
    EXPECT_EQ(std::string(shown.begin(), std::find(shown.begin(), shown.end(), '\0')), nameOf(last));
}

} // namespace
