/*
 * Reads the kernel's files for each thread under /proc/self/task and adds its run time to one of
 * four sums. The caller is known by its thread id, the link and timer threads by their names. The
 * sums run from each thread's start, so the cost of a stretch of work is the difference of two
 * readings.
 */
#include "ThreadCpu.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>

namespace benchsupport {

namespace {

// Nanoseconds a thread has run, from the first field of its scheduler statistics.
double RunSeconds(const std::filesystem::path& task)
{
    // A thread that ended meanwhile has no file to read and counts as 0; 2500000000 in the file
    // gives 2.5 s.
    std::ifstream stats(task / "schedstat");
    double nanoseconds = 0;
    stats >> nanoseconds;
    return nanoseconds / 1e9;
}

std::string NameOf(const std::filesystem::path& task)
{
    std::ifstream comm(task / "comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

} // namespace

ThreadCpuSeconds ThreadCpuNow()
{
    const std::string self = std::to_string(syscall(SYS_gettid));
    ThreadCpuSeconds cpu;
    std::error_code error;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        const double seconds = RunSeconds(task.path());
        const std::string name = NameOf(task.path());
        // Tested before the names, so the caller's time goes to caller whatever its thread is
        // called.
        if (task.path().filename() == self)
            cpu.caller += seconds;
        else if (name.starts_with("sv-iocp-"))
            cpu.link += seconds;
        else if (name == "sv-frame-timer")
            cpu.timer += seconds;
        else
            cpu.others += seconds;
    }
    return cpu;
}

ThreadCpuSeconds operator-(const ThreadCpuSeconds& after, const ThreadCpuSeconds& before)
{
    return {after.caller - before.caller, after.link - before.link, after.timer - before.timer,
            after.others - before.others};
}

} // namespace benchsupport
