/*
 * Gives probe tests their far ends and their control over time. One thread per silent peer polls
 * the listener and its clients, publishing counts through atomics; the held sleeper parks callers
 * on a condition variable until released; the bench keeps a simulator running for its whole life
 * and adds devices to it.
 */
#include "LoopbackPeers.h"

#include "netscan/NetscanConstants.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

SilentPeer::SilentPeer(const std::string& address, int port)
{
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    ::inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    listening_ = ::bind(listener_, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0
                 && ::listen(listener_, 16) == 0;
    if (listening_)
        thread_ = std::jthread([this](std::stop_token stop) { Run(stop); });
}

SilentPeer::~SilentPeer()
{
    // The thread must end before the listener closes, because Run still polls that descriptor; the
    // jthread's own join would come only after this body.
    if (thread_.joinable()) {
        thread_.request_stop();
        thread_.join();
    }
    ::close(listener_);
}

void SilentPeer::Run(std::stop_token stop)
{
    std::vector<pollfd> fds{{listener_, POLLIN, 0}};
    while (!stop.stop_requested()) {
        // The 20 ms timeout bounds how long a stop request goes unnoticed.
        if (::poll(fds.data(), fds.size(), 20) <= 0)
            continue;
        // Walking backwards lets an erase leave the unvisited indexes intact, and stopping above 0
        // spares the listener.
        for (std::size_t i = fds.size(); i-- > 1;) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            char buffer[512];
            // Zero means the client closed and a negative result an error; anything received is
            // dropped unanswered.
            if (::read(fds[i].fd, buffer, sizeof buffer) <= 0) {
                ::close(fds[i].fd);
                fds.erase(fds.begin() + static_cast<std::ptrdiff_t>(i));
                --open_;
            }
        }
        if (fds[0].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                fds.push_back({client, POLLIN, 0});
                ++open_; // counted open before accepted: a test that saw the accept sees it open
                ++accepted_;
            }
        }
    }
    for (std::size_t i = 1; i < fds.size(); ++i)
        ::close(fds[i].fd);
}

void HeldSleeper::SleepMs(int ms)
{
    // Counted before the wait, so a test can see sleeps that are still held.
    ++begun_;
    {
        std::unique_lock lock(lock_);
        released_.wait(lock, [this] { return free_; });
    }
    // The lock is already dropped here, so released sleepers sleep side by side.
    real_.SleepMs(ms);
}

void HeldSleeper::Release()
{
    {
        std::lock_guard guard(lock_);
        // The flag is never cleared, so later sleeps pass straight through.
        free_ = true;
    }
    released_.notify_all();
}

LoopbackBench::LoopbackBench() { simulator_.Start(); }

LoopbackBench::~LoopbackBench() { simulator_.Stop(); }

sim::SimDevice* LoopbackBench::AddDevice(const std::string& address, const sim::ProbeIdentity* identity)
{
    // A null identity leaves the device without objects; a failed add records a test failure and
    // returns null.
    sim::SimDevice* device = AddDeviceWithObjects(address, {});
    if (device && identity)
        sim::PutProbeIdentity(device->Store(), *identity);
    return device;
}

sim::SimDevice* LoopbackBench::AddDeviceWithObjects(const std::string& address, std::vector<sim::SimObject> objects)
{
    std::string error;
    sim::SimDevice* device = simulator_.AddDevice(address, netscan::kDevicePort, 110, error);
    EXPECT_NE(device, nullptr) << error;
    if (device)
        for (const sim::SimObject& object : objects)
            device->Store().Put(object);
    return device;
}
