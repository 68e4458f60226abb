// Memory of the program idle without devices: the built program started with a fresh home folder,
// kept on loopback, until its resident size stops growing after the start-up load (goal: under
// 60 MB), against an empty Qt main window of the same toolkit started the same way. Run on an X
// server (xvfb-run) from a build that has made the program and its folder (targets sonvard,
// program_data).

#include "RatioReporter.h"

#include <QApplication>
#include <QMainWindow>
#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kEmptyWindowFlag = "--empty-window";
const std::string kProgram = SONVARD_BINARY_DIR "/sonvard";

// Resident set of a process in MB (10^6 bytes; the kernel counts it in KiB); 0 when it is gone.
double ResidentMegabytes(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtod(line.c_str() + 6, nullptr) * 1024.0 / 1e6;
    return 0;
}

// Starts argv with HOME in a fresh folder; the child's pid, or -1.
pid_t Start(const std::vector<std::string>& arguments, const std::string& home)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    setenv("HOME", home.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

// The resident size once it has not grown for two seconds (at most 30 s), then ends the process.
double SettledMegabytes(pid_t pid)
{
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::seconds(30);
    double settled = 0;
    auto since = Clock::now();
    while (Clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        const double now = ResidentMegabytes(pid);
        if (now <= 0)
            break;
        if (now > settled + 0.5) {
            settled = now;
            since = Clock::now();
        } else if (Clock::now() - since > std::chrono::seconds(2)) {
            settled = now;
            break;
        }
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return settled;
}

void MeasureIdle(benchmark::State& state, const std::vector<std::string>& arguments)
{
    const std::filesystem::path home = std::filesystem::temp_directory_path() / "sonvard_idle_memory";
    double megabytes = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(home);
        std::filesystem::create_directories(home);
        const pid_t pid = Start(arguments, home.string());
        megabytes = pid > 0 ? SettledMegabytes(pid) : 0;
    }
    std::filesystem::remove_all(home);
    if (megabytes <= 0)
        state.SkipWithError("the process did not run");
    state.counters["resident_mb"] = megabytes;
}

std::string gSelf;

void BM_ProgramIdle(benchmark::State& state) { MeasureIdle(state, {kProgram, "--loopback-only"}); }
BENCHMARK(BM_ProgramIdle)->Iterations(1)->Unit(benchmark::kSecond);

void BM_EmptyQtWindow(benchmark::State& state) { MeasureIdle(state, {gSelf, kEmptyWindowFlag}); }
BENCHMARK(BM_EmptyQtWindow)->Iterations(1)->Unit(benchmark::kSecond);

int EmptyWindow(int argc, char** argv)
{
    QApplication application(argc, argv);
    QMainWindow window;
    window.resize(1200, 800);
    window.show();
    return application.exec();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], kEmptyWindowFlag) == 0)
        return EmptyWindow(argc, argv);
    gSelf = std::filesystem::canonical("/proc/self/exe").string();
    return benchsupport::RunAndPrint(argc, argv, [](const benchsupport::RatioReporter& reporter) {
        benchsupport::PrintFigure("idle program without devices, resident",
                                  reporter.Counter("BM_ProgramIdle", "resident_mb"), "MB", "under 60 MB",
                                  "an empty Qt main window", reporter.Counter("BM_EmptyQtWindow", "resident_mb"));
    });
}
