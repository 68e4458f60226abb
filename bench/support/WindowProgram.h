#pragma once

// The running main window of the window benchmarks: offscreen, over a copy of the built program
// folder and a user folder of its own, with its discovery on loopback; and the network road by
// which simulated devices (of a ForkedSimulator) join it, as a scan adds what it found.
// GUI thread only.

#include "app/AppOptions.h"
#include "app/PasswordDlg2C.h"
#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "shell/ManufacturerIdentity.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace device {
class CDeviceHandler;
}
namespace shell {
class DeviceSystem;
}

namespace benchsupport {

class ForkedSimulator;

class WindowProgram {
public:
    // Opens the window and waits until its loading finished.
    WindowProgram();
    ~WindowProgram();
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    bool Ready() const { return ready_; }
    app::Sonvard3& Window() { return *window_; }
    shell::DeviceSystem& Devices();

    // A found device: its IPv4 loopback address and product name.
    struct Found {
        std::vector<int> address;
        std::string product;
    };
    // The simulator's devices 0 .. count-1 by the network road: a probe's open link per device
    // taken over by its handler; true once all are online and loaded.
    bool AddOnline(const ForkedSimulator& simulator, int count, const std::function<Found(int index)>& found);
    std::vector<device::CDeviceHandler*> Handlers();
    // count planned devices by the menu road, one product of each family in turn; false when one
    // was refused.
    bool AddPlanned(int count);

private:
    bool WaitLoaded();

    QTemporaryDir programDir_;
    QTemporaryDir userDir_;
    shell::ManufacturerIdentity identity_;
    app::AppOptions options_;
    app::Prompter prompter_{true};
    app::PasswordDlg2C login_{{}, "", prompter_};
    std::unique_ptr<app::Sonvard3> window_;
    bool ready_ = false;
};

// The program's own event loop for ms (QTest::qWait polls and sleeps, which the program never
// does).
void RunEventLoop(int ms);

// Starts the simulated devices in the child, before any thread of the program exists; false,
// with a message, when that fails. Then prepares the application's environment (offscreen).
bool StartWindowSimulator(ForkedSimulator& simulator, int devices, const std::function<void(int, int)>& body);
// The log off and the GUI kinds registered, once the application exists.
void PrepareWindowApplication();

// The main of a window benchmark: the simulated devices, the application, the program (which
// `program` points to while the benchmarks run, `opened` runs first with it), the benchmarks.
template <typename Program>
int RunWindowBenchmarks(int argc, char** argv, ForkedSimulator& simulator, int devices,
                        const std::function<void(int, int)>& body, Program*& program,
                        const std::function<void()>& opened = {})
{
    if (!StartWindowSimulator(simulator, devices, body))
        return 1;
    QApplication application(argc, argv);
    PrepareWindowApplication();
    {
        Program running;
        program = &running;
        if (opened)
            opened();
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        program = nullptr;
    }
    return 0;
}

} // namespace benchsupport
