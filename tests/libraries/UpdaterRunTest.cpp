// The updater's runs without a window: the firmware run over simulated devices in virtual time
// (which devices take part, what each row shows, the summary), and the library runs into
// simulated library devices through their handlers.

#include "LibraryData.h"
#include "LibraryFixture.h"
#include "VirtualWire.h"

#include "device/DeviceFileKinds.h"
#include "firmware/FirmwareRun.h"
#include "libraries/LibraryRun.h"
#include "model/CipherKeys.h"
#include "model/ObjectO.h"
#include "model/StringHelpers.h"
#include "sim/BuiltinObjects.h"
#include "sim/ProbeIdentity.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

namespace {

using firmware::RowColour;

// The updater window as the runs see it: what each row was told, and the boxes.
class RecordingView final : public firmware::UpdaterRunView {
public:
    void SetProgress(int devid, int code, int total) override
    {
        std::lock_guard guard(lock);
        progress[devid].emplace_back(code, total);
    }
    void SetProgressText(int devid, const std::string& text, RowColour colour) override
    {
        std::lock_guard guard(lock);
        texts[devid].push_back(text);
        colours[devid] = colour;
    }
    void StartBusy(const std::string& text) override { StartProgress(0, text); }
    void StartProgress(int total, const std::string& text) override
    {
        std::lock_guard guard(lock);
        started.emplace_back(total, text);
    }
    void EndProgress() override { ++ended; }
    void SetMouseLock(bool on) override
    {
        std::lock_guard guard(lock);
        locks.push_back(on);
    }
    void Message(const std::string& title, const base::UserText& text) override
    {
        std::lock_guard guard(lock);
        messages.emplace_back(title, base::EnglishText(text));
    }
    // The user reads the summary at once and answers the exit question with answerYes.
    void EndRun(firmware::RunEnd end) override
    {
        {
            std::lock_guard guard(lock);
            messages.emplace_back(end.title, end.text);
            failed = end.failed;
            if (end.askExit)
                questions.push_back("Exit Updater");
            if (end.askExit && answerYes)
                ++closes;
        }
        if (end.afterClosed)
            end.afterClosed();
        ++refills;
    }

    std::mutex lock;
    std::map<int, std::vector<std::pair<int, int>>> progress;
    std::map<int, std::vector<std::string>> texts;
    std::map<int, RowColour> colours;
    std::vector<std::pair<int, std::string>> started;
    std::vector<bool> locks;
    std::vector<std::pair<std::string, std::string>> messages;
    std::vector<firmware::FailedDevice> failed; // the last summary's
    std::vector<std::string> questions;
    bool answerYes = false;
    std::atomic<int> ended{0};
    std::atomic<int> closes{0};
    std::atomic<int> refills{0};
};

// Simulated devices reached in virtual time, and the releases of a program folder.
class FirmwareRunTest : public ::testing::Test, public firmware::FirmwareRunHost {
protected:
    static constexpr int kManufacturer = 2;
    static constexpr int32_t kShipped = 120;  // its release loads
    static constexpr int32_t kBroken = 121;   // its release lacks its binary
    static constexpr int32_t kUnshipped = 130; // no release

    FirmwareRunTest()
    {
        const datatool::ShippedFiles files{temp_.Path(), "file key", model::CipherKeys{}.AesKey()};
        std::string error;
        EXPECT_TRUE(datatool::WriteFirmwareRelease(files, "NV-P44.cfg", "NV-P44", 2, 5, 700, error)) << error;
        EXPECT_TRUE(datatool::WriteFirmwareRelease(files, "NV-P44L.cfg", "NV-P44L", 2, 5, 700, error)) << error;
        std::filesystem::remove(temp_.Path() + "/Firmware/NV-P44L.bin");
    }

