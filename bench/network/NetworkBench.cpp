// The network view's table refresh, the address plan of an automatic IP change and a scan of
// 256 loopback addresses.

#include "IOCP/IOCPPool.h"
#include "comm/JobQueue.h"
#include "comm/ThreadExecutor.h"
#include "netscan/AddressPlans.h"
#include "netscan/AdapterTable.h"
#include "netscan/DeviceTable.h"
#include "netscan/IpAddressPlan.h"
#include "netscan/IpValidity.h"
#include "netscan/ScanRun.h"
#include "netscan/ScanView.h"
#include "netscan/Sleeper.h"
#include "sim/BuiltinObjects.h"
#include "sim/ProbeIdentity.h"
#include "sim/Simulator.h"
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>

namespace {

std::vector<netscan::NetDeviceRecord> DiscoveryRecords(int count)
{
    std::vector<netscan::NetDeviceRecord> records;
    for (int i = 0; i < count; ++i) {
        netscan::NetDeviceRecord record;
        // Every tenth device shares its address with the one before it.
        const int host = i % 10 == 9 ? i - 1 : i;
        record.Ip = "10.0." + std::to_string(host / 250) + "." + std::to_string(host % 250 + 1);
        record.Name = "AMP" + std::to_string(i);
        record.Device = netscan::kMakerDevice;
        // Counting from 100000 keeps the suffix at six digits, so the MAC has twelve characters
        // without any padding.
        record.Mac = "02B4E9" + std::to_string(100000 + i);
        record.Port = 3001;
        records.push_back(record);
    }
    return records;
}

// All rows answer a discovery broadcast: each reply refreshes its row, then the table is
// coloured, filtered and numbered once.
void BM_RefreshDiscoveryRows(benchmark::State& state)
{
    netscan::DeviceTable table([] { return 12345; });
    const auto records = DiscoveryRecords(static_cast<int>(state.range(0)));
    // Filling the table before the timed loop means the loop measures updates of rows that are
    // already present, not their insertion.
    for (const auto& record : records)
        table.AddOrUpdateDevice(record);
    for (auto _ : state) {
        for (const auto& record : records)
            table.AddOrUpdateDevice(record);
        table.RefreshTable();
        benchmark::DoNotOptimize(table.Size());
    }
}
BENCHMARK(BM_RefreshDiscoveryRows)->Arg(250)->Unit(benchmark::kMicrosecond);

// The same with a refresh after every reply, as when each reply is drawn on its own.
void BM_RefreshAfterEveryReply(benchmark::State& state)
{
    netscan::DeviceTable table([] { return 12345; });
    const auto records = DiscoveryRecords(static_cast<int>(state.range(0)));
    // The table starts empty here, so the first iteration also adds the rows. With 250 records,
    // one iteration makes 250 refreshes, against one in the benchmark above.
    for (auto _ : state)
        for (const auto& record : records) {
            table.AddOrUpdateDevice(record);
            table.RefreshTable();
        }
}
BENCHMARK(BM_RefreshAfterEveryReply)->Arg(250)->Unit(benchmark::kMillisecond);

// The automatic IP change of 250 invalid devices in a table that also holds 250 other hosts of
// the target subnet: which rows it takes and the free address of each (most find none).
void BM_PlanAddresses(benchmark::State& state)
{
    netscan::DeviceTable table([] { return 12345; });
    for (auto record : DiscoveryRecords(static_cast<int>(state.range(0)))) {
        record.Ip = "172.16." + record.Ip.substr(5); // outside the adapter's subnet
        table.AddOrUpdateDevice(record);
    }
    for (int host = 1; host <= 250; host += 1) {
        netscan::NetDeviceRecord other;
        // Odd hosts move up by 3 and even ones stay: 1 gives .4, 2 gives .2, 249 gives .252. Every
        // last octet is therefore even, and some addresses are held by two records with different
        // MACs, such as .4 from hosts 1 and 4.
        other.Ip = "192.168.10." + std::to_string(host + (host % 2 == 0 ? 0 : 3) % 254);
        other.Device = netscan::kOtherDevice;
        other.Mac = "aabbcc" + std::to_string(100000 + host);
        table.AddOrUpdateDevice(other);
    }
    netscan::AdapterTable adapters;
    adapters.Fill({"11,192.168.10.5,255.255.255.0,dynamic primary IP"}, netscan::AdapterTable::Kind::View);
    // The check takes both the table and the adapters, so it runs after both are filled and before
    // the loop reads the rows.
    netscan::CheckAddresses(table, adapters, false);
    int found = 0;
    for (auto _ : state) {
        // Planning works on a local copy of the rows and writes nothing back to the table, so each
        // iteration plans from the same state. The selection is handed on with the very rows it
        // was made from.
        const std::vector<netscan::DeviceRow> rows = table.Rows();
        const netscan::GroupSelection selection = netscan::InvalidRowsForAuto(rows);
        // The range is dereferenced in the next statement, so this relies on the adapter filled in
        // above to yield one.
        const auto range = netscan::AutoChangeRange(adapters);
        const netscan::AddressPlan plan =
            netscan::AssignAddresses(rows, selection.rows, netscan::PrefixOf(*range), 1, netscan::OwnAddresses(adapters));
        found = plan.found;
        benchmark::DoNotOptimize(plan.entries.data());
    }
    state.counters["planned"] = found;
}
BENCHMARK(BM_PlanAddresses)->Arg(250)->Unit(benchmark::kMicrosecond);

// Turns the scan's completion callback into a blocking wait, so that a benchmark iteration can
// last exactly one scan. The lock guards done and found between the reporting thread and the
// waiting one.
class CompletionView final : public netscan::ScanView {
public:
    void SetScanning(bool) override {}
    void ShowProgress(int, int) override {}
    void ShowFoundDevice(const device::DeviceInfo&, int) override {}
    void ScanCompleted(int foundCount) override
    {
        std::lock_guard guard(lock);
        found = foundCount;
        done = true;
        changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock guard(lock);
        // The predicate covers spurious wakeups and a scan that completed before Wait was called,
        // since done stays set until it is consumed.
        changed.wait(guard, [this] { return done; });
        // Clearing the flag makes the next Wait hold out for the next scan instead of returning on
        // this one.
        done = false;
    }
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    int found = 0;
};

// 256 loopback addresses, 50 of which are simulated devices; the others refuse the connection.
void BM_ScanLoopback256(benchmark::State& state)
{
    sim::BuiltinObjects objects;
    sim::Simulator simulator(objects);
    std::string error;
    for (int host = 1; host <= 50; ++host) {
        const std::string address = "127.22.40." + std::to_string(host * 5);
        sim::SimDevice* device = simulator.AddDevice(address, netscan::kDevicePort, 110, error);
        if (!device) {
            state.SkipWithError(error.c_str());
            return;
        }
        // Each device gets its own serial, 1 to 50, stored before the simulator starts.
        sim::ProbeIdentity identity;
        identity.serial = host;
        sim::PutProbeIdentity(device->Store(), identity);
    }
    simulator.Start();
    iocp::IOCPPool pool(2);
    comm::ThreadExecutor executor;
    comm::JobQueue queue;
    netscan::SystemSleeper sleeper;
    // The view and the services are declared before the run that refers to them, so they are
    // destroyed after it.
    CompletionView view;
    netscan::ScanRunConfig config;
    config.loopbackOnly = true;
    netscan::ScanRun run({pool, executor, queue, sleeper}, view, config);
    const auto addresses = netscan::EnumerateRange("127.22.40.0", "127.22.41.1").addresses;
    for (auto _ : state) {
        run.StartScan(addresses);
        view.Wait();
        state.PauseTiming();
        // Closing the probes is needed between scans but is kept out of the measured time.
        run.CloseProbes();
        state.ResumeTiming();
    }
    state.counters["addresses"] = static_cast<double>(addresses.size());
    state.counters["found"] = view.found;
}
// Real time is used because the main thread mostly sleeps in Wait while other threads scan; its
// own CPU time would miss that work.
BENCHMARK(BM_ScanLoopback256)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The reporter can compare only results it has received, so this follows the run. The plan's
    // goal is 5000 us, and the row refresh serves as its anchor.
    reporter.PrintAgainst("address plan of 250 invalid rows", "BM_PlanAddresses", "BM_RefreshDiscoveryRows", 5000, "us");
    benchmark::Shutdown();
    return 0;
}
