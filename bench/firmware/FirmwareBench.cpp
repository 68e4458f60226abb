// A 256 KiB firmware image (1024 pages) written by the update engine into simulated devices on
// loopback, over the program's own device link. Pages go one at a time, each waiting for its
// acknowledgement, so an update is bound by the round trips of its pages. Goals: one device under
// 3 s, and ten devices in parallel under twice one device. Anchor: 1024 raw round trips of the
// same 64-word write frame to the same device over a blocking socket, each answer read whole
// before the next write; the program's own link doing the same is shown beside it. Every run
// checks that the devices took the whole image and that each page came in a frame of its own, as
// with the link's regular flush.

#include "support/RatioReporter.h"

#include "IOCP/AspFrame.h"
#include "IOCP/IOCPPool.h"
#include "comm/ComClass.h"
#include "comm/ThreadExecutor.h"
#include "firmware/ComFirmwareLink.h"
#include "firmware/FirmwareConstants.h"
#include "firmware/FwUpdateBase.h"
#include "sim/BuiltinObjects.h"
#include "sim/ProbeIdentity.h"
#include "sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kDevices = 10;
constexpr int kManufacturer = 2;
constexpr size_t kImageBytes = 256 * 1024;
constexpr int kPages = kImageBytes / 4 / firmware::kPageWords;

std::string Address(int index) { return "127.0.7." + std::to_string(1 + index); }