    // A device of the type; ethernet false: a serial connection.
    sim::SimDevice& AddDevice(int devid, int32_t type, bool ethernet = true)
    {
        const std::string ip = "127.0.34." + std::to_string(devid);
        auto& device = *devices_.emplace_back(std::make_unique<sim::SimDevice>(ip, int(type), objects_));
        sim::ProbeIdentity identity;
        identity.manufacturerId = kManufacturer;
        identity.hardwareVersion = 2;
        identity.softwareVersion = 3;
        sim::PutProbeIdentity(device.Store(), identity);
        wires_[ip] = std::make_unique<firmwaretest::VirtualWire>(device);
        records_[devid] = {ethernet, ip, type};
        return device;
    }

    bool FindDevice(int devid, firmware::RunDevice& out) override
    {
        const auto found = records_.find(devid);
        if (found == records_.end())
            return false;
        out = found->second;
        return true;
    }
    std::string FirmwareConfigPath(int32_t type) override
    {
        const std::string folder = temp_.Path() + "/Firmware/";
        return type == kShipped ? folder + "NV-P44.cfg" : type == kBroken ? folder + "NV-P44L.cfg" : std::string();
    }
    std::unique_ptr<firmware::FwUpdateBase> MakeEngine(const std::string& ip) override
    {
        auto& wire = *wires_.at(ip);
        return std::make_unique<firmware::FwUpdateBase>(wire.Link(), wire.Clock());
    }
    int32_t ManufacturerId() override { return kManufacturer; }
    int CheckMask() override { return firmware::CheckMaskForMode(false, false); }
    int32_t Today() override { return firmware::PackFirmwareDate(2024, 6, 1); }
    void TakeUpAgain(int devid) override
    {
        std::lock_guard guard(doneLock_);
        done_.insert(devid);
    }
    void LeaveDisconnected(int devid) override
    {
        std::lock_guard guard(doneLock_);
        left_.insert(devid);
    }
    void LeaveUnreached(int devid) override
    {
        std::lock_guard guard(doneLock_);
        unreached_.insert(devid);
    }

    firmware::FirmwareRunSummary Run(const std::vector<int>& devids)
    {
        return firmware::FirmwareRun(*this, view_, model::CipherKeys{}.AesKey()).UpdateFirmwareWQ(devids);
    }

