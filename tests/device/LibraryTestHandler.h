#pragma once

// A model handler for the file, library and group tests: a 2-output speaker processor with a
// configurable number of presets and 2 speakers, whose device stores an entry when (5, 12) or
// (5, 13) is written and loads a preset when (1, 101) is written after (5, 10). Answers are
// stored as device data; the store commands' answers set the handler's last error.
// LibraryTypeList() is the parameter list of its type; the simulator serves the same.

#include "device/CDeviceHandler.h"
#include "model/ObjectList.h"
#include "sim/LibraryStores.h"

#include <atomic>
#include <string>

namespace libfakes {

inline constexpr int kLibraryType = 120;
inline constexpr const char* kLibraryDevName = "SV-LS2";

model::ObjectList LibraryTypeList(int presets);
// The keys of the preset, channel-0 speaker and setting objects, for the simulated device.
sim::LibraryStores::Keys LibraryKeys(const model::ObjectList& list);

class LibraryTestHandler final : public device::CDeviceHandler {
public:
    LibraryTestHandler(const device::DeviceInfo& info, model::CDispatchBase* hub, const device::HandlerServices& app,
                       int presets);
    ~LibraryTestHandler() override;

    int Connect(const std::string& host, int port) { return com.Connect(0, host, port); }
    int LoadsDone() const { return loadsDone.load(); }

    int GetPresetCount() override { return presets; }
    int GetSpeakerCount() override { return 2; }
    int GetInputCount() override { return 2; }
    int GetOutputCount() override { return 2; }
    bool HasSpeakers() override { return true; }
    void SetDeviceTypeNameForTest(const std::string& name) { deviceInfo.DevName = name; }

    int ChangeDeviceState(int request, int argument) override;
    int CControl(int command) override;
    int SetUpdateMute(bool on) override;
    void SetMute(bool) override {}
    int ObjectCallback(int) override { return 0; }
    int ShowPresetName(int) override { return 0; }
    int LoadPreset(int) override { return 0; }
    int StorePreset(int) override { return 0; }
    int PopulateLiveData() override;
    int SendWriteFloat(int devid, device::ObjectO* object, int flags) override;
    int SendWrite(int devid, device::ObjectO* object, int flags) override;
    using device::CDeviceHandler::SendWrite;
    int DeviceObjectCallback(int devid, device::ObjectO* object, int flags) override;
    int RequestChannelData(int, int) override { return 0; }
    void OnReadI32(int id, int sid, const std::vector<int>& values) override;
    void OnReadFloat(int id, int sid, const std::vector<float>& values) override;
    void OnReadBytes(int id, int sid, const std::vector<char>& chars) override;
    void OnError(int id, int sid, int code) override;
    void OnAck(int id, int sid) override;

    std::atomic<int> loadPresetRequests{0};
    std::atomic<int> reloads{0};
    // State requests, control commands and update mutes made off the GUI thread.
    std::atomic<int> offGuiCalls{0};

private:
    const int presets;
    std::atomic<int> loadsDone{0};
};

} // namespace libfakes
