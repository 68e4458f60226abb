/*
 * Runs the device merger against a fake system, first over a table of hand-made planned and real
 * lists, then over the lists collected from the fake system itself. Table records name fixture
 * devices by index: Info turns a record into the DeviceInfo the merger takes, and the expected
 * index pairs go through the same devids before they are compared. The state of the fake system
 * (merge answer, placed and physical devices) steers a run, so it is set before the merger is
 * called.
 */
#include "SystemFixture.h"

#include "device/CDeviceHandler.h"
#include "sysfile/DeviceMerger.h"

#include <gtest/gtest.h>

namespace systests {
namespace {

struct Rec {
    // From 0 to 7, or devids.at throws in Info. The cases use 0 and 1 for plans and 4 and 5 for
    // real devices, so a swapped pair cannot pass as a right one.
    int device;            // index of the fixture device the record stands for
    int type = 110;
    int serial = -1;
    std::string address;   // dotted; empty: no connection
    std::string name;
};

struct Case {
    const char* what;
    std::vector<Rec> planned;
    std::vector<Rec> real;
    // Compared as a vector, so the order counts: it follows the real list, as in {1, 4} before {0,
    // 5}.
    std::vector<std::pair<int, int>> merged;  // (planned device, real device)
    std::vector<std::string> failures;        // one reason part per real device not merged, in order
    // What the fake system answers to a merge. With -1 both real devices of serial 7 are expected
    // to be refused: a refused merge leaves the plan free for the second one.
    int mergeAnswer = 0;
};

class DeviceMergerTest : public ::testing::Test {
protected:
    DeviceMergerTest()
    {
        for (int i = 0; i < 8; ++i)
            devids.push_back(system.AddPlanned(110, "d" + std::to_string(i)));
    }

    device::DeviceInfo Info(const Rec& rec) const
    {
        device::DeviceInfo info;
        info.devid = devids.at(size_t(rec.device));
        info.Type = rec.type;
        // The same for every record, so that types 110 and 112 differ in their code alone.
        info.DevName = "NV-P12";
        info.Serial = rec.serial;
        info.UserName = rec.name;
        // Without an address Con keeps its defaults, which stands for a device with no connection.
        if (!rec.address.empty()) {
            info.Con.Kind = device::ConEthernet;
            info.Con.Text = "ETHER:" + rec.address;
        }
        return info;
    }

