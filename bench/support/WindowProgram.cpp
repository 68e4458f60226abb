/*
 * Opens the main window over temporary folders and fills it with devices, either planned ones
 * through the menu road or simulated ones over loopback links. Most steps finish asynchronously,
 * so the code waits by running the event loop with a time limit and reports a timeout as false. An
 * online device passes through three stages: a probe connects, the window takes the device with
 * that link, and its handler goes online and works off its load. The free functions prepare the
 * process around this: the simulator is started before the application object exists, the log and
 * GUI kinds are set after it.
 */
#include "WindowProgram.h"

#include "ForkedSimulator.h"
#include "base/Log.h"
#include "comm/ComClass.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/NewBar_Group.h"
#include "guiobj/GuiKinds.h"
#include "shell/DeviceSystem.h"

#include <QEventLoop>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <utility>

namespace benchsupport {

namespace {

// The families a planned system takes in turn: one product of each.
const std::pair<int, const char*> kPlannedFamilies[] = {
    {104, "NV-P24S"},  {102, "NV-Z6S"}, {106, "NV-J12"},  {107, "NV-K3-4S"}, {110, "NV-P12"},  {114, "NV-P24L"},
    {115, "WUX2448"}, {116, "RWB200"}, {120, "NV-P44"}, {124, "NV-K8S"},   {125, "VORQ8.4"}};

} // namespace

WindowProgram::WindowProgram()
{
    std::filesystem::copy(SONVARD_BINARY_DIR "/data", (programDir_.path() + "/data").toStdString(),
                          std::filesystem::copy_options::recursive);
    identity_.ManufacturerId = 2;
    identity_.ManufacturerName = "Nordvik Audio Systems";
    // Derived from the name, so the name has to be set first.
    identity_.FileKey = identity_.keys.GuiFilesKey(identity_.ManufacturerName);
    options_.loopbackOnly = true;
    options_.autoCloseMs = 0;
    app::ProgramPaths paths{(programDir_.path() + "/data").toStdString(), userDir_.path().toStdString(), "sonvard"};
    window_ = std::make_unique<app::Sonvard3>(app::Sonvard3::Environment{paths, identity_, login_, options_, prompter_});
    window_->Init();
    QSignalSpy loaded(window_.get(), &app::Sonvard3::LoadingFinished);
    window_->resize(1200, 800);
    window_->show();
    // Runs the event loop until loading finishes; after 30 s without the signal ready_ is false
    // and the window stays open.
    ready_ = loaded.wait(30000);
}

WindowProgram::~WindowProgram()
{
    window_->ClearSystem();
    window_->EarlyClose();
}

shell::DeviceSystem& WindowProgram::Devices() { return window_->Devices(); }

bool WindowProgram::AddPlanned(int count)
{
    for (int i = 0; i < count; ++i) {
        // The index wraps over the eleven families: device 11 is an NV-P24S again, and 250 devices
        // give 23 of each of the first eight families and 22 of each of the last three.
        const auto& [type, name] = kPlannedFamilies[size_t(i) % std::size(kPlannedFamilies)];
        device::NewBar_Group entry;
        entry.Type = type;
        entry.DevName = name;
        Devices().AddDeviceByMenu(entry);
        // The call reports through the entry: devid -1 means refused. Devices added before that
        // one stay in the system.
        if (entry.devid == -1)
            return false;
    }
    return true;
}

// Connects all probes first and adds devices only when every link is up, so a failed connection
// leaves the system as it was.
bool WindowProgram::AddOnline(const ForkedSimulator& simulator, int count, const std::function<Found(int)>& found)
{
    std::vector<std::unique_ptr<comm::ComClass>> probes;
    for (int i = 0; i < count; ++i) {
        const Found device = found(i);
        const std::string address = std::to_string(device.address[0]) + "." + std::to_string(device.address[1]) + "."
                                    + std::to_string(device.address[2]) + "." + std::to_string(device.address[3]);
        probes.push_back(
            std::make_unique<comm::ComClass>(window_->GetHandlerHost().GetIOCPPool(), window_->GetGuiExecutor()));
        // A result of 0 only means the attempt has begun; whether the link is up is asked of
        // GetState below.
        if (probes.back()->Connect(0, address, simulator.Port(i)) != 0)
            return false;
    }
    const auto connected = [&] {
        for (const auto& probe : probes)
            if (probe->GetState() != comm::ComConnected)
                return false;
        return true;
    };
    if (!QTest::qWaitFor(connected, 30000))
        return false;
    // Taken before adding, so the check at the end counts only the new devices, also when the
    // system already holds some.
    const int before = Devices().GetCount();
    // As a scan adds what it found: the window locked while the devices come in.
    window_->SetMouseLock(true);
    for (int i = 0; i < count; ++i) {
        const Found device = found(i);
        device::DeviceInfo info;
        info.Con.Ethernet(device.address);
        info.DevName = device.product;
        info.Kennung = 1;
        Devices().AddPhysicalDevice(info, probes[size_t(i)].get());
    }
    window_->SetMouseLock(false);
    // A refused device makes the count fall short, and the wait for loading is then skipped. The
    // probes live until this returns, so they outlast the whole wait.
    return Devices().GetCount() == before + count && WaitLoaded();
}

std::vector<device::CDeviceHandler*> WindowProgram::Handlers()
{
    std::vector<device::CDeviceHandler*> handlers;
    for (int devid : Devices().GetDeviceIds())
        handlers.push_back(Devices().FindDeviceHandler(devid));
    return handlers;
}

// Waits for every device in the system, not just those added last, in two steps: first all online,
// then all markers answered.
bool WindowProgram::WaitLoaded()
{
    const auto handlers = Handlers();
    const auto online = [&] {
        for (device::CDeviceHandler* handler : handlers)
            if ((handler->GetStatus() & device::StatusOnline) == 0)
                return false;
        return true;
    };
    if (!QTest::qWaitFor(online, 60000))
        return false;
    // The device answers in order: the marker answered after the load means it is loaded.
    auto loaded = std::make_shared<std::atomic<int>>(0);
    for (device::CDeviceHandler* handler : handlers)
        handler->WaitOnJobs(30000, [loaded](int result) { *loaded += result == 1; });
    // Only a result of 1 is counted, so a single job that ends otherwise keeps the sum below the
    // number of handlers and the wait runs out as false.
    return QTest::qWaitFor([&] { return loaded->load() == int(handlers.size()); }, 60000);
}

bool StartWindowSimulator(ForkedSimulator& simulator, int devices, const std::function<void(int, int)>& body)
{
    // Writing to the pipe of a child that has ended then returns an error; by default the signal
    // would end this process.
    std::signal(SIGPIPE, SIG_IGN);
    if (!simulator.Start(devices, body)) {
        std::fprintf(stderr, "cannot start the simulated devices\n");
        simulator.Stop();
        return false;
    }
    // Qt picks its platform when the application object is built, so this has to be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

void PrepareWindowApplication()
{
    base::SetLogLevel(base::LogNone);
    guiobj::RegisterGuiKinds();
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    // A precise timer keeps to the millisecond, where Qt's default coarse one may be off by 5
    // percent.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace benchsupport
