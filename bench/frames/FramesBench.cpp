// Frame parsing against a plain copy of the same bytes, and packet building.
#include "IOCP/AspFrame.h"
#include "IOCP/Connection.h"
#include "IOCP/Connector0.h"
#include "IOCP/IOCPPool.h"
#include "IOCP/PacketBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

namespace {

// At least `size` bytes of typical answer frames: integer, float and text data, acknowledges,
// errors.
std::vector<std::uint8_t> TypicalStream(std::size_t size)
{
    std::vector<std::uint8_t> stream;
    const std::vector<std::uint8_t> four(4, 1);
    const std::vector<std::uint8_t> sixteen(16, 'a');
    const std::vector<std::uint8_t> thirtyTwo(32, 2);
    while (stream.size() < size) {
        iocp::AspFrameWriter writer;
        for (int i = 0; i < 8; ++i) {
            writer.AddPacket(0x1A, 1, static_cast<std::uint16_t>(i), four);
            writer.AddPacket(0x22, 3, static_cast<std::uint16_t>(i), thirtyTwo);
            writer.AddPacket(0x0A, 9, static_cast<std::uint16_t>(i), sixteen);
            writer.AddPacket(0x1B, 4, static_cast<std::uint16_t>(i));
            writer.AddPacket(0x1C, 0, 999, four);
        }
        const auto frame = writer.Finish();
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

std::size_t ParseAll(const std::vector<std::uint8_t>& stream)
{
    iocp::AspFrameScanner scanner;
    std::size_t packets = 0;
    scanner.Scan(stream.data(), stream.size(), [&](const std::uint8_t* frame, std::size_t) {
        iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
            packets += static_cast<std::size_t>(iocp::AspPayloadCount(packet)) > 0 ? 1 : 0;
            benchmark::DoNotOptimize(packet.Id());
        });
    });
    return packets;
}

// Both in one run, so that the ratio compares like with like.
void BM_ParseVersusMemcpy(benchmark::State& state)
{
    const auto stream = TypicalStream(static_cast<std::size_t>(state.range(0)));
    std::vector<std::uint8_t> copy(stream.size());
    using Clock = std::chrono::steady_clock;
    Clock::duration parseTime{};
    Clock::duration copyTime{};
    for (auto _ : state) {
        auto start = Clock::now();
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::ClobberMemory();
        copyTime += Clock::now() - start;
        start = Clock::now();
        benchmark::DoNotOptimize(ParseAll(stream));
        parseTime += Clock::now() - start;
    }
    const double bytes = static_cast<double>(stream.size()) * static_cast<double>(state.iterations());
    const double parseSeconds = std::chrono::duration<double>(parseTime).count();
    const double copySeconds = std::chrono::duration<double>(copyTime).count();
    state.counters["parse_MBps"] = bytes / parseSeconds / 1e6;
    state.counters["memcpy_MBps"] = bytes / copySeconds / 1e6;
    state.counters["parse_over_memcpy"] = parseSeconds / copySeconds;
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
// 64 KiB stays in the cache, where a copy is at its fastest; 8 MiB does not.
BENCHMARK(BM_ParseVersusMemcpy)->Arg(64 << 10)->Arg(8 << 20);

class NullConnector final : public iocp::Connector0 {
public:
    using Connector0::Connector0;
    int Connect(const std::string&) override { return -1; }
    bool IsOpen() const override { return false; }
    int Close() override { return 0; }
};

// Keeps the last frame, as a socket write would take it.
class SinkConnection final : public iocp::Connection {
public:
    using Connection::Connection;
    void Flush() override { TakeBuffer(last_); }

private:
    std::vector<std::uint8_t> last_;
};

void BM_BuildPackets(benchmark::State& state)
{
    iocp::IOCPPool pool(0);
    NullConnector connector(pool);
    SinkConnection connection(connector);
    iocp::ASPPacketBuilder builder(connection);
    const std::int32_t values[4] = {1, 2, 3, 4};
    for (auto _ : state) {
        std::uint8_t* at = builder.AddData(iocp::kAspPacketHeaderSize + sizeof values);
        iocp::AspWritePacketHeader(at, iocp::kAspTypeWriteInts, sizeof values, 4, 1);
        std::memcpy(at + iocp::kAspPacketHeaderSize, values, sizeof values);
        builder.Send(0);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildPackets);

} // namespace

BENCHMARK_MAIN();
