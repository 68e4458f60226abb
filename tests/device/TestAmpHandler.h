#pragma once

// A small model handler over the handler base, standing in for the real model handlers: a
// 4-output, 2-input amplifier with 3 presets and 2 speakers, a simple connection state
// machine, answers stored as device data, and an object table for copy and paste.
// TestTypeList() is the parameter list of its device type; the simulator serves the same.

#include "device/CDeviceHandler.h"
#include "model/ObjectList.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace fakes {

inline constexpr int kTestType = 4101;

model::ObjectList TestTypeList();
// The object address table of its DSP blocks.
device::OBJECT2 TestObjectTable();

class TestAmpHandler final : public device::CDeviceHandler {
public:
    TestAmpHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& app);
    ~TestAmpHandler() override;

    int Connect(const std::string& host, int port);
    comm::ComClass& Connection() { return com; }
    int RetriesLeft() const { return nRetriesLeft; }
    void SetRetries(int retries) { nRetriesLeft = retries; }
    void SetBlinkTimeForTest(int ms) { nBlinkTime = ms; }

    int GetPresetCount() override { return 3; }
    int GetSpeakerCount() override { return 2; }
    int GetInputCount() override { return 2; }

    int ChangeDeviceState(int request, int argument) override;
    void SetMute(bool on) override { muted = on; }
    int ObjectCallback(int preset) override { return Record("ObjectCallback", preset); }
    int ShowPresetName(int preset) override { return Record("ShowPresetName", preset); }
    int LoadPreset(int preset) override { return Record("LoadPreset", preset); }
    int StorePreset(int preset) override { return Record("StorePreset", preset); }
    int PopulateLiveData() override;
    int SendWriteFloat(int devid, device::ObjectO* object, int flags) override;
    int SendWrite(int devid, device::ObjectO* object, int flags) override;
    using device::CDeviceHandler::SendWrite;
    int DeviceObjectCallback(int devid, device::ObjectO* object, int flags) override;
    int RequestChannelData(int section, int channel) override;
    // With failWrites set, every single-value write fails as a lost link's would.
    int SendWriteI32(int id, int sid, int value) override;
    void OnReadI32(int id, int sid, const std::vector<int>& values) override;
    void OnReadFloat(int id, int sid, const std::vector<float>& values) override;
    void OnReadBytes(int id, int sid, const std::vector<char>& chars) override;
    void OnError(int id, int sid, int code) override;
    void OnAck(int id, int sid) override;

    // Calls of the model operations, as "Name:argument".
    std::vector<std::string> Calls() const;
    int LoadsDone() const { return loadsDone.load(); }
    int StateCalls(int request) const;
    // State requests that ran on another thread than the GUI thread.
    int StateCallsOffGui() const { return statesOffGui.load(); }

    bool muted = false;
    std::atomic<bool> failWrites{false};

private:
    int Record(const std::string& name, int argument);

    mutable std::mutex callsLock;
    std::vector<std::string> calls;
    std::vector<int> states;
    std::atomic<int> loadsDone{0};
    std::atomic<int> statesOffGui{0};
};

} // namespace fakes