    libfakes::TempFolder temp_;
    sim::BuiltinObjects objects_;
    std::vector<std::unique_ptr<sim::SimDevice>> devices_;
    std::map<std::string, std::unique_ptr<firmwaretest::VirtualWire>> wires_;
    std::map<int, firmware::RunDevice> records_;
    RecordingView view_;
    std::mutex doneLock_;
    std::set<int> done_; // the devices the run gave back to the program
    std::set<int> left_; // the devices the run left disconnected with the user
    std::set<int> unreached_; // the devices the run could not reach, given back with a remedy told
};

// A device whose type ships no release is left out with its log line alone; every other marked
// device that is not flashed makes the run fail.
TEST_F(FirmwareRunTest, EveryMarkedDeviceThatIsNotFlashedMakesTheRunFail)
{
    sim::SimDevice& good = AddDevice(1, kShipped);
    AddDevice(2, kShipped).Firmware().Faults().erase.Set(sim::AnswerFault::Silent);
    AddDevice(3, kUnshipped);
    AddDevice(4, kBroken);
    AddDevice(5, kShipped, false);
    testsupport::LogCapture log(base::LogWarning);
    const firmware::FirmwareRunSummary summary = Run({1, 2, 3, 4, 5, 6});

    EXPECT_EQ(summary.flashed, 1);
    EXPECT_EQ(summary.failed, 1);
    EXPECT_EQ(summary.skipped, 3) << "an unreadable release, no Ethernet, a device gone";
    EXPECT_EQ(summary.withoutRelease, 1);
    EXPECT_EQ(good.Firmware().ImagesTaken(), 1);
    EXPECT_EQ(view_.texts[1], (std::vector<std::string>{"updating...", "OK"}));
    EXPECT_EQ(view_.colours[1], RowColour::Green);
    EXPECT_EQ(view_.texts[2], (std::vector<std::string>{"updating...", "ERROR"}));
    EXPECT_EQ(view_.colours[2], RowColour::Red);
    EXPECT_TRUE(view_.texts[3].empty()) << "no release: the log line alone";
    EXPECT_EQ(view_.texts[4], std::vector<std::string>{"No Firmware"});
    EXPECT_TRUE(view_.texts[5].empty());
    EXPECT_TRUE(log.Contains("UpdaterC::UpdateFirmwareWQ: ActFirmware not found 3"));
    EXPECT_TRUE(log.Contains("UpdaterC::UpdateFirmwareWQ: ERROR Interface"));
    EXPECT_TRUE(log.Contains("UpdaterC::UpdateFirmwareThread: ERROR: Update Failed IP=127.0.34.2"));
    using Box = std::pair<std::string, std::string>;
    EXPECT_EQ(view_.messages,
              (std::vector<Box>{{"", "binary - File not found"},
                                {"Error Firmware Update", "Firmware update does not Completed successfuly for one or "
                                                          "more devices. Restart device and try again!"}}));
    // The summary names each device that was not flashed, in the run's order, with what failed.
    EXPECT_EQ(view_.failed, (std::vector<firmware::FailedDevice>{
                                {2, base::UserText("the device did not confirm the erase"), true},
                                {3, base::UserText("no firmware release for its type")},
                                {4, base::UserText("No Firmware")},
                                {5, base::UserText("no Ethernet connection")},
                                {6, base::UserText("the device is gone")}}));
    // The flashed device and those never written go back to the program; the one whose flash
    // stopped after its header was written is left to the user, and so is the device that is gone.
    EXPECT_EQ(done_, (std::set<int>{1, 3, 4, 5}));
    EXPECT_EQ(left_, (std::set<int>{2}));
    EXPECT_EQ(view_.questions, std::vector<std::string>{"Exit Updater"});
    EXPECT_EQ(view_.closes, 0);
    EXPECT_EQ(view_.refills, 1);
    EXPECT_EQ(view_.locks, (std::vector<bool>{true, false}));
    EXPECT_EQ(view_.started, (std::vector<std::pair<int, std::string>>{{0, "Updating Firmware"}}));
    EXPECT_EQ(view_.ended, 1);
    // The engine's reports reach the row; the end of a run as -1 without a total.
    ASSERT_FALSE(view_.progress[1].empty());
    EXPECT_EQ(view_.progress[1].front(), std::make_pair(1, 700 / 256 + 4));
    EXPECT_EQ(view_.progress[1].back(), std::make_pair(-1, 0));
}

TEST_F(FirmwareRunTest, ARunSucceedsWhenEveryMarkedDeviceWithAReleaseWasFlashed)
{
    for (int devid = 1; devid <= 3; ++devid)
        AddDevice(devid, kShipped);
    view_.answerYes = true;
    EXPECT_TRUE(Run({1, 2, 3}).Succeeded());
    ASSERT_FALSE(view_.messages.empty());
    EXPECT_EQ(view_.messages.back().first, "successful Firmware Update");
    EXPECT_EQ(view_.closes, 1) << "\"Yes\" to \"Exit Updater\" closes the window";
    for (const auto& device : devices_)
        EXPECT_EQ(device->Firmware().ImagesTaken(), 1);

    // A device whose type ships no release leaves the outcome as it is; the summary names it.
    AddDevice(4, kShipped);
    AddDevice(5, kUnshipped);
    view_.messages.clear();
    EXPECT_TRUE(Run({4, 5}).Succeeded());
    EXPECT_EQ(view_.messages.back().first, "successful Firmware Update");
    EXPECT_EQ(view_.failed,
              (std::vector<firmware::FailedDevice>{{5, base::UserText("no firmware release for its type")}}));

    view_.messages.clear();
    EXPECT_FALSE(Run({5}).Succeeded()) << "nothing flashed";
    EXPECT_EQ(view_.messages.back().first, "Error Firmware Update");
    view_.messages.clear();
    EXPECT_FALSE(Run({}).Succeeded());
    EXPECT_EQ(view_.messages.back().first, "Error Firmware Update") << "a run that flashed nothing";
}

// The summary asks to restart the devices only where a failed flash had begun writing one: a
// release that cannot be read, and a device that refuses the release before anything is written
// (already current, of another manufacturer), leave the devices as they were, and the program takes
// them up again; a device whose flash stopped after writing began is left to the user. A device the
// run could not reach (switched off, or its connection up too late) is as it was too: the program
// takes it up again, and the user is told to check it. A release's box is shown once for the run,
// however many devices it kept.
TEST_F(FirmwareRunTest, ARestartIsAskedForOnlyWhereAFailedFlashBeganWriting)
{
    const auto current = [this](int devid) {
        sim::ProbeIdentity identity;
        identity.manufacturerId = kManufacturer;
        identity.hardwareVersion = 2;
        identity.softwareVersion = 5; // the release's revision
        sim::PutProbeIdentity(AddDevice(devid, kShipped).Store(), identity);
    };
    using Failed = std::vector<firmware::FailedDevice>;
    const base::UserText notOlder("the device's firmware revision is not older than the release");
    struct Case {
        const char* what;
        std::function<void()> add; // devices first and first + 1
        int first;
        Failed failed;
        bool restart;
        size_t boxes; // the summary and the boxes before it
        std::set<int> back; // the devices the program takes up again
        std::set<int> unreached = {}; // the devices given back as not reached
    };
    const Case cases[] = {
        {"releases that cannot be read", [this] {
             AddDevice(1, kBroken);
             AddDevice(2, kBroken);
         }, 1,
         Failed{{1, base::UserText("No Firmware")}, {2, base::UserText("No Firmware")}}, false, 2, {1, 2}},
        {"both devices already current", [&] {
             current(3);
             current(4);
         }, 3, Failed{{3, notOlder}, {4, notOlder}}, false, 1, {3, 4}},
        {"another manufacturer", [&] {
             AddDevice(5, kShipped).Firmware().Faults().wrongKennung = true;
             current(6);
         }, 5, Failed{{5, base::UserText("the device is of another manufacturer")}, {6, notOlder}}, false, 1, {5, 6}},
        {"an erase refused after the header", [&] {
             AddDevice(7, kShipped).Firmware().Faults().erase.Set(sim::AnswerFault::Error);
             current(8);
         }, 7, Failed{{7, base::UserText("the device did not confirm the erase"), true}, {8, notOlder}}, true, 1, {8}},
        {"one device switched off, one whose connection came up too late", [&] {
             AddDevice(9, kShipped).Firmware().Faults().refuseConnections = true;
             AddDevice(10, kShipped).Firmware().Faults().connectDelayMs = 60000;
         }, 9, Failed{{9, base::UserText("no connection"), false, true}, {10, base::UserText("no connection"), false, true}},
         false, 1, {}, {9, 10}},
    };
    const std::string failed = "Firmware update does not Completed successfuly for one or more devices.";
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        row.add();
        view_.messages.clear();
        done_.clear();
        left_.clear();
        unreached_.clear();
        EXPECT_FALSE(Run({row.first, row.first + 1}).Succeeded());
        ASSERT_EQ(view_.messages.size(), row.boxes);
        EXPECT_EQ(view_.messages.back(), std::make_pair(std::string("Error Firmware Update"),
                                                        row.restart ? failed + " Restart device and try again!" : failed));
        EXPECT_EQ(view_.failed, row.failed);
        EXPECT_EQ(done_, row.back);
        EXPECT_EQ(unreached_, row.unreached);
        EXPECT_EQ(left_.size(), 2 - row.back.size() - row.unreached.size())
            << "the device whose flash began writing is left to the user";
    }
}

