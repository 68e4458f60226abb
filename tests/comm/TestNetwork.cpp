#include "TestNetwork.h"

#include "platform/Ipv4Address.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/capability.h>
#include <sched.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

constexpr const char* kPrefix = "svdisc-";

// Starts a program with its output discarded and its input from `input` (none when negative).
pid_t spawnProgram(const std::vector<std::string>& arguments, int input)
{
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

int waitForExit(pid_t child)
{
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

bool runCommand(const std::vector<std::string>& arguments)
{
    const pid_t child = spawnProgram(arguments, -1);
    if (child < 0)
        return false;
    const int status = waitForExit(child);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Namespaces left behind by test processes that died before cleaning up.
void removeStaleNamespaces()
{
    DIR* dir = opendir("/run/netns");
    if (!dir)
        return;
    std::vector<std::string> stale;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.rfind(kPrefix, 0) != 0)
            continue;
        const pid_t owner = static_cast<pid_t>(std::atoi(name.c_str() + std::string(kPrefix).size()));
        if (owner > 0 && kill(owner, 0) != 0 && errno == ESRCH)
            stale.push_back(name);
    }
    closedir(dir);
    for (const std::string& name : stale)
        runCommand({"ip", "netns", "del", name});
}

bool enterNamespace(const std::string& ns)
{
    const int fd = open(("/run/netns/" + ns).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = setns(fd, CLONE_NEWNET) == 0;
    close(fd);
    return ok;
}

bool hasSysAdmin()
{
    constexpr int kCapSysAdmin = 21;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("CapEff:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> kCapSysAdmin) & 1;
    }
    return false;
}


} // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& arguments)
{
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return;
    pid_ = spawnProgram(arguments, fds[0]);
    close(fds[0]);
    input_ = fds[1];
}

ChildProcess::~ChildProcess()
{
    if (input_ >= 0)
        close(input_);
    if (pid_ > 0)
        waitForExit(pid_);
}

TestNetwork::~TestNetwork()
{
    Leave();
    removeAll();
}

std::string TestNetwork::Unavailable()
{
    if (geteuid() != 0 || !hasSysAdmin())
        return "network namespace tests need root with CAP_SYS_ADMIN to create namespaces";
    if (!runCommand({"ip", "-V"}))
        return "the ip command (iproute2) is not installed";
    return {};
}

std::string TestNetwork::name(const std::string& suffix) const
{
    return kPrefix + std::to_string(getpid()) + "-" + suffix;
}

bool TestNetwork::ip(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"ip"};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return runCommand(command);
}

std::string TestNetwork::withPrefix(uint32_t address) const
{
    return platform::FormatIpv4(address) + "/" + std::to_string(prefixLength_);
}

bool TestNetwork::Create(int subnets, int prefixLength)
{
    prefixLength_ = prefixLength;
    removeStaleNamespaces();
    const std::string pc = name("pc");
    if (!ip({"netns", "add", pc}) && !ip({"netns", "add", pc}))
        return false;
    namespaces_.push_back(pc);
    if (!ip({"-n", pc, "link", "set", "lo", "up"}))
        return false;
    for (int subnet = 0; subnet < subnets; ++subnet) {
        const std::string bridge = "br" + std::to_string(subnet);
        if (!ip({"-n", pc, "link", "add", bridge, "type", "bridge"})
            || !ip({"-n", pc, "addr", "add", withPrefix(SubnetAddress(subnet, 1)), "dev", bridge})
            || !ip({"-n", pc, "link", "set", bridge, "up"}))
            return false;
    }
    return true;
}

std::string TestNetwork::AddDevice(int subnet, uint32_t address, const std::string& macColons)
{
    const std::string ns = name("d" + std::to_string(deviceCount_));
    const std::string port = "v" + std::to_string(deviceCount_++);
    const std::string pc = name("pc");
    if (!ip({"netns", "add", ns}))
        return {};
    namespaces_.push_back(ns);
    const bool ok = ip({"-n", ns, "link", "set", "lo", "up"})
        && ip({"-n", pc, "link", "add", port, "type", "veth", "peer", "name", "eth0", "netns", ns})
        && ip({"-n", pc, "link", "set", port, "master", "br" + std::to_string(subnet), "up"})
        && ip({"-n", ns, "link", "set", "eth0", "address", macColons, "up"})
        && ip({"-n", ns, "addr", "add", withPrefix(address), "dev", "eth0"});
    return ok ? ns : std::string();
}

bool TestNetwork::AddAddress(const std::string& ns, uint32_t address)
{
    return ip({"-n", ns, "addr", "add", withPrefix(address), "dev", "eth0"});
}

bool TestNetwork::MoveAddress(const std::string& ns, uint32_t from, uint32_t to)
{
    // Deleting a primary address first: it would take the new secondary one with it.
    return ip({"-n", ns, "addr", "del", withPrefix(from), "dev", "eth0"}) && AddAddress(ns, to);
}

bool TestNetwork::PcIp(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{"-n", name("pc")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return ip(command);
}

bool TestNetwork::DropRawSocketCapability()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        return false;
    data[0].effective &= ~(1u << CAP_NET_RAW);
    data[0].permitted &= ~(1u << CAP_NET_RAW);
    return syscall(SYS_capset, &header, data) == 0;
}

bool TestNetwork::EnterPc()
{
    if (originalNs_ < 0)
        originalNs_ = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    return originalNs_ >= 0 && enterNamespace(name("pc"));
}

void TestNetwork::Leave()
{
    if (originalNs_ < 0)
        return;
    setns(originalNs_, CLONE_NEWNET);
    close(originalNs_);
    originalNs_ = -1;
}

bool TestNetwork::RunIn(const std::string& ns, const std::function<void()>& fn)
{
    bool entered = false;
    std::thread worker([&] {
        entered = enterNamespace(ns);
        if (entered)
            fn();
    });
    worker.join();
    return entered;
}

void TestNetwork::removeAll()
{
    for (auto it = namespaces_.rbegin(); it != namespaces_.rend(); ++it)
        runCommand({"ip", "netns", "del", *it});
    namespaces_.clear();
}
