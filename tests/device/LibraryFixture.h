#pragma once

// The file services of the main window as the file and library tests see them, and handlers of
// the library test device against simulated devices on 127.0.19.x with preset and speaker stores.

#include "DeviceFakes.h"
#include "LibraryTestHandler.h"
#include "SimDeviceFixture.h"
#include "device/DeviceFileServices.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"
#include "sim/ControlObjects.h"
#include "sim/LibraryStores.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace libfakes {

class FakeFiles final : public device::DeviceFileServices {
public:
    std::string ChooseOpenFile(const device::FileSelector& selector) override;
    std::string ChooseSaveFile(const device::FileSelector& selector) override;
    void Exclamation(const std::string& text) override { exclamations.push_back(text); }
    void ErrorPrompt(const std::string& text) override { prompts.push_back(text); }
    std::string Translate(const std::string& text) const override { return text; }
    void StartProgress(int total, const std::string&) override { progressTotal = total; }
    void SetProgress(int position, int, const std::string& text) override
    {
        progressPosition = position;
        progressTexts.push_back(text);
        if (cancelAtPosition >= 0 && position >= cancelAtPosition)
            canceled = true;
    }
    bool IsProgressCanceled() const override { return canceled.load(); }
    void EndProgress() override { ++progressEnds; }
    std::string GetGuiFilesKey() const override { return "Qv8#LmtSonvard"; }
    std::string GetProgramFolder() const override { return folder; }
    device::CDeviceHandler* FindDeviceHandler(int devid) override
    {
        auto found = handlers.find(devid);
        return found == handlers.end() ? nullptr : found->second;
    }
    std::shared_ptr<const model::DeviceObjectMap> FindDefaultPresetLibrary(const std::string& devName) const override;
    std::shared_ptr<const model::DeviceObjectMap> FindDefaultSpeakerLibrary(const std::string& devName) const override;

    std::string folder;
    std::string nextPath;  // what the next file selector returns
    std::vector<device::FileSelector> selectors;
    std::vector<std::string> exclamations;
    std::vector<std::string> prompts;
    std::vector<std::string> progressTexts;
    int progressTotal = 0;
    int progressPosition = 0;
    int progressEnds = 0;
    int cancelAtPosition = -1;  // the user cancels once the progress reaches it
    std::atomic<bool> canceled{false};
    std::map<int, device::CDeviceHandler*> handlers;
    std::map<std::string, model::DeviceObjectMap> presetLibraries;
    std::map<std::string, model::DeviceObjectMap> speakerLibraries;
};

// A temporary folder that goes with the fixture.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::string& Path() const { return path; }

private:
    std::string path;
};

std::string ReadAll(const std::string& path);
void WriteAll(const std::string& path, const std::string& bytes);
bool Exists(const std::string& path);

// One simulated library device with its stores.
struct SimLibraryDevice {
    sim::SimDevice* device = nullptr;
    std::unique_ptr<sim::ControlObjects> control;
    std::unique_ptr<sim::LibraryStores> stores;
};

class LibraryFixture : public ::testing::Test {
protected:
    explicit LibraryFixture(int presets = 3);
    ~LibraryFixture() override;

    // A handler with its device list in the hub, not connected.
    std::unique_ptr<LibraryTestHandler> MakeHandler();
    // A simulated device; it lives as long as the simulator runs.
    SimLibraryDevice& NewDevice();
    // The device on 127.0.19.<n> with its stores, and a handler that has loaded it.
    std::unique_ptr<LibraryTestHandler> Connected(SimLibraryDevice& device);
    int Value(LibraryTestHandler& handler, int id, int sid);
    std::string Path(const std::string& name) const { return temp.Path() + "/" + name; }

    const int presets;
    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    FakeFiles files;
    TempFolder temp;
    fakes::ListObjectSource source;
    sim::Simulator simulator;
    std::vector<std::unique_ptr<SimLibraryDevice>> devices;
    int nextAddress = 1;
};

} // namespace libfakes