TEST(FirmwareCheckMaskTest, TheUserModeChoosesTheTargetCheck)
{
    EXPECT_EQ(firmware::CheckMaskForMode(true, false), 0) << "Debug mode checks nothing";
    EXPECT_EQ(firmware::CheckMaskForMode(true, true), 0);
    EXPECT_EQ(firmware::CheckMaskForMode(false, true), 5);
    EXPECT_EQ(firmware::CheckMaskForMode(false, false), 7);
}

// Library runs into simulated library devices ---------------------------------------------------

class LibraryRunTest : public libfakes::LibraryFixture, public libraries::LibraryRunHost {
protected:
    LibraryRunTest() : LibraryFixture(3)
    {
        library_.title = "Touring Presets";
        library_.version = "7";
        for (int n = 0; n <= presets; ++n) {
            model::ObjectList entry = libfakes::LibraryTypeList(presets);
            for (model::ObjectO& object : entry)
                object.SetFlag(model::ObjectFlag::dirty,
                               n == 0 ? device::IsSettingObject(object) : object.HasAny(model::ObjectFlag::preset));
            entry.listname = n == 0 ? "Dev_Set" : "Tour " + std::to_string(n);
            entry.comment = std::to_string(n) + ",products,SV-LS2";
            library_.Add(libfakes::kLibraryType, std::move(entry));
        }
    }

