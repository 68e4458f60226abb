#pragma once

#include "IOCP/AspFrame.h"
#include "sim/SimDevice.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class ObjectSource;

// Runs any number of simulated devices, each listening on its own loopback address and port, on
// one thread. Devices may be added before or after Start.
// Threading: all members may be called from any thread; devices live until the simulator dies.
class Simulator {
public:
    explicit Simulator(const ObjectSource& source);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // A device of the type on address:port (port 0: a free port), or null with a message when
    // it cannot listen there. Only loopback addresses (127.0.0.0/8) are accepted.
    SimDevice* AddDevice(const std::string& address, int port, int type, std::string& error);
    // count devices on consecutive addresses from `address`, all on `port`.
    bool AddDevices(const std::string& address, int port, int type, int count, std::string& error);

    void Start();
    void Stop();

    int DeviceCount() const;
    SimDevice& Device(int index);

private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
        bool closeAfter = false;
    };
    struct Client {
        int fd = -1;
        SimDevice* device = nullptr;
        std::vector<std::uint8_t> input;
        iocp::AspFrameScanner scanner;
        std::deque<Outgoing> output;
        std::size_t sent = 0;
        int frames = 0;
        bool closed = false;
    };

    void Run(std::stop_token stop);
    int PollOnce(int timeoutMs);
    void AcceptClients(SimDevice& device);
    void ReadClient(Client& client);
    void HandleFrame(Client& client, const std::uint8_t* frame);
    void Queue(Client& client, std::vector<std::uint8_t> bytes, bool closeAfter);
    void WriteClient(Client& client);
    int NextTimeoutMs() const;
    void Wake();

    const ObjectSource& source_;
    mutable std::mutex devicesLock_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    std::vector<std::unique_ptr<Client>> clients_; // simulator thread only
    int wake_ = -1;
    std::jthread thread_;
};

} // namespace sim
