// Reads over the device link against a minimal responder on loopback, in a child process, so
// that the figures show the cost of this side of the link and the responder is never the
// bottleneck: one thread per connection reads a request frame and answers each read with one
// integer at once. The anchor is a raw TCP ping-pong of the same frame sizes against the same
// responder (a blocking send and receive on one socket). Goals: one read's round trip under
// twice the ping-pong's, in wall time and in this process's CPU; 100 devices polled 10 times a
// second each cost little of one core. Devices that stream (StreamingPeers, another child) show
// the link's CPU per frame taken; the anchor reads the same frames raw, one epoll wait for all
// connections and one receive per frame, and sends the same keep-alives (goal: under twice the
// anchor).
#include "IOCP/AspFrame.h"
#include "IOCP/IOCPConstants.h"
#include "IOCP/IOCPPool.h"
#include "ForkedPorts.h"
#include "RatioReporter.h"
#include "StreamingPeers.h"
#include "comm/ComClass.h"
#include "comm/ThreadExecutor.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr const char* kFirstAddress = "127.0.6.1";
constexpr int kMaxDevices = 100;
constexpr std::uint16_t kObject = 1;

using Clock = std::chrono::steady_clock;

std::string DeviceAddress(int index) { return "127.0.6." + std::to_string(1 + index); }

sockaddr_in SocketAddress(const std::string& address, int port)
{
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, address.c_str(), &where.sin_addr);
    return where;
}

// The answer frame of a device to one frame of requests: a data packet with one integer for
// each read, an error (code 1) for the keep-alive (0, 0), in one frame.
std::vector<std::uint8_t> AnswerTo(const std::uint8_t* frame)
{
    iocp::AspFrameWriter writer;
    iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
        if (packet.Kind() != iocp::AspKindRead)
            return;
        const std::uint8_t one[4] = {1, 0, 0, 0};
        if (packet.Id() == 0 && packet.Sid() == 0)
            writer.AddPacket(static_cast<std::uint8_t>(iocp::AspKindError) | iocp::AspElementInt32, 0, 0, one);
        else
            writer.AddPacket(static_cast<std::uint8_t>(iocp::AspKindData) | iocp::AspElementInt32, packet.Id(), packet.Sid(), one);
    });
    return writer.IsEmpty() ? std::vector<std::uint8_t>{} : writer.Finish();
}

// One connection of the responder: reads, answers every whole frame at once.
void Answer(int socket)
{
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    iocp::AspFrameScanner scanner;
    std::vector<std::uint8_t> pending;
    std::uint8_t buffer[4096];
    for (;;) {
        const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        pending.insert(pending.end(), buffer, buffer + got);
        std::vector<std::uint8_t> answers;
        const std::size_t used = scanner.Scan(pending.data(), pending.size(), [&](const std::uint8_t* frame, std::size_t) {
            const auto answer = AnswerTo(frame);
            answers.insert(answers.end(), answer.begin(), answer.end());
        });
        pending.erase(pending.begin(), pending.begin() + static_cast<long>(used));
        if (!answers.empty() && send(socket, answers.data(), answers.size(), MSG_NOSIGNAL) < 0)
            break;
    }
    close(socket);
}

// kMaxDevices listeners on loopback addresses in a child process for the life of the program.
class Responder {
public:
    Responder() { child_ = linkbench::ForkWithPorts(kMaxDevices, Serve, ports_); }
    ~Responder() { linkbench::EndChild(child_); }
    bool IsRunning() const { return ports_.size() == kMaxDevices; }
    int Port(int index) const { return ports_.at(static_cast<std::size_t>(index)); }

private:
    static void Serve(int portsOut)
    {
        std::vector<std::thread> listeners;
        for (int i = 0; i < kMaxDevices; ++i) {
            const int listener = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in where = SocketAddress(DeviceAddress(i), 0);
            socklen_t length = sizeof where;
            int port = -1;
            if (bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where) == 0 && listen(listener, 4) == 0
                && getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length) == 0)
                port = ntohs(where.sin_port);
            [[maybe_unused]] auto written = write(portsOut, &port, sizeof port);
            listeners.emplace_back([listener] {
                for (;;) {
                    const int connection = accept(listener, nullptr, nullptr);
                    if (connection < 0)
                        return;
                    std::thread(Answer, connection).detach();
                }
            });
        }
        close(portsOut);
        for (auto& listener : listeners)
            listener.join();
    }

    pid_t child_ = -1;
    std::vector<int> ports_;
};

