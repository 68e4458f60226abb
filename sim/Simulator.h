#pragma once

#include "IOCP/AspFrame.h"
#include "sim/DaisyChainBus.h"
#include "sim/SimDevice.h"

#include <atomic>
#include <chrono>
#include <future>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace sim {

class DeviceModel;
class ObjectSource;

// Runs any number of simulated devices, each listening on its own loopback address and port, on
// one thread. Devices may be added before or after Start. After UseDeviceModels every device
// added gets the behaviour of its model family (DeviceModel); those of the families with a daisy
// chain are linked, in the order added, on the simulator's one bus.
// Threading: all members may be called from any thread; devices live until the simulator dies.
class Simulator {
public:
    explicit Simulator(const ObjectSource& source);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // A device of the type on address:port (port 0: a free port), or null with a message when
    // it cannot listen there. Only loopback addresses (127.0.0.0/8) are accepted unless
    // AllowNonLoopback was called.
    SimDevice* AddDevice(const std::string& address, int port, int type, std::string& error);
    // count devices on consecutive addresses from `address`, all on `port`.
    bool AddDevices(const std::string& address, int port, int type, int count, std::string& error);

    // Moves a device to another address on the same port: its listener and links close, new
    // links are taken on the new address. False with a message when the address is refused or
    // cannot be listened on; the device then stays where it was. Waits for the simulator's thread
    // when it runs, so never call it from there.
    bool MoveDevice(int index, const std::string& address, std::string& error);

    // Devices added from now on get the behaviour of their model family; typeName, when given,
    // stands for the source's name of their type.
    void UseDeviceModels(std::string typeName = {});
    // The seed of the programmes the devices added from now on play; each device mixes it with
    // its address (ProgrammeSignal::DeviceSeed). 1 unless set.
    void SetProgrammeSeed(std::uint32_t seed) { programmeSeed_ = seed; }
    // The behaviour of device index; null for a device added without it.
    DeviceModel* Model(int index);
    DaisyChainBus& Chain() { return chain_; }

    // Accept any IPv4 address; only for runs inside a network namespace made for tests.
    void AllowNonLoopback() { anyAddress_ = true; }

    void Start();
    void Stop();

    // Makes the simulator's thread look at its devices now, after a fault switch changed.
    void Wake();

    int DeviceCount() const;
    SimDevice& Device(int index);

private:
    struct Outgoing {
        std::chrono::steady_clock::time_point due;
        std::vector<std::uint8_t> bytes;
        bool closeAfter = false;
        std::chrono::steady_clock::time_point queued; // when the request it answers was handled
        int packets = 0;                              // the answer packets it carries
        std::vector<std::uint32_t> readValues;        // objects whose values it brings as answers to reads
    };
    // When answers of a frame may leave: the device's delays on top of the moment it was handled,
    // and no earlier than workMs after the device could turn to the frame.
    struct Timing {
        int extraDelayMs = 0;
        int workMs = 0;
        std::chrono::steady_clock::time_point turnedTo{};
    };
    struct Push {
        std::chrono::steady_clock::time_point due;
        std::uint32_t object = 0; // SimObjectKey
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
        std::optional<std::chrono::steady_clock::time_point> nextEmptyFrame; // the empty-frame fault's
        std::optional<std::chrono::steady_clock::time_point> nextPush;       // the pushed value's
        std::uint16_t pushes = 0; // values pushed on the link, for the object each push names
        std::optional<std::chrono::steady_clock::time_point> pushesBegan; // the pushes on the link began then
        std::optional<std::chrono::steady_clock::time_point> pushesEnded; // their last run ended then
        bool pushCue = false; // a write or load command came that begins the pushes
        std::deque<Push> readPushes; // the values read that the device sends once more, by due time
        std::optional<std::chrono::steady_clock::time_point> lagSince;       // the growing lag's start
        std::chrono::steady_clock::time_point pacedUntil{}; // the answer pace fault's last packet leaves then
        int pace = 0; // the answer pace its waiting answers were given
    };

