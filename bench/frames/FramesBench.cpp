// Frame parsing against a plain copy of the same bytes (goals: at most twice the copy for 8 MiB,
// at most five times for 64 KiB that stay in the cache), building a packet into the open frame
// against copying its bytes, the link's own work for a polled read against taking a frame, and the
// record's work per answer among reads owed and for a live batch of three, and its work per push
// whatever the device pushed before.
#include "IOCP/AspFrame.h"
#include "IOCP/BufferStream.h"
#include "IOCP/Connection.h"
#include "IOCP/Connector0.h"
#include "IOCP/IOCPPool.h"
#include "IOCP/PacketBuilder.h"
#include "RatioReporter.h"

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

// Cuts the stream into frames and hands every packet on to a consumer that reads its address and
// element count, as the connection's dispatch does; the sum keeps the work from being left out.
std::size_t ParseAll(const std::vector<std::uint8_t>& stream)
{
    iocp::AspFrameScanner scanner;
    std::size_t sum = 0;
    scanner.Scan(stream.data(), stream.size(), [&](const std::uint8_t* frame, std::size_t) {
        scanner.ForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
            sum += packet.Id() + static_cast<std::size_t>(iocp::AspPayloadCount(packet));
        });
    });
    return sum;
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
    state.counters["parse_us"] = 1e6 * parseSeconds / double(state.iterations());
    state.counters["memcpy_us"] = 1e6 * copySeconds / double(state.iterations());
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

// The link's own work for one round of a polled device: a read built and sent at once, and its
// answer frame taken by the builder and handed to the packet function (Arg 1); or a frame of a
// value nobody asked for taken alone, as from a device that streams (Arg 0).
void BM_ReceiveAnswerFrame(benchmark::State& state)
{
    const bool polled = state.range(0) != 0;
    iocp::IOCPPool pool(0);
    NullConnector connector(pool);
    SinkConnection connection(connector);
    iocp::ASPPacketBuilder builder(connection);
    long packets = 0;
    builder.SetPacketFunction([&packets](iocp::ASPPacketBuilder&, const iocp::ASPPacket&) { ++packets; });
    iocp::AspFrameWriter writer;
    const std::uint8_t value[4] = {1, 0, 0, 0};
    writer.AddPacket(0x1A, 26, 10, value);
    const std::vector<std::uint8_t> frame = writer.Finish();
    iocp::BufferStream in;
    in.Put(frame.data(), frame.size());
    in.SetSize(frame.size());
    for (auto _ : state) {
        if (polled) {
            builder.AddFilled(iocp::kAspPacketHeaderSize, [](std::uint8_t* at) {
                iocp::AspWritePacketHeader(at, iocp::kAspTypeRead, 0, 26, 10);
            });
            builder.Send(iocp::kSendNowHint);
        }
        in.Seek(0);
        builder.Receive(in);
    }
    benchmark::DoNotOptimize(packets);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReceiveAnswerFrame)->Arg(0)->Arg(1);

// What the link keeps of a long burst the peer works through: 10,000 writes, each with a read
// behind it, sent, then answered in order (an acknowledge and a value each) in frames of 100
// answers. Each answer costs the same however much the peer still owes.
void BM_WriteReadPairs(benchmark::State& state)
{
    constexpr int kPairs = 10000;
    constexpr int kAnswersAFrame = 100;
    const std::uint8_t value[4] = {1, 0, 0, 0};
    std::vector<std::vector<std::uint8_t>> answers;
    iocp::AspFrameWriter writer;
    for (int pair = 0; pair < kPairs; ++pair) {
        const auto sid = static_cast<std::uint16_t>(pair % 50000);
        writer.AddPacket(0x1B, 26, sid, {});
        writer.AddPacket(0x1A, 5, sid, value);
        if ((pair + 1) % (kAnswersAFrame / 2) == 0)
            answers.push_back(writer.Finish());
    }
    for (auto _ : state) {
        iocp::IOCPPool pool(0);
        NullConnector connector(pool);
        SinkConnection connection(connector);
        iocp::ASPPacketBuilder builder(connection);
        for (int pair = 0; pair < kPairs; ++pair) {
            const auto sid = static_cast<std::uint16_t>(pair % 50000);
            builder.AddFilled(iocp::kAspPacketHeaderSize + 4, [&](std::uint8_t* at) {
                iocp::AspWritePacketHeader(at, iocp::kAspTypeWriteInts, 4, 26, sid);
                std::memcpy(at + iocp::kAspPacketHeaderSize, value, 4);
            });
            builder.Send(0);
            builder.AddFilled(iocp::kAspPacketHeaderSize, [&](std::uint8_t* at) {
                iocp::AspWritePacketHeader(at, iocp::kAspTypeRead, 0, 5, sid);
            });
            builder.Send(0);
        }
        builder.Send(iocp::kSendNowHint);
        for (const auto& frame : answers) {
            iocp::BufferStream in;
            in.Put(frame.data(), frame.size());
            in.SetSize(frame.size());
            in.Seek(0);
            builder.Receive(in);
        }
    }
    state.SetItemsProcessed(state.iterations() * kPairs);
}
BENCHMARK(BM_WriteReadPairs)->Unit(benchmark::kMillisecond);