Responder& TheResponder()
{
    static Responder responder;
    return responder;
}

double ProcessCpuSeconds()
{
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) / 1e9;
}

// Reports the median round trip and the process CPU per read, both in microseconds.
class RoundTrips {
public:
    explicit RoundTrips(benchmark::State& state) : state_(state), cpuStart_(ProcessCpuSeconds()) {}
    void Add(Clock::duration roundTrip) { microseconds_.push_back(std::chrono::duration<double, std::micro>(roundTrip).count()); }
    ~RoundTrips()
    {
        if (microseconds_.empty())
            return;
        const double cpu = ProcessCpuSeconds() - cpuStart_;
        std::sort(microseconds_.begin(), microseconds_.end());
        state_.counters["round_trip_us"] = microseconds_[microseconds_.size() / 2];
        state_.counters["cpu_us_per_read"] = 1e6 * cpu / static_cast<double>(microseconds_.size());
    }

private:
    benchmark::State& state_;
    double cpuStart_;
    std::vector<double> microseconds_;
};

// The anchor: the same request frame and answer over a blocking socket of this thread.
void BM_RawPingPong(benchmark::State& state)
{
    if (!TheResponder().IsRunning()) {
        state.SkipWithError("responder not running");
        return;
    }
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in where = SocketAddress(kFirstAddress, TheResponder().Port(0));
    const int on = 1;
    setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    if (connect(socket, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        state.SkipWithError("cannot connect");
        return;
    }
    iocp::AspFrameWriter writer;
    writer.AddPacket(iocp::kAspTypeRead, kObject, 1);
    const std::vector<std::uint8_t> request = writer.Finish();
    const std::size_t answerSize = AnswerTo(request.data()).size();
    std::uint8_t answer[256];
    {
        RoundTrips trips(state);
        for (auto _ : state) {
            const auto start = Clock::now();
            send(socket, request.data(), request.size(), MSG_NOSIGNAL);
            std::size_t got = 0;
            while (got < answerSize) {
                const ssize_t n = recv(socket, answer + got, sizeof answer - got, 0);
                if (n <= 0)
                    break;
                got += static_cast<std::size_t>(n);
            }
            trips.Add(Clock::now() - start);
        }
    }
    close(socket);
}
BENCHMARK(BM_RawPingPong)->UseRealTime();

// N connections, each answering into one shared counter.
class Link {
public:
    // To the responder's devices.
    explicit Link(int devices) : Link(devices, DeviceAddress, [](int i) { return TheResponder().Port(i); }) {}
    Link(int devices, const std::function<std::string(int)>& address, const std::function<int(int)>& port)
    {
        for (int i = 0; i < devices; ++i) {
            auto com = std::make_unique<comm::ComClass>(pool_, executor_);
            com->SetIntFunction([this](int, int, const std::vector<int>&) { countAnswer(); });
            com->SetErrorFunction([this](int, int, int) { ++errorAnswers_; });
            if (com->Connect(0, address(i), port(i)) != 0)
                return;
            coms_.push_back(std::move(com));
        }
        const auto end = Clock::now() + std::chrono::seconds(5);
        for (auto& com : coms_)
            while (com->GetState() != comm::ComConnected && Clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    bool IsUp(int devices) const
    {
        return static_cast<int>(coms_.size()) == devices
               && std::all_of(coms_.begin(), coms_.end(),
                              [](auto& com) { return com->GetState() == comm::ComConnected; });
    }
    // One read on every connection; waits for all answers. The waiter sleeps on a condition
    // woken once, by the last answer: a waiting caller costs no CPU of its own (an atomic's wait
    // would spin and yield first, which the process's CPU figures would count).
    void ReadAll()
    {
        std::unique_lock lock(answerLock_);
        target_ = answers_ + static_cast<long>(coms_.size());
        lock.unlock();
        for (auto& com : coms_)
            com->SendReadI32(kObject, 1, true);
        lock.lock();
        allAnswered_.wait(lock, [this] { return answers_ >= target_; });
    }
    void ReadOne(std::size_t index) { coms_[index]->SendReadI32(kObject, 1, true); }
    // Kills every link, as quitting does.
    void KillAll() { coms_.clear(); }
    long Answers() const
    {
        std::lock_guard lock(answerLock_);
        return answers_;
    }
    // The keep-alives' answers: errors of (0, 0).
    long ErrorAnswers() const { return errorAnswers_; }
    std::size_t Size() const { return coms_.size(); }

private:
    void countAnswer()
    {
        std::unique_lock lock(answerLock_);
        const bool last = ++answers_ == target_;
        lock.unlock();
        if (last)
            allAnswered_.notify_one();
    }

    iocp::IOCPPool pool_{4};
    comm::ThreadExecutor executor_;
    std::vector<std::unique_ptr<comm::ComClass>> coms_;
    mutable std::mutex answerLock_;
    std::condition_variable allAnswered_;
    long answers_ = 0;
    long target_ = -1;
    std::atomic<long> errorAnswers_{0};
};

// N connected devices, or null with the benchmark skipped.
std::unique_ptr<Link> ConnectedLink(benchmark::State& state, int devices)
{
    if (!TheResponder().IsRunning()) {
        state.SkipWithError("responder not running");
        return nullptr;
    }
    auto link = std::make_unique<Link>(devices);
    if (!link->IsUp(devices)) {
        state.SkipWithError("devices not connected");
        return nullptr;
    }
    return link;
}

// Round trips of one read sent at once on each of N connections.
void BM_ReadRoundTrip(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    auto link = ConnectedLink(state, devices);
    if (!link)
        return;
    // The first keep-alive's answer is past.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    RoundTrips trips(state);
    for (auto _ : state) {
        const auto start = Clock::now();
        link->ReadAll();
        trips.Add(Clock::now() - start);
    }
    state.counters["reads_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * devices, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadRoundTrip)->Arg(1)->Arg(100)->UseRealTime();

// Killing N live links, as quitting does with every device online.
void BM_KillLiveLinks(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto link = ConnectedLink(state, devices);
        if (!link)
            return;
        state.ResumeTiming();
        link->KillAll();
        state.PauseTiming();
        link.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_KillLiveLinks)->Arg(100)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

// Process CPU spent while N devices each answer `rate` reads a second, in % of one core.
void BM_PolledDevicesCpu(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const int rate = static_cast<int>(state.range(1));
    auto link = ConnectedLink(state, devices);
    if (!link)
        return;
    const auto period = std::chrono::microseconds(1000000 / rate);
    double cpuPercent = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = Clock::now();
        const long answersBefore = link->Answers();
        for (auto next = start; next < start + std::chrono::seconds(3); next += period) {
            std::this_thread::sleep_until(next);
            for (std::size_t i = 0; i < link->Size(); ++i)
                link->ReadOne(i);
        }
        const double cpu = ProcessCpuSeconds() - cpuStart;
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        cpuPercent = 100.0 * cpu / wall;
        state.counters["answers"] = static_cast<double>(link->Answers() - answersBefore);
    }
    state.counters["cpu_percent_of_one_core"] = cpuPercent;
}
BENCHMARK(BM_PolledDevicesCpu)->Args({100, 10})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The anchor of the polling: the same reads as raw ping-pongs, one blocking socket per device,
// all sent and then all received each period, from one thread.
void BM_RawPolledCpu(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    const int rate = static_cast<int>(state.range(1));
    if (!TheResponder().IsRunning()) {
        state.SkipWithError("responder not running");
        return;
    }
    std::vector<int> sockets;
    for (int i = 0; i < devices; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in where = SocketAddress(DeviceAddress(i), TheResponder().Port(i));
        const int on = 1;
        setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (connect(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
            state.SkipWithError("cannot connect");
            return;
        }
        sockets.push_back(s);
    }
    iocp::AspFrameWriter writer;
    writer.AddPacket(iocp::kAspTypeRead, kObject, 1);
    const std::vector<std::uint8_t> request = writer.Finish();
    const std::size_t answerSize = AnswerTo(request.data()).size();
    const auto period = std::chrono::microseconds(1000000 / rate);
    double cpuPercent = 0;
    for (auto _ : state) {
        const double cpuStart = ProcessCpuSeconds();
        const auto start = Clock::now();
        for (auto next = start; next < start + std::chrono::seconds(3); next += period) {
            std::this_thread::sleep_until(next);
            for (int s : sockets)
                send(s, request.data(), request.size(), MSG_NOSIGNAL);
            for (int s : sockets) {
                std::uint8_t answer[256];
                std::size_t got = 0;
                while (got < answerSize) {
                    const ssize_t n = recv(s, answer + got, sizeof answer - got, 0);
                    if (n <= 0)
                        break;
                    got += static_cast<std::size_t>(n);
                }
            }
        }
        const double cpu = ProcessCpuSeconds() - cpuStart;
        cpuPercent = 100.0 * cpu / std::chrono::duration<double>(Clock::now() - start).count();
    }
    state.counters["cpu_percent_of_one_core"] = cpuPercent;
    for (int s : sockets)
        close(s);
}
BENCHMARK(BM_RawPolledCpu)->Args({100, 10})->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

constexpr int kStreamingDevices = 250;
constexpr int kStreamSeconds = 5;

linkbench::StreamingPeers& TheStreamers()
{
    static linkbench::StreamingPeers peers(kStreamingDevices, "127.0.7.");
    return peers;
}

// The CPU figures of a window of kStreamSeconds in which `frames` counts the frames taken.
void CountStreamCpu(benchmark::State& state, const std::function<long()>& frames,
                    const std::function<void(Clock::time_point)>& runUntil)
{
    for (auto _ : state) {
        const long framesBefore = frames();
        const double cpuStart = ProcessCpuSeconds();
        const auto start = Clock::now();
        runUntil(start + std::chrono::seconds(kStreamSeconds));
        const double cpu = ProcessCpuSeconds() - cpuStart;
        const long taken = frames() - framesBefore;
        state.counters["cpu_percent_of_one_core"] =
            100.0 * cpu / std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["frames"] = static_cast<double>(taken);
        state.counters["cpu_us_per_frame"] = taken > 0 ? 1e6 * cpu / static_cast<double>(taken) : 0;
    }
}

// The link's own cost of devices that stream: 250 connections over the pool, each sent a frame
// with one changed integer 10 times a second, all in the same turn.
void BM_StreamedDevicesCpu(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    if (!TheStreamers().IsRunning()) {
        state.SkipWithError("streaming devices not running");
        return;
    }
    Link link(devices, [](int i) { return TheStreamers().Address(i); }, [](int i) { return TheStreamers().Port(i); });
    if (!link.IsUp(devices)) {
        state.SkipWithError("devices not connected");
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // The frames taken: the changes and the keep-alives' answers (the anchor counts both too).
    CountStreamCpu(state, [&link] { return link.Answers() + link.ErrorAnswers(); },
                   [](Clock::time_point end) { std::this_thread::sleep_until(end); });
}
BENCHMARK(BM_StreamedDevicesCpu)->Arg(kStreamingDevices)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

// The anchor of the streaming: the same frames read raw by one thread, one epoll wait for all
// connections and one receive per ready connection, and the link's keep-alive sent on each
// connection every interval.
void BM_RawStreamedCpu(benchmark::State& state)
{
    const int devices = static_cast<int>(state.range(0));
    if (!TheStreamers().IsRunning()) {
        state.SkipWithError("streaming devices not running");
        return;
    }
    const int events = epoll_create1(EPOLL_CLOEXEC);
    std::vector<int> sockets;
    for (int i = 0; i < devices; ++i) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in where = SocketAddress(TheStreamers().Address(i), TheStreamers().Port(i));
        if (connect(s, reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
            state.SkipWithError("cannot connect");
            return;
        }
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.fd = s;
        epoll_ctl(events, EPOLL_CTL_ADD, s, &event);
        sockets.push_back(s);
    }
    iocp::AspFrameWriter writer;
    writer.AddPacket(iocp::kAspTypeRead, 0, 0);
    const std::vector<std::uint8_t> keepAlive = writer.Finish();
    auto nextKeepAlive = Clock::now();
    long bytes = 0;
    const auto readUntil = [&](Clock::time_point end) {
        while (Clock::now() < end) {
            if (Clock::now() >= nextKeepAlive) {
                nextKeepAlive += std::chrono::milliseconds(iocp::kKeepAliveIntervalMs);
                for (int s : sockets)
                    send(s, keepAlive.data(), keepAlive.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
            epoll_event ready[64];
            const int n = epoll_wait(events, ready, 64, 20);
            for (int i = 0; i < n; ++i) {
                std::uint8_t buffer[1500];
                const ssize_t got = recv(ready[i].data.fd, buffer, sizeof buffer, MSG_DONTWAIT);
                bytes += got > 0 ? got : 0;
            }
        }
    };
    readUntil(Clock::now() + std::chrono::seconds(1));
    const auto frameSize = static_cast<long>(linkbench::StreamingPeers::FrameSize());
    CountStreamCpu(state, [&] { return bytes / frameSize; }, readUntil);
    for (int s : sockets)
        close(s);
    close(events);
}
BENCHMARK(BM_RawStreamedCpu)->Arg(kStreamingDevices)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    if (!TheResponder().IsRunning()) // forks before any thread of this process exists
        std::fprintf(stderr, "the responder did not start\n");
    if (!TheStreamers().IsRunning())
        std::fprintf(stderr, "the streaming devices did not start\n");
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchsupport::PrintFigure("one read's round trip", reporter.Counter("BM_ReadRoundTrip/1", "round_trip_us"), "us",
                              "under 2 times the anchor", "raw TCP ping-pong of the same sizes",
                              reporter.Counter("BM_RawPingPong", "round_trip_us"));
    benchsupport::PrintFigure("this process's CPU per read", reporter.Counter("BM_ReadRoundTrip/1", "cpu_us_per_read"),
                              "us", "under 2 times the anchor", "raw TCP ping-pong's CPU",
                              reporter.Counter("BM_RawPingPong", "cpu_us_per_read"));
    benchsupport::PrintFigure("100 devices read 10 times a second, CPU",
                              reporter.Counter("BM_PolledDevicesCpu/100/10", "cpu_percent_of_one_core"), "% of a core",
                              "under 2 times the anchor", "the same reads as raw ping-pongs from one thread",
                              reporter.Counter("BM_RawPolledCpu/100/10", "cpu_percent_of_one_core"));
    benchsupport::PrintFigure("250 streaming devices, this process's CPU per frame",
                              reporter.Counter("BM_StreamedDevicesCpu/250", "cpu_us_per_frame"), "us",
                              "under 2 times the anchor", "the same frames and keep-alives raw from one thread",
                              reporter.Counter("BM_RawStreamedCpu/250", "cpu_us_per_frame"));
    benchmark::Shutdown();
    return 0;
}
