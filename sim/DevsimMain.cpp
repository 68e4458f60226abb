// devsim: runs simulated devices on loopback addresses until it is stopped (Ctrl+C).
#include "IOCP/IOCPConstants.h"
#include "sim/BuiltinObjects.h"
#include "sim/ObjectFile.h"
#include "sim/Simulator.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <chrono>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void OnSignal(int)
{
    stopRequested = 1;
}

struct Options {
    std::string address = "127.0.0.2";
    int port = iocp::kDefaultPort;
    int type = 110;
    int count = 1;
    std::string objects;
    bool silent = false;
    int lateMs = 0;
    bool errors = false;
    int garbage = sim::GarbageNone;
    int dropAfter = 0;
    bool dropMidFrame = false;
};

const char* const kUsage =
    "Usage: devsim [options]\n"
    "Runs simulated devices, each on its own loopback address, until stopped (Ctrl+C).\n"
    "\n"
    "Options:\n"
    "  --address A       first device address (default 127.0.0.2; loopback only)\n"
    "  --port P          TCP port of every device (default 2101; 0 picks free ports)\n"
    "  --type T          device type (default 110)\n"
    "  --count N         number of devices, on consecutive addresses (default 1)\n"
    "  --objects FILE    objects of the devices from FILE instead of the built-in list;\n"
    "                    lines: '<id> <sid> int|float <values...>' or '<id> <sid> text <chars>'\n"
    "  --help            this text\n"
    "\n"
    "Fault switches (apply to every device):\n"
    "  --silent          take requests, answer nothing\n"
    "  --late MS         answer MS milliseconds late (answers stay in order)\n"
    "  --errors          answer every request with an error\n"
    "  --garbage         send bad bytes before every answer frame\n"
    "  --garbage-only    send bad bytes instead of every answer frame\n"
    "  --drop-after N    drop the link after N received frames\n"
    "  --drop-mid-frame  when dropping, send half an answer frame first\n";

bool ParseInt(const char* text, int& value)
{
    const std::string_view word(text);
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    return ec == std::errc() && end == word.data() + word.size();
}

// 0 run, 1 help shown, -1 bad arguments.
int ParseOptions(int argc, char** argv, Options& options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 1;
        } else if (arg == "--silent") {
            options.silent = true;
        } else if (arg == "--errors") {
            options.errors = true;
        } else if (arg == "--garbage") {
            options.garbage = sim::GarbagePrefix;
        } else if (arg == "--garbage-only") {
            options.garbage = sim::GarbageReplace;
        } else if (arg == "--drop-mid-frame") {
            options.dropMidFrame = true;
        } else if (arg == "--address" && hasValue) {
            options.address = argv[++i];
        } else if (arg == "--objects" && hasValue) {
            options.objects = argv[++i];
        } else if (hasValue && (arg == "--port" || arg == "--type" || arg == "--count"
                                || arg == "--late" || arg == "--drop-after")) {
            int value = 0;
            if (!ParseInt(argv[++i], value) || value < 0) {
                std::fprintf(stderr, "devsim: bad value for %s\n", argv[i - 1]);
                return -1;
            }
            if (arg == "--port")
                options.port = value;
            else if (arg == "--type")
                options.type = value;
            else if (arg == "--count")
                options.count = value;
            else if (arg == "--late")
                options.lateMs = value;
            else
                options.dropAfter = value;
        } else {
            std::fprintf(stderr, "devsim: unknown or incomplete option %s\n%s", argv[i], kUsage);
            return -1;
        }
    }
    return 0;
}

void ApplyFaults(sim::SimDevice& device, const Options& options)
{
    sim::DeviceFaults& faults = device.Faults();
    faults.silent = options.silent;
    faults.answerDelayMs = options.lateMs;
    faults.errorAnswers = options.errors;
    faults.garbage = options.garbage;
    faults.dropAfterFrames = options.dropAfter;
    faults.dropMidFrame = options.dropMidFrame;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    const int parsed = ParseOptions(argc, argv, options);
    if (parsed != 0)
        return parsed > 0 ? 0 : 2;

    std::unique_ptr<sim::ObjectSource> source;
    if (options.objects.empty()) {
        source = std::make_unique<sim::BuiltinObjects>();
    } else {
        auto file = std::make_unique<sim::ObjectFile>();
        std::string error;
        if (!file->Load(options.objects, error)) {
            std::fprintf(stderr, "devsim: %s\n", error.c_str());
            return 1;
        }
        source = std::move(file);
    }

    sim::Simulator simulator(*source);
    std::string error;
    if (!simulator.AddDevices(options.address, options.port, options.type, options.count, error)) {
        std::fprintf(stderr, "devsim: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < simulator.DeviceCount(); ++i) {
        ApplyFaults(simulator.Device(i), options);
        std::printf("device %d: type %d on %s:%d\n", i, options.type,
                    simulator.Device(i).Address().c_str(), simulator.Device(i).Port());
    }
    std::fflush(stdout);

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    simulator.Start();
    while (!stopRequested)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    simulator.Stop();
    return 0;
}
