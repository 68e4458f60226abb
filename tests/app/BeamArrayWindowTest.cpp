// Beam arrays in the running window against simulated devices of the three beam families: a
// device that comes is checked and steered once, each parameter of its array written at most
// once and only where the device held another value; when it comes back holding what the
// steering computes, nothing of its array is written again.

#include "PageInput.h"
#include "SimWindowFixture.h"

#include <QMenu>

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

struct BeamDevice {
    const char* family;
    int type;
    const char* product;
    uint16_t lastOutputSum; // (34, s) of the device's last output
};

const BeamDevice kBeamDevices[] = {
    {"KELO3JUV", 106, "NV-J12", 17},
    {"Morra", 115, "WUX2448", 25},
    {"VORQ", 125, "VORQ8.4", 25},
};

// The objects of a beam array: beam parameters (blocks 14 and 16), the array (15), the output
// delays (24) and gains (26) the steering writes, and the output sums (34).
bool IsArrayObject(int id) { return id == 14 || id == 15 || id == 16 || id == 24 || id == 26 || id == 34; }

// How often each object of the array was written to the simulated device since its record was
// last cleared.
std::map<std::pair<int, int>, int> ArrayWrites(const sim::SimDevice& device)
{
    std::map<std::pair<int, int>, int> writes = pageinput::WriteCounts(device);
    std::erase_if(writes, [](const auto& entry) { return !IsArrayObject(entry.first.first); });
    return writes;
}

int HeldInt(sim::SimDevice& device, uint16_t id, uint16_t sid)
{
    const auto held = device.Store().Read(id, sid);
    int value = 0;
    if (held && held->value.size() >= 4)
        std::memcpy(&value, held->value.data(), 4);
    return value;
}

class BeamArrayWindowTest : public SimWindowTest {
protected:
    device::CDeviceHandler& Handler(int devid) { return *window_->Devices().FindDeviceHandler(devid); }

    void RunDeviceListEntry(const char* entry)
    {
        QMenu pane;
        window_->DeviceListMenu(pane);
        QAction* action = pane.findChild<QAction*>(entry);
        ASSERT_NE(action, nullptr) << entry;
        action->trigger();
    }

    bool Loaded(int devid)
    {
        const int both = device::StatusConnected | device::StatusOnline;
        return (Handler(devid).GetStatus() & both) == both;
    }
};

TEST_F(BeamArrayWindowTest, ABeamDeviceIsSteeredOnceWhenItComesAndNotAgainWhenItComesBack)
{
    std::vector<std::pair<std::string, int>> addresses;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        addresses.emplace_back("127.0.42." + std::to_string(k + 1), kBeamDevices[k].type);
    OpenWithDevices(addresses);
    std::vector<int> devids;
    for (size_t k = 0; k < std::size(kBeamDevices); ++k)
        devids.push_back(AddFound(int(k), kBeamDevices[k].product, 6000 + int(k)));

    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        const BeamDevice& beam = kBeamDevices[k];
        SCOPED_TRACE(beam.family);
        sim::SimDevice& device = simulator_->Device(int(k));
        // The output sums are the last of what a load writes; the marker after them flushes.
        ASSERT_TRUE(QTest::qWaitFor([&] { return HeldInt(device, 34, beam.lastOutputSum) == 257; }, 5000));
        ASSERT_EQ(Handler(devids[k]).Wait(3000), 1);
        const auto writes = ArrayWrites(device);
        int steered = 0;
        for (const auto& [key, count] : writes) {
            EXPECT_EQ(count, 1) << "(" << key.first << "," << key.second << ") written " << count << " times";
            steered += key.first == 26 ? 1 : 0;
        }
        EXPECT_GT(steered, 0) << "the gains the taper gives differ from the device's";
        device.ClearReceived();
    }

    // Away and back: the devices hold what the array's rules and the steering give.
    RunDeviceListEntry("Disconnect All");
    for (const int devid : devids)
        ASSERT_TRUE(QTest::qWaitFor([&] {
            const int state = Handler(devid).GetConState();
            return state == comm::ComIdle || state == comm::ComLost;
        }, 5000));
    RunDeviceListEntry("Reconnect All");
    for (size_t k = 0; k < std::size(kBeamDevices); ++k) {
        SCOPED_TRACE(kBeamDevices[k].family);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Loaded(devids[k]); }, 10000));
        ASSERT_EQ(Handler(devids[k]).Wait(3000), 1);
        EXPECT_EQ(ArrayWrites(simulator_->Device(int(k))), (std::map<std::pair<int, int>, int>{}));
    }
}

} // namespace
