// A group IP change in a private network of namespaces: 1 or 50 simulated devices outside the
// PC's subnet are given new addresses and answer discovery from them. The wall time should be
// that of the wait for the answers, whatever the number of devices. Needs root (namespaces).

#include "comm/TestNetwork.h"

#include "RatioReporter.h"
#include "comm/FakeDiscoveryHost.h"
#include "comm/UDPThreadClass.h"
#include "comm/UdpDiscovery.h"
#include "discovery/DiscoveryResponder.h"
#include "netscan/DeviceTable.h"
#include "netscan/DiscoveryChangeSender.h"
#include "netscan/IpChangeRun.h"
#include "netscan/NetscanConstants.h"
#include "netscan/Sleeper.h"
#include "platform/Ipv4Address.h"
#include "sim/ObjectSource.h"
#include "sim/Simulator.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace {

constexpr int kBenchManufacturer = 2;

class NoObjects final : public sim::ObjectSource {
public:
    std::vector<sim::SimObject> ObjectsOf(int) const override { return {}; }
};

std::string MacOf(int device)
{
    char mac[13];
    std::snprintf(mac, sizeof mac, "02B4E901%04X", static_cast<unsigned>(device) & 0xFFFFu);
    return mac;
}

// All devices in one namespace on the first subnet's bridge, at 10.99.n.10 for device n (each
// the primary address of a subnet of its own, so that removing one leaves the others); each
// change moves the namespace's address and the device's listener.
class DeviceFleet {
public:
    DeviceFleet(TestNetwork& net, int count) : net_(net)
    {
        const auto ports = comm::DiscoveryPortsFor(kBenchManufacturer);
        responder_ = std::make_unique<sim::DiscoveryResponder>(ports.first, ports.second);
        simulator_.AllowNonLoopback();
        for (int i = 0; i < count; ++i) {
            const std::uint32_t address = *platform::ParseIpv4("10.99." + std::to_string(i) + ".10");
            if (i == 0)
                ns_ = net.AddDevice(0, address, "02:b4:e9:01:ff:ff");
            else
                net.AddAddress(ns_, address);
            addresses_.push_back(address);
            responder_->AddDevice({"DSP-8", MacOf(i), address, std::nullopt, std::nullopt});
        }
        responder_->SetWhenChangeIp([this](std::size_t device, std::uint32_t to) {
            std::string error;
            const bool moved = net_.MoveAddress(ns_, addresses_[device], to)
                               && simulator_.MoveDevice(static_cast<int>(device), platform::FormatIpv4(to), error);
            if (moved)
                addresses_[device] = to;
            return moved;
        });
        net.RunIn(ns_, [&] {
            std::string error;
            for (std::uint32_t address : addresses_)
                ok_ = simulator_.AddDevice(platform::FormatIpv4(address), netscan::kDevicePort, 110, error) != nullptr;
            simulator_.Start();
            ok_ = ok_ && responder_->Start();
        });
    }
    bool Ok() const { return ok_ && !ns_.empty(); }

private:
    TestNetwork& net_;
    NoObjects objects_;
    sim::Simulator simulator_{objects_};
    std::unique_ptr<sim::DiscoveryResponder> responder_;
    std::string ns_;
    std::vector<std::uint32_t> addresses_;
    bool ok_ = false;
};

void GroupChangeInNamespace(benchmark::State& state, int count)
{
    const std::string why = TestNetwork::Unavailable();
    if (!why.empty()) {
        state.SkipWithError(why.c_str());
        return;
    }
    TestNetwork net;
    if (!net.Create(2) || !net.EnterPc()) {
        state.SkipWithError("no test network");
        return;
    }
    {
        DeviceFleet fleet(net, count);
        FakeDiscoveryHost host;
        netscan::DeviceTable table([] { return 1; });
        netscan::SystemSleeper sleeper;
        comm::UdpDiscovery discovery(host, kBenchManufacturer);
        comm::UDPThreadClass reader(discovery);
        reader.SetPorts(discovery.GetPorts().first, discovery.GetPorts().second);
        netscan::DiscoveryChangeSender sender(reader);
        netscan::IpChangeRun run(table, sender, sleeper);
        reader.SetWhenDevice([&](comm::PingListEntry entry) {
            table.AddOrUpdateDevice(netscan::MakerRecord(entry));
            run.OnReply(entry.mac, entry.ip);
        });
        discovery.Start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (fleet.Ok() && table.Size() < static_cast<std::size_t>(count) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (table.Size() < static_cast<std::size_t>(count)) {
            state.SkipWithError("the devices did not answer discovery");
        } else {
            std::vector<netscan::IpChangeOrder> orders;
            for (int i = 0; i < count; ++i)
                orders.push_back({MacOf(i), "10.77.0." + std::to_string(100 + i)});
            int confirmed = 0;
            for (auto _ : state) {
                const auto started = std::chrono::steady_clock::now();
                const auto results = run.Run(orders, 0);
                state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
                confirmed = netscan::CountOutcome(results, netscan::IpChangeOutcome::Confirmed);
            }
            state.counters["confirmed"] = confirmed;
        }
        discovery.Stop();
    }
    net.Leave();
}
void BM_ChangeOneDevice(benchmark::State& state) { GroupChangeInNamespace(state, 1); }
void BM_GroupChange50(benchmark::State& state) { GroupChangeInNamespace(state, 50); }
BENCHMARK(BM_ChangeOneDevice)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupChange50)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Both runs end at the answers to the request sent a second into the wait: the devices'
    // time, not the program's, well before the whole wait for slow devices.
    reporter.PrintAgainst("group change of 50 devices", "BM_GroupChange50", "BM_ChangeOneDevice",
                          2 * netscan::kChangeIpAskMs, "ms");
    benchmark::Shutdown();
    return 0;
}