    struct Move {
        SimDevice* device = nullptr;
        std::string address;
        std::promise<int> done;
    };

    bool Accepts(const std::string& address, std::string& error) const;
    void Run(std::stop_token stop);
    void ApplyMoves();
    int Relocate(SimDevice& device, const std::string& address);
    void DropClosedClients();
    int PollOnce(int timeoutMs);
    void AcceptClients(SimDevice& device);
    void ReadClient(Client& client);
    void HandleFrame(Client& client, const std::uint8_t* frame);
    void Queue(Client& client, std::vector<std::uint8_t> bytes, bool closeAfter, const Timing& timing,
               std::vector<std::uint32_t> readValues = {});
    void Queue(Client& client, std::vector<std::uint8_t> bytes, bool closeAfter)
    {
        Queue(client, std::move(bytes), closeAfter, Timing{});
    }
    // When the device can turn to a frame handled now: once the answers before it have left.
    static std::chrono::steady_clock::time_point TurnedTo(const Client& client);
    // The answers to a frame, each part when the device has done the writes before it.
    void QueueReply(Client& client, SimDevice::Reply reply);
    // The answers waiting on the link leave at the device's pace as it is now.
    void FollowPaceChange(Client& client);
    // The answer pace fault: each packet of bytes in a frame of its own, one per paceMs.
    void QueuePaced(Client& client, std::vector<std::uint8_t> bytes, bool closeAfter,
                    std::chrono::steady_clock::time_point now,
                    std::chrono::steady_clock::time_point earliest, int paceMs,
                    std::vector<std::uint32_t> readValues);
    // The answers still queued on a link leave no more.
    static void DropOutput(Client& client);
    // Whether the device hangs before `next` leaves (DeviceFaults::answersBeforeHang): then what
    // waits to leave is dropped.
    static bool HangsBefore(Client& client, const Outgoing& next);
    // Queues the empty frame of the emptyFramePeriodMs fault when it is due.
    void SendEmptyFrameWhenDue(Client& client);
    // Puts the pushed value of the pushPeriodMs fault ahead of the waiting answers when it is due.
    void PushValueWhenDue(Client& client);
    // A write or load command in a frame received may begin the pushes on the link.
    static void NotePushCue(Client& client, const std::uint8_t* frame);
    // Whether the pushes on the link begin now (DeviceFaults::pushBeginsWith, pushPauseMs).
    static bool BeginPushes(Client& client, std::chrono::steady_clock::time_point now);
    // When the next run of pushes begins by itself after a pause; none when it does not.
    static std::optional<std::chrono::steady_clock::time_point> NextPushRun(const Client& client);
    // Sends the values of the pushReadObjectsMs fault that are due, ahead of the waiting answers.
    void PushReadValuesWhenDue(Client& client);
    // Values sent unasked leave ahead of the answers waiting, behind one that has begun to leave.
    static void PushAhead(Client& client, std::vector<std::uint8_t> bytes);
    // The lag the lagGrowthMsPerSecond fault adds to an answer queued now.
    static int GrowingLagMs(Client& client, std::chrono::steady_clock::time_point now);
    void WriteClient(Client& client);
    int NextTimeoutMs() const;

    const ObjectSource& source_;
    mutable std::mutex devicesLock_;
    std::vector<std::unique_ptr<SimDevice>> devices_;
    DaisyChainBus chain_;
    bool useModels_ = false;    // guarded by devicesLock_
    std::string modelTypeName_; // guarded by devicesLock_
    std::atomic<std::uint32_t> programmeSeed_{1};
    std::vector<std::unique_ptr<DeviceModel>> models_; // by device index, guarded by devicesLock_
    std::vector<std::unique_ptr<Client>> clients_; // simulator thread only
    std::atomic<bool> anyAddress_{false};
    std::mutex movesLock_;
    bool running_ = false; // guarded by movesLock_: moves wait for the simulator thread
    std::vector<std::shared_ptr<Move>> moves_;
    int wake_ = -1;
    std::jthread thread_;
};

} // namespace sim