    device::CDeviceHandler* FindDeviceHandler(int devid) override { return files.FindDeviceHandler(devid); }
    std::shared_ptr<const model::DeviceObjectMap> DefaultLibrary(const std::string& typeName,
                                                               libraries::LibraryKind) override
    {
        return typeName == libfakes::kLibraryDevName
                   ? std::shared_ptr<const model::DeviceObjectMap>(std::shared_ptr<void>(), &library_)
                   : nullptr;
    }
    bool HasDefaultLibrary(const std::string& typeName, libraries::LibraryKind kind) override
    {
        return DefaultLibrary(typeName, kind) != nullptr;
    }
    void SetLibraryUpdateRunning(bool on) override { runningFlags_.push_back(on); }
    void RunOnGui(std::function<void()> call) override { app.gui.CallAndWait(std::move(call)); }
    void Pause(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

    // The run on a job thread while the test thread serves the GUI thread's calls.
    bool Run(const std::vector<int>& devids) { return Run(libraries::LibraryRunDevices{devids, {}}); }
    bool Run(const libraries::LibraryRunDevices& devices)
    {
        std::atomic<int> result{-1};
        std::thread job([&] {
            result = libraries::LibraryRun(*this, view_, hub).UpdateThread(devices, libraries::LibraryKind::Presets);
        });
        EXPECT_TRUE(app.gui.RunUntil([&] { return result >= 0; }, 30000));
        job.join();
        return result == 1;
    }

    static std::string Text(sim::SimDevice& device, uint16_t id, uint16_t sid)
    {
        const auto object = device.Store().Read(id, sid);
        return object ? std::string(object->value.begin(), object->value.end()) : std::string();
    }

    model::DeviceObjectMap library_;
    RecordingView view_;
    std::vector<bool> runningFlags_;
    libfakes::SimLibraryDevice& a = NewDevice();
    libfakes::SimLibraryDevice& b = NewDevice();
    std::unique_ptr<libfakes::LibraryTestHandler> first = Connected(a);
    std::unique_ptr<libfakes::LibraryTestHandler> second = Connected(b);
};

TEST_F(LibraryRunTest, TheDefaultLibraryReachesEveryDeviceWithItsName)
{
    ASSERT_TRUE(first && second);
    const int one = first->GetDeviceKey();
    const int two = second->GetDeviceKey();
    ASSERT_TRUE(Run({one, two}));

    for (auto* device : {&a, &b}) {
        for (int n = 1; n <= presets; ++n)
            EXPECT_FALSE(device->stores->Preset(n).empty()) << n;
        std::string name = model::NameWithNumber("Touring Presets", 7);
        name.resize(16, '\0');
        EXPECT_EQ(Text(*device->device, 9, 9), name) << "the library's name after the transfer";
        EXPECT_EQ(Text(*device->device, 9, 11), std::string("Tour 2") + std::string(10, '\0')) << "preset 2's name";
    }
    // 4 entries: the bar restarts at 0 of 4, steps 4 times, "OK" steps once more, then fills.
    const std::vector<std::pair<int, int>> progress{{4, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 0}, {0, 0}};
    EXPECT_EQ(view_.progress[one], progress);
    EXPECT_EQ(view_.texts[one], std::vector<std::string>{"OK"});
    EXPECT_EQ(view_.messages.back(), std::make_pair(std::string("successful Library Update"),
                                                    std::string("Preset Library update Completed successfully for one "
                                                                "or more devices.")));
    EXPECT_EQ(runningFlags_, (std::vector<bool>{true, false})) << "live-data polling off for the run";
    EXPECT_EQ(view_.refills, 1);
    EXPECT_EQ(first->offGuiCalls.load(), 0) << "mutes and presets on the GUI thread";
}

TEST_F(LibraryRunTest, ARefusedEntryFailsItsDeviceAndTheRunWhileTheOthersGoOn)
{
    ASSERT_TRUE(first && second);
    b.stores->RefuseSlot(2);
    testsupport::LogCapture log(base::LogWarning);
    EXPECT_FALSE(Run({first->GetDeviceKey(), second->GetDeviceKey(), 999}));
    EXPECT_EQ(view_.texts[first->GetDeviceKey()], std::vector<std::string>{"OK"});
    EXPECT_EQ(view_.texts[second->GetDeviceKey()], std::vector<std::string>{"ERROR"});
    EXPECT_TRUE(b.stores->Preset(3).empty()) << "the device stops at the failing entry";
    EXPECT_TRUE(log.Contains("UpdaterC::DumpPresetLibraryToDevice: ERROR: Preset Library Update Failed DevId=" +
                             std::to_string(second->GetDeviceKey())));
    EXPECT_TRUE(log.Contains("UpdaterC::DumpPresetLibraryToDevice: ERROR Device not found devid999"));
    EXPECT_EQ(view_.messages.back().first, "Error Library Update");
    // The summary names the devices that failed and why: preset 2 is the third of the 4 entries.
    EXPECT_EQ(view_.failed,
              (std::vector<firmware::FailedDevice>{
                  {second->GetDeviceKey(), base::UserText("the device refused entry %1 of %2", {"3", "4"})},
                  {999, base::UserText("the device is gone")}}));
    EXPECT_TRUE(app.gui.RunUntil([&] { return Text(*b.device, 18, 1) == std::string(4, '\0'); }, 2000))
        << "the failed device is unmuted";
}

TEST_F(LibraryRunTest, OnlyConnectedRealDevicesWithALibraryTakePart)
{
    ASSERT_TRUE(first && second);
    auto planned = MakeHandler(); // not connected
    testsupport::LogCapture log(base::LogWarning);
    libraries::LibraryRun run(*this, view_, hub);
    const libraries::LibraryRunDevices devices = run.TakePart({{first->GetDeviceKey(), libfakes::kLibraryDevName},
                                                               {planned->GetDeviceKey(), libfakes::kLibraryDevName},
                                                               {second->GetDeviceKey(), "Other"},
                                                               {4711, libfakes::kLibraryDevName}},
                                                              libraries::LibraryKind::Presets);
    EXPECT_EQ(devices.taking, std::vector<int>{first->GetDeviceKey()});
    const std::vector<firmware::FailedDevice> leftOut{
        {planned->GetDeviceKey(), base::UserText("the device is not connected")},
        {second->GetDeviceKey(), base::UserText("no preset library for its type")},
        {4711, base::UserText("the device is gone")}};
    EXPECT_EQ(devices.leftOut, leftOut);
    EXPECT_EQ(devices.unreachable, 2);
    EXPECT_EQ(log.Count("UpdaterC::UpdateLibraryCB: Device not Connected Id: "), 2);
    EXPECT_TRUE(log.Contains("UpdaterC::UpdateLibraryCB: No Valid Preset Library available for Other"));

    // Every device that took part took the library, yet the run names the ones left out and,
    // with devices it could not reach, is no success.
    EXPECT_FALSE(Run(devices));
    EXPECT_EQ(view_.texts[first->GetDeviceKey()], std::vector<std::string>{"OK"});
    EXPECT_EQ(view_.messages.back().first, "Error Library Update");
    EXPECT_EQ(view_.failed, leftOut);
}

// A marked device whose type ships no library of the kind is left out with its log line and named
// in the summary, and the run keeps its own outcome: it succeeds beside it, and a device that
// really fails still fails it.
TEST_F(LibraryRunTest, ADeviceWhoseTypeShipsNoLibraryIsNamedWithoutChangingTheOutcome)
{
    ASSERT_TRUE(first && second);
    testsupport::LogCapture log(base::LogWarning);
    libraries::LibraryRun run(*this, view_, hub);
    const libraries::LibraryRunDevices devices = run.TakePart(
        {{first->GetDeviceKey(), libfakes::kLibraryDevName}, {second->GetDeviceKey(), "Other"}},
        libraries::LibraryKind::Presets);
    const std::vector<firmware::FailedDevice> leftOut{
        {second->GetDeviceKey(), base::UserText("no preset library for its type")}};
    EXPECT_EQ(devices.taking, std::vector<int>{first->GetDeviceKey()});
    EXPECT_EQ(devices.leftOut, leftOut);
    EXPECT_TRUE(log.Contains("UpdaterC::UpdateLibraryCB: No Valid Preset Library available for Other"));

    EXPECT_TRUE(Run(devices));
    EXPECT_EQ(view_.messages.back(), std::make_pair(std::string("successful Library Update"),
                                                    std::string("Preset Library update Completed successfully for one "
                                                                "or more devices.")));
    EXPECT_EQ(view_.failed, leftOut) << "named as left out";

    a.stores->RefuseSlot(2);
    EXPECT_FALSE(Run(devices));
    EXPECT_EQ(view_.messages.back().first, "Error Library Update");
    EXPECT_EQ(view_.failed,
              (std::vector<firmware::FailedDevice>{
                  leftOut.front(),
                  {first->GetDeviceKey(), base::UserText("the device refused entry %1 of %2", {"3", "4"})}}));
}

TEST(LibraryNameTextTest, TitleCutTo14FollowedByTheVersionIn16Bytes)
{
    const auto text = [](const std::string& title, const std::string& version) {
        const std::vector<char> bytes = libraries::LibraryNameText(title, version);
        return std::string(bytes.begin(), bytes.end());
    };
    EXPECT_EQ(text("ABCDEFGHIJKLMNOPQRST", "7"), "ABCDEFGHIJKLMN07");
    EXPECT_EQ(text("ABCDEFGHIJKLMNOPQRST", "123"), "ABCDEFGHIJKLMN12") << "17 characters cut to 16";
    EXPECT_EQ(text("Abc", "7"), "Abc07" + std::string(11, '\0'));
    EXPECT_EQ(text("Abc", "12xy"), "Abc12" + std::string(11, '\0')) << "leading digits";
    EXPECT_EQ(text("Abc", ""), "Abc00" + std::string(11, '\0'));
}

} // namespace