// The record's work per answer as the program places reads (AddRead): N reads of distinct objects
// owed in one frame, then answered one a frame, in order (Arg N); the last of the answers leaves the
// peer owing nothing.
void BM_AnswerAmongOwed(benchmark::State& state)
{
    const auto owed = static_cast<std::uint16_t>(state.range(0));
    const std::uint8_t value[4] = {1, 0, 0, 0};
    std::vector<std::vector<std::uint8_t>> answers;
    for (std::uint16_t sid = 0; sid < owed; ++sid) {
        iocp::AspFrameWriter writer;
        writer.AddPacket(0x1A, 48, sid, value);
        answers.push_back(writer.Finish());
    }
    iocp::IOCPPool pool(0);
    NullConnector connector(pool);
    SinkConnection connection(connector);
    iocp::ASPPacketBuilder builder(connection);
    iocp::BufferStream in;
    for (auto _ : state) {
        for (std::uint16_t sid = 0; sid < owed; ++sid)
            builder.AddRead(48, sid);
        builder.Send(iocp::kSendNowHint);
        for (const auto& frame : answers) {
            in.Seek(0);
            in.Put(frame.data(), frame.size());
            in.SetSize(frame.size());
            in.Seek(0);
            builder.Receive(in);
        }
    }
    state.SetItemsProcessed(state.iterations() * owed);
}
BENCHMARK(BM_AnswerAmongOwed)->Arg(1)->Arg(16)->Arg(64);

// A live batch of three reads placed and sent at once, answered in one frame.
void BM_LiveBatchOfThree(benchmark::State& state)
{
    const std::uint8_t value[4] = {1, 0, 0, 0};
    iocp::AspFrameWriter writer;
    for (std::uint16_t sid = 100; sid < 103; ++sid)
        writer.AddPacket(0x1A, 48, sid, value);
    const std::vector<std::uint8_t> frame = writer.Finish();
    iocp::IOCPPool pool(0);
    NullConnector connector(pool);
    SinkConnection connection(connector);
    iocp::ASPPacketBuilder builder(connection);
    iocp::BufferStream in;
    in.Put(frame.data(), frame.size());
    in.SetSize(frame.size());
    for (auto _ : state) {
        for (std::uint16_t sid = 100; sid < 103; ++sid)
            builder.AddRead(48, sid);
        builder.Send(iocp::kSendNowHint);
        in.Seek(0);
        builder.Receive(in);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LiveBatchOfThree);

// Pushes of ever new objects while a read waits for its answer, in frames of 100, after the device
// has pushed (Arg) distinct objects: the work per push must not grow with what was pushed before.
void BM_PushesOfNewObjects(benchmark::State& state)
{
    const auto before = static_cast<std::uint32_t>(state.range(0));
    const std::uint8_t value[4] = {1, 0, 0, 0};
    iocp::IOCPPool pool(0);
    NullConnector connector(pool);
    SinkConnection connection(connector);
    iocp::ASPPacketBuilder builder(connection);
    builder.AddRead(5, 1);
    builder.Send(iocp::kSendNowHint);
    std::uint32_t next = 0;
    iocp::BufferStream in;
    const auto deliverHundred = [&] {
        iocp::AspFrameWriter writer;
        for (int i = 0; i < 100; ++i, ++next)
            writer.AddPacket(0x1A, static_cast<std::uint16_t>(3000 + (next >> 16)), static_cast<std::uint16_t>(next), value);
        const std::vector<std::uint8_t> frame = writer.Finish();
        in.Seek(0);
        in.Put(frame.data(), frame.size());
        in.SetSize(frame.size());
        in.Seek(0);
        builder.Receive(in);
    };
    while (next < before)
        deliverHundred();
    for (auto _ : state)
        deliverHundred();
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_PushesOfNewObjects)->Arg(0)->Arg(4096)->Arg(1 << 20);

// Anchor: the bytes of the same packet copied to the end of a buffer of the builder's size.
void BM_CopyPacketBytes(benchmark::State& state)
{
    std::vector<std::uint8_t> buffer(2 * iocp::kAspMaxFrameSize);
    std::uint8_t packet[iocp::kAspPacketHeaderSize + 16] = {};
    std::size_t at = 0;
    for (auto _ : state) {
        if (at + sizeof packet > buffer.size())
            at = 0;
        std::memcpy(buffer.data() + at, packet, sizeof packet);
        benchmark::DoNotOptimize(buffer.data() + at);
        at += sizeof packet;
    }
}
BENCHMARK(BM_CopyPacketBytes);

void PrintParse(const benchsupport::RatioReporter& reporter, const char* what, const std::string& name,
                const char* goal)
{
    benchsupport::PrintFigure(what, reporter.Counter(name, "parse_us"), "us", goal, "memcpy of the same bytes",
                              reporter.Counter(name, "memcpy_us"));
}

} // namespace

int main(int argc, char** argv)
{
    benchsupport::RatioReporter reporter(argc, argv);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintParse(reporter, "frame parsing, 8 MiB", "BM_ParseVersusMemcpy/8388608", "at most 2 times the anchor");
    PrintParse(reporter, "frame parsing, 64 KiB in the cache", "BM_ParseVersusMemcpy/65536",
               "at most 5 times the anchor");
    reporter.PrintAgainst("one packet built into the open frame", "BM_BuildPackets", "BM_CopyPacketBytes", 100, "ns");
    // A small part of the microseconds a frame costs in the sockets.
    reporter.PrintAgainst("a polled read sent and its answer frame taken", "BM_ReceiveAnswerFrame/1",
                          "BM_ReceiveAnswerFrame/0", 1000, "ns");
    benchmark::Shutdown();
    return 0;
}