    FakeSystem system;
    std::vector<int> devids;
};

TEST_F(DeviceMergerTest, PairsBySerialAddressOrNameAndReportsEveryDeviceLeft)
{
    const std::vector<Case> cases = {
        {"serial before address and name",
         {{0, 110, -1, "127.0.0.9", "amp"}, {1, 110, 7, "", "other"}},
         {{4, 110, 7, "127.0.0.9", "amp"}},
         {{1, 4}},
         {}},
        {"address, then name",
         {{0, 110, -1, "", "amp"}, {1, 110, -1, "127.0.0.9", ""}},
         {{4, 110, 3, "127.0.0.9", "x"}, {5, 110, 4, "127.0.0.8", "amp"}},
         {{1, 4}, {0, 5}},
         {}},
        {"another type code with the same type name and serial",
         {{0, 112, 7, "", ""}},
         {{4, 110, 7, "", ""}},
         {},
         {"no planned device"}},
        {"no serial number", {{0, 110, -1, "", "amp"}}, {{4, 110, -1, "", "amp"}}, {}, {"no serial number"}},
        {"two real devices for one plan: the second tries the rest",
         {{0, 110, 7, "", "a"}, {1, 110, -1, "", "b"}},
         {{4, 110, 7, "", "x"}, {5, 110, 7, "", "b"}},
         {{0, 4}, {1, 5}},
         {}},
        {"a name held by two real devices pairs neither",
         {{0, 110, -1, "", "amp"}, {1, 110, -1, "", "other"}},
         {{4, 110, 1, "", "amp"}, {5, 110, 2, "", "amp"}},
         {},
         {"not unique", "not unique"}},
        {"a name held by two plans pairs none",
         {{0, 110, -1, "", "amp"}, {1, 110, -1, "", "amp"}},
         {{4, 110, 1, "", "amp"}},
         {},
         {"not unique"}},
        {"a plan linked to another serial is not taken by address or name",
         {{0, 110, 9, "127.0.0.9", "amp"}},
         {{4, 110, 1, "127.0.0.9", "amp"}},
         {},
         {"no planned device"}},
        {"no connection and no name take nothing",
         {{0, 110, -1, "", ""}},
         {{4, 110, 1, "", ""}},
         {},
         {"no planned device"}},
        {"a refused merge counts as not merged",
         {{0, 110, 7, "", ""}},
         {{4, 110, 7, "", ""}, {5, 110, 7, "", ""}},
         {},
         {"refused the merge (-1)", "refused the merge (-1)"},
         -1},
        {"no plans", {}, {{4, 110, 1, "", "a"}, {5, 110, 2, "", "b"}}, {}, {"no planned device", "no planned device"}},
        {"no real devices", {{0, 110, 1, "", "a"}}, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One fake system serves all cases: without the reset, the -1 of the refused case would
        // reach the cases after it.
        system.merges.clear();
        system.mergeAnswer = c.mergeAnswer;
        std::vector<device::DeviceInfo> planned, real;
        for (const Rec& rec : c.planned)
            planned.push_back(Info(rec));
        for (const Rec& rec : c.real)
            real.push_back(Info(rec));

        const sysfile::MergeResult result = sysfile::DeviceMerger(system).MergeDeviceLists(planned, real);
        std::vector<std::pair<int, int>> expected;
        for (const auto& [plan, device] : c.merged)
            expected.push_back({devids[size_t(plan)], devids[size_t(device)]});
        EXPECT_EQ(result.pairs, expected);
        EXPECT_EQ(result.merged, int(c.merged.size()));
        // Counts real devices only: a plan left over, as in "no real devices", adds nothing.
        EXPECT_EQ(result.notMerged, int(c.real.size() - c.merged.size()));
        EXPECT_EQ(result.Text(), "MERGE RESULT: merged=" + std::to_string(result.merged) +
                                     " not merged=" + std::to_string(result.notMerged));
        // Must stop the test on a mismatch, as the loop below indexes the failures of the result
        // by the expected count.
        ASSERT_EQ(result.failures.size(), c.failures.size());
        for (size_t i = 0; i < c.failures.size(); ++i)
            EXPECT_NE(base::EnglishText(result.failures[i].reason).find(c.failures[i]), std::string::npos)
                << base::EnglishText(result.failures[i].reason);
    }
}

class RecordingProgress : public sysfile::MergeProgress {
public:
    void StartMerge(int count) override { total = count; }
    void ShowMergeStep(const base::UserText& text) override { steps.push_back(base::EnglishText(text)); }
    // Starts at -1 to tell a run that never called StartMerge from one that announced 0 devices.
    int total = -1;
    std::vector<std::string> steps;
};

TEST_F(DeviceMergerTest, NetworkRunTakesPlacedPlansAndUnplacedRealDevices)
{
    // Devices 0-3 planned and placed; 4 and 5 found on the network, not placed; 6 placed real.
    for (int i : {4, 5, 6})
        system.FindDeviceHandler(devids[size_t(i)])->SetPhysical();
    system.app.placed.erase(devids[4]);
    system.app.placed.erase(devids[5]);
    // Device 7 stays planned but is not placed, and 6 is real but placed, so neither list may hold
    // them: 0 to 3 make the four plans, 4 and 5 the two real devices.
    system.app.placed.erase(devids[7]);

    const auto planned = sysfile::CollectDevices(system, false);
    const auto real = sysfile::CollectDevices(system, true);
    ASSERT_EQ(planned.size(), 4u);
    ASSERT_EQ(real.size(), 2u);
    EXPECT_EQ(real[0].devid, devids[4]);

    RecordingProgress progress;
    const sysfile::MergeResult result = sysfile::DeviceMerger(system, &progress).MergeVirtualSystemWithNetwork();
    EXPECT_EQ(progress.total, 2);
    // One step for each of the two real devices, even though neither merges, then the result text.
    ASSERT_EQ(progress.steps.size(), 3u);
    EXPECT_EQ(progress.steps[0], "Merging DeviceName=d4 DevId=" + std::to_string(devids[4]));
    EXPECT_EQ(progress.steps[2], result.Text());
    EXPECT_EQ(result.notMerged, 2) << "the network devices have no serial number yet";
}

} // namespace
} // namespace systests