std::string Image()
{
    std::string bytes(kImageBytes, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes) {
        state = state * 1664525u + 1013904223u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

// The devices, the link pool and the image, for the whole program run.
struct Bench {
    Bench()
    {
        image.name = "BENCH";
        image.FwVersion = 2;
        image.FwRevision = 1;
        image.Kennung = kManufacturer;
        image.binary = Image();
        // One simulator each: devices work side by side, as real ones do.
        for (int i = 0; i < kDevices; ++i) {
            simulators.push_back(std::make_unique<sim::Simulator>(objects));
            sim::SimDevice* device = simulators.back()->AddDevice(Address(i), firmware::kUpdatePort, 120, error);
            if (!device)
                return;
            sim::PutProbeIdentity(device->Store(),
                                  sim::DefaultProbeIdentity(i, 0x7F000701u + i, "NV-P44", kManufacturer, {"NV-P44", "2.0.0"}));
            device->Firmware().ExpectImage(image.binary);
            simulators.back()->Start();
        }
    }
    ~Bench()
    {
        for (auto& simulator : simulators)
            simulator->Stop();
    }

    sim::SimDevice& Device(int index) { return simulators.at(size_t(index))->Device(0); }
    // The device took the image of its last update whole.
    bool TookWholeImage(int index, int images)
    {
        sim::SimDevice& device = Device(index);
        return device.Firmware().ImagesTaken() == images && device.Firmware().LastImage() == image.binary;
    }

    sim::BuiltinObjects objects;
    std::vector<std::unique_ptr<sim::Simulator>> simulators;
    std::string error;
    iocp::IOCPPool pool{4};
    comm::ThreadExecutor executor;
    firmware::FirmwareImage image;
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

int Update(int index)
{
    Bench& bench = TheBench();
    firmware::FwUpdateBase engine(std::make_unique<firmware::ComFirmwareLink>(bench.pool, bench.executor),
                                  std::make_shared<firmware::SteadyEngineClock>());
    return engine.UpdateFirmware(Address(index), bench.image, firmware::CheckKennung);
}

bool PagesInFramesOfTheirOwn(sim::SimDevice& device)
{
    int pageFrames = 0;
    for (const auto& frame : device.ReceivedFrames())
        if (frame.size() == 1 && frame.front().payloadLength == 256)
            ++pageFrames;
    // The record keeps the last kFrameRecordSize frames: the last pages and the end frame.
    return pageFrames >= static_cast<int>(sim::SimDevice::kFrameRecordSize) - 1;
}

void BM_PageRoundTrips(benchmark::State& state)
{
    Bench& bench = TheBench();
    comm::ComClass com(bench.pool, bench.executor);
    std::mutex lock;
    std::condition_variable answered;
    int answers = 0;
    const auto count = [&](int, int, int) {
        std::lock_guard guard(lock);
        ++answers;
        answered.notify_all();
    };
    com.SetErrorFunction(count);
    com.SetAckFunction([&](int id, int sid) { count(id, sid, 0); });
    if (com.Connect(0, Address(0), firmware::kUpdatePort) != 0) {
        state.SkipWithError("no connection");
        return;
    }
    while (com.GetState() != comm::ComConnected)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const std::vector<int> page(firmware::kPageWords, 0x5A5A5A5A);
    for (auto _ : state) {
        for (int i = 0; i < kPages; ++i) {
            std::unique_lock guard(lock);
            const int before = answers;
            guard.unlock();
            com.WriteI32s(2, 10, page, true); // no update open: the device answers with an error
            guard.lock();
            answered.wait(guard, [&] { return answers > before; });
        }
    }
    com.Disconnect(true);
}
BENCHMARK(BM_PageRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// A blocking TCP connection to a simulated device, without the program's link.
class RawLink {
public:
    explicit RawLink(const std::string& address, int port) : socket_(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in where{};
        where.sin_family = AF_INET;
        where.sin_port = htons(static_cast<uint16_t>(port));
        inet_pton(AF_INET, address.c_str(), &where.sin_addr);
        const int on = 1;
        setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&where), sizeof where) == 0;
    }
    ~RawLink() { close(socket_); }
    RawLink(const RawLink&) = delete;
    RawLink& operator=(const RawLink&) = delete;

    bool IsConnected() const { return connected_; }
    // Sends frame and reads until one whole frame has come back; false when the link failed.
    bool RoundTrip(const std::vector<uint8_t>& frame)
    {
        if (send(socket_, frame.data(), frame.size(), MSG_NOSIGNAL) != ssize_t(frame.size()))
            return false;
        for (int frames = 0; frames == 0;) {
            uint8_t buffer[4096];
            const ssize_t got = recv(socket_, buffer, sizeof buffer, 0);
            if (got <= 0)
                return false;
            pending_.insert(pending_.end(), buffer, buffer + got);
            const size_t used = scanner_.Scan(pending_.data(), pending_.size(), [&](const uint8_t*, size_t) { ++frames; });
            pending_.erase(pending_.begin(), pending_.begin() + long(used));
        }
        return true;
    }

private:
    int socket_;
    bool connected_ = false;
    iocp::AspFrameScanner scanner_;
    std::vector<uint8_t> pending_;
};

// The anchor: the page writes of one image as raw round trips to the same device.
void BM_RawPageRoundTrips(benchmark::State& state)
{
    RawLink link(Address(0), firmware::kUpdatePort);
    if (!link.IsConnected()) {
        state.SkipWithError("no connection");
        return;
    }
    const std::vector<uint8_t> page(size_t(firmware::kPageWords) * 4, 0x5A);
    iocp::AspFrameWriter writer;
    writer.AddPacket(iocp::kAspTypeWriteInts, 2, 10, page); // no update open: the device answers with an error
    const std::vector<uint8_t> frame = writer.Finish();
    for (auto _ : state)
        for (int i = 0; i < kPages; ++i)
            if (!link.RoundTrip(frame)) {
                state.SkipWithError("the device did not answer");
                return;
            }
}
BENCHMARK(BM_RawPageRoundTrips)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UpdateOneDevice(benchmark::State& state)
{
    Bench& bench = TheBench();
    int images = bench.Device(0).Firmware().ImagesTaken();
    for (auto _ : state) {
        if (Update(0) != 0 || !bench.TookWholeImage(0, ++images)) {
            state.SkipWithError("the device did not take the whole image");
            return;
        }
    }
    if (!PagesInFramesOfTheirOwn(bench.Device(0)))
        state.SkipWithError("pages shared frames");
}
BENCHMARK(BM_UpdateOneDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_UpdateTenDevices(benchmark::State& state)
{
    Bench& bench = TheBench();
    std::vector<int> images(kDevices);
    for (int i = 0; i < kDevices; ++i)
        images[size_t(i)] = bench.Device(i).Firmware().ImagesTaken();
    for (auto _ : state) {
        std::vector<int> results(kDevices, -1);
        {
            std::vector<std::jthread> updates;
            for (int i = 0; i < kDevices; ++i)
                updates.emplace_back([&results, i] { results[size_t(i)] = Update(i); });
        }
        for (int i = 0; i < kDevices; ++i)
            if (results[size_t(i)] != 0 || !bench.TookWholeImage(i, ++images[size_t(i)])) {
                state.SkipWithError("a device did not take the whole image");
                return;
            }
    }
}
BENCHMARK(BM_UpdateTenDevices)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    if (!TheBench().error.empty()) {
        std::fprintf(stderr, "simulator: %s\n", TheBench().error.c_str());
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double raw = reporter.Seconds("BM_RawPageRoundTrips") * 1e3;
    const char* rawWhat = "1024 raw round trips of a page's write frame";
    benchsupport::PrintFigure("256 KiB image to one device", reporter.Seconds("BM_UpdateOneDevice") * 1e3, "ms",
                              "under 3000 ms", rawWhat, raw);
    benchsupport::PrintFigure("the same round trips over the program's link", reporter.Seconds("BM_PageRoundTrips") * 1e3,
                              "ms", "under 2 times the anchor", rawWhat, raw);
    const double ten = reporter.Ratio("BM_UpdateTenDevices", "BM_UpdateOneDevice");
    if (ten > 0)
        std::printf("ten devices in parallel / one device: %.2f (goal: under 2)\n", ten);
    benchmark::Shutdown();
    return 0;
}
