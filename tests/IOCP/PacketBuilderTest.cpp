#include "IOCP/PacketBuilder.h"

#include "FakeConnection.h"
#include "IOCP/AspFrame.h"
#include "IOCP/BufferStream.h"
#include "IOCP/Timer.h"
#include "base/Log.h"

#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

using iocp::ASPPacket;
using iocp::ASPPacketBuilder;
using iocp::test::RecordingConnection;
using iocp::test::RecordingConnector;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

const Bytes kKeepAliveFrame = {0xDA, 0xFE, 0x18, 0x00, 0x00, 0x00, 0xE8, 0xFF,
                               0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0xE8, 0xFF, 0xFE, 0xDA};

// Packets are filled under the builder's lock, as the connection's senders fill them: the timer
// thread may close the open frame at any moment.
void AddRead(ASPPacketBuilder& builder, std::uint16_t id, int hint = 0, std::uint16_t sid = 1)
{
    ASSERT_TRUE(builder.AddFilled(iocp::kAspPacketHeaderSize, [&](std::uint8_t* at) {
        iocp::AspWritePacketHeader(at, iocp::kAspTypeRead, 0, id, sid);
    }));
    builder.Send(hint);
}

void AddInts(ASPPacketBuilder& builder, std::uint16_t id, int count, int hint = 0, std::uint16_t sid = 1)
{
    const int bytes = 4 * count;
    ASSERT_TRUE(builder.AddFilled(iocp::kAspPacketHeaderSize + bytes, [&](std::uint8_t* at) {
        iocp::AspWritePacketHeader(at, iocp::kAspTypeWriteInts, static_cast<std::uint32_t>(bytes), id, sid);
        std::fill(at + iocp::kAspPacketHeaderSize, at + iocp::kAspPacketHeaderSize + bytes, 0x42);
    }));
    builder.Send(hint);
}

// Hands a frame from the peer to the builder; the bytes Receive consumed.
std::size_t Deliver(ASPPacketBuilder& builder, const Bytes& frame)
{
    iocp::BufferStream in;
    in.Put(frame.data(), frame.size());
    in.SetSize(frame.size());
    in.Seek(0);
    builder.Receive(in);
    return in.GetPos() == frame.size() ? frame.size() : 0;
}

bool IsLostSignal(const ASPPacket& p)
{
    return p.Type() == 0 && p.Id() == 0 && p.Sid() == 0 && p.PayloadLength() == 0;
}

std::vector<int> Ids(const Bytes& frame)
{
    std::vector<int> ids;
    iocp::AspForEachPacket(frame.data(), [&](const ASPPacket& p) { ids.push_back(p.Id()); });
    return ids;
}

bool IsKeepAlive(const Bytes& frame) { return frame == kKeepAliveFrame; }

class PacketBuilderTest : public testing::Test {
protected:
    iocp::IOCPPool pool{0};
    RecordingConnector connector{pool};
    RecordingConnection connection{connector};
};

TEST_F(PacketBuilderTest, SmallPacketsLeaveTogetherAfterTheFlushDelay)
{
    // A flush delay far longer than a paused process's stop, so that the three packets are
    // added before it runs out.
    iocp::LinkTiming slow;
    slow.flushDelayMs = 300;
    ASPPacketBuilder builder(connection, slow);
    const auto start = Clock::now();
    AddRead(builder, 1);
    AddRead(builder, 2);
    AddRead(builder, 3);
    EXPECT_TRUE(connection.Writes().empty());
    ASSERT_TRUE(connection.WaitForWrites(1, 3000));
    const auto waited = connection.WriteTimes()[0] - start;
    EXPECT_GE(waited, std::chrono::milliseconds(slow.flushDelayMs - 1)); // millisecond ticks
    EXPECT_LT(waited, std::chrono::milliseconds(3 * slow.flushDelayMs));
    const auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Ids(writes[0]), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(iocp::AspFrameLength(writes[0].data()), writes[0].size());
}

// The frames that are not to leave at once wait for a flush delay no paused process reaches.
iocp::LinkTiming NoTimelyFlush()
{
    iocp::LinkTiming timing;
    timing.flushDelayMs = 60000;
    return timing;
}

TEST_F(PacketBuilderTest, HintsDecideWhenAFrameLeaves)
{
    struct Row {
        const char* name;
        int hint;
        bool atOnce;
    };
    const Row rows[] = {
        {"send now", iocp::kSendNowHint, true},
        {"announced bytes pass the limit", 1400, true},
        {"announced bytes within the limit", 1300, false},
        {"hint above 10000 counts as 0", 20000, false},
    };
    for (const Row& row : rows) {
        RecordingConnection output(connector);
        ASPPacketBuilder builder(output, NoTimelyFlush());
        AddRead(builder, 7, row.hint);
        EXPECT_EQ(output.Writes().size(), row.atOnce ? 1u : 0u) << row.name;
    }
}

TEST_F(PacketBuilderTest, PacketTakingTheFramePastTheLimitLeavesAtOnceInsideIt)
{
    ASPPacketBuilder builder(connection, NoTimelyFlush());
    AddRead(builder, 1);
    AddInts(builder, 2, 350); // 8 + 12 + 12 + 1400 bytes
    const auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(Ids(writes[0]), (std::vector<int>{1, 2}));
}

TEST_F(PacketBuilderTest, LargestPacketFitsAfterEarlierFrames)
{
    ASPPacketBuilder builder(connection, NoTimelyFlush());
    AddRead(builder, 1, iocp::kSendNowHint);
    AddInts(builder, 2, iocp::kAspMaxPayloadSize / 4);
    AddInts(builder, 3, iocp::kAspMaxPayloadSize / 4);
    const auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 3u);
    EXPECT_EQ(writes[1].size(), static_cast<std::size_t>(iocp::kAspMaxFrameSize));
    EXPECT_EQ(Ids(writes[2]), (std::vector<int>{3}));
}

TEST_F(PacketBuilderTest, KeepAliveGoesOutAtOnceAndAfterTheRealIdleInterval)
{
    ASPPacketBuilder builder(connection);
    const auto start = Clock::now();
    builder.SetKeepAlive(true);
    auto writes = connection.Writes();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0], kKeepAliveFrame);
    ASSERT_TRUE(connection.WaitForWrites(2, 3 * iocp::kKeepAliveIntervalMs));
    const auto waited = connection.WriteTimes()[1] - start;
    // The timer counts whole milliseconds of the tick count, so it may fire up to one tick early.
    EXPECT_GE(waited, std::chrono::milliseconds(iocp::kKeepAliveIntervalMs - 1));
    // One interval, not two, with room for a loaded machine.
    EXPECT_LT(waited, std::chrono::milliseconds(2 * iocp::kKeepAliveIntervalMs));
    EXPECT_EQ(connection.Writes()[1], kKeepAliveFrame);
    // Counted right after the frame went out.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return builder.UnansweredKeepAlives() == 2; }));
}

// A peer that sends nothing: the lost signal comes once, when the last keep-alive of the bound
// goes out or, should the timer run late, when the first has waited the bound by the clock;
// either way never before the bound's keep-alives could have gone out, and no keep-alive follows.
TEST_F(PacketBuilderTest, SilentPeerGivesOneLostSignalAndNoFurtherKeepAlive)
{
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 50;
    const auto interval = std::chrono::milliseconds(timing.keepAliveIntervalMs);
    const auto bound = interval * timing.maxUnansweredKeepAlives;
    std::atomic<int> lost{0};
    std::atomic<Clock::time_point> lostAt{};
    ASPPacketBuilder builder(connection, timing);
    builder.SetPacketFunction([&](ASPPacketBuilder&, const ASPPacket& p) {
        if (IsLostSignal(p) && lost++ == 0)
            lostAt = Clock::now();
    });
    const auto start = Clock::now();
    builder.SetKeepAlive(true);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return lost > 0; }, 10000));
    const auto lostAfter = lostAt.load() - start;
    EXPECT_GE(lostAfter, interval * (timing.maxUnansweredKeepAlives - 1) - std::chrono::milliseconds(2));
    EXPECT_LT(lostAfter, bound + std::chrono::milliseconds(800));
    const std::size_t keepAlives = connection.Writes().size();
    EXPECT_GE(keepAlives, 2u);
    EXPECT_LE(keepAlives, static_cast<std::size_t>(timing.maxUnansweredKeepAlives));
    std::this_thread::sleep_for(4 * interval); // nothing more
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(connection.Writes().size(), keepAlives);
}

// The far end of a recording connection, driven by the test thread: it sees the reads in the
// frames the builder wrote and hands frames of its own to the builder.
class ScriptedPeer {
public:
    struct SentRead {
        std::uint16_t id;
        std::uint16_t sid;
        Clock::time_point at;
        bool write = false; // a write, when the peer takes them too
    };

    explicit ScriptedPeer(iocp::LinkTiming timing) : builder_(output_, timing)
    {
        builder_.SetPacketFunction([this](ASPPacketBuilder&, const ASPPacket& p) {
            if (IsLostSignal(p) && lost_++ == 0)
                lostAt_ = Clock::now();
        });
    }

    ASPPacketBuilder& Builder() { return builder_; }
    int Lost() const { return lost_; }
    Clock::time_point LostAt() const { return lostAt_; }

    // The reads written since the last call, and the writes when asked, are added to those
    // waiting for the peer.
    void TakeNewReads(bool andWrites = false)
    {
        const auto writes = output_.Writes();
        const auto times = output_.WriteTimes();
        for (; seen_ < writes.size(); ++seen_)
            iocp::AspForEachPacket(writes[seen_].data(), [&](const ASPPacket& p) {
                if (p.Kind() == iocp::AspKindRead || (andWrites && p.Kind() == iocp::AspKindWrite))
                    waiting_.push_back({p.Id(), p.Sid(), times[seen_], p.Kind() == iocp::AspKindWrite});
            });
    }
    std::deque<SentRead>& Waiting() { return waiting_; }

    // One frame with the packets given (none: an empty frame).
    void Send(const std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>>& packets)
    {
        iocp::AspFrameWriter writer;
        for (const auto& [type, id, sid] : packets)
            writer.AddPacket(type, id, sid, Bytes{1, 0, 0, 0});
        Deliver(builder_, writer.Finish());
        if (!packets.empty())
            lastAnswer_ = Clock::now();
    }
    // Answers the waiting reads in order, as many as pass `take` (which stops at the first that
    // does not), with data, or an error for the keep-alive, and the writes with an acknowledge.
    template <typename Take>
    void Answer(Take&& take)
    {
        std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>> answers;
        while (!waiting_.empty() && take(waiting_.front())) {
            const SentRead& read = waiting_.front();
            const bool keepAlive = read.id == 0 && read.sid == 0;
            answers.emplace_back(read.write ? 0x1B : keepAlive ? 0x1C : 0x1A, read.id, read.sid);
            waiting_.pop_front();
        }
        if (!answers.empty())
            Send(answers);
    }
    Clock::time_point LastAnswer() const { return lastAnswer_; }

private:
    iocp::IOCPPool pool_{0};
    RecordingConnector connector_{pool_};
    RecordingConnection output_{connector_};
    std::size_t seen_ = 0;
    std::deque<SentRead> waiting_;
    std::atomic<int> lost_{0};
    std::atomic<Clock::time_point> lostAt_{};
    Clock::time_point lastAnswer_{};
    ASPPacketBuilder builder_; // last: its timer jobs end before the rest goes
};

// What a link sends while a peer behaves as a row says.
enum class Traffic {
    OneRead,        // a read at once, then nothing but keep-alives (no page shown)
    ReadEachCycle,  // a read each cycle, coalesced (a page polls its values)
    WriteEachCycle, // a write each cycle
    LongQueue,      // a thousand reads at once
    LongLoad,       // a write asking for a long load of values, then the load's end marker
};

struct PeerRow {
    const char* name;
    Traffic traffic;
    std::function<void(ScriptedPeer&)> reply; // once each cycle
};

// The link's timings for the peer tables: the bound is many times a paused process's stop.
iocp::LinkTiming PeerTiming()
{
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 100;
    timing.maxUnansweredKeepAlives = 4;
    return timing;
}

std::chrono::milliseconds PeerBound(const iocp::LinkTiming& timing = PeerTiming())
{
    return std::chrono::milliseconds(timing.keepAliveIntervalMs * timing.maxUnansweredKeepAlives);
}

// Runs every row's link (with timing) and peer side by side, a cycle every few milliseconds, for
// `runFor` (and, while a link that should be lost is not, up to `grace` more); returns each row's
// peer.
std::vector<std::unique_ptr<ScriptedPeer>> RunPeers(const std::vector<PeerRow>& rows, Clock::time_point& start,
                                                    Clock::duration runFor, Clock::duration grace,
                                                    const std::function<bool(const ScriptedPeer&)>& done,
                                                    const iocp::LinkTiming& timing = PeerTiming())
{
    std::vector<std::unique_ptr<ScriptedPeer>> peers;
    for (std::size_t i = 0; i < rows.size(); ++i)
        peers.push_back(std::make_unique<ScriptedPeer>(timing));
    start = Clock::now();
    for (auto& peer : peers)
        peer->Builder().SetKeepAlive(true);
    for (int cycle = 0;; ++cycle) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            ScriptedPeer& peer = *peers[i];
            if (peer.Lost())
                continue;
            switch (rows[i].traffic) {
            case Traffic::OneRead:
                if (cycle == 0)
                    AddRead(peer.Builder(), 5, iocp::kSendNowHint);
                break;
            case Traffic::ReadEachCycle:
                AddRead(peer.Builder(), 5);
                break;
            case Traffic::WriteEachCycle:
                AddInts(peer.Builder(), 5, 1);
                break;
            case Traffic::LongQueue:
                for (int read = 0; cycle == 0 && read < 1000; ++read)
                    AddRead(peer.Builder(), static_cast<std::uint16_t>(1 + read % 50), 0,
                            static_cast<std::uint16_t>(read / 50));
                break;
            case Traffic::LongLoad:
                if (cycle == 0) {
                    peer.Builder().ExpectValuesAfterWrite(1, 100, 100000);
                    AddInts(peer.Builder(), 1, 1, 0, 100);
                    AddRead(peer.Builder(), 0, 0, 999);
                }
                break;
            }
            peer.TakeNewReads();
            rows[i].reply(peer);
        }
        const auto elapsed = Clock::now() - start;
        const bool allDone = std::all_of(peers.begin(), peers.end(), [&](auto& peer) { return done(*peer); });
        if (elapsed >= runFor && (allDone || elapsed >= runFor + grace))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return peers;
}

void AnswerNothing(ScriptedPeer&) {}

void AnswerAll(ScriptedPeer& peer)
{
    peer.Answer([](const ScriptedPeer::SentRead&) { return true; });
}

// Whatever a peer sends, a link whose reads it does not answer within the keep-alive bound is
// lost: the lost signal comes once, and not before the oldest unanswered read waited the bound.
TEST_F(PacketBuilderTest, APeerThatAnswersNoReadIsLostWithinTheBoundWhateverElseItSends)
{
    const auto keepAlivesOnly = [](ScriptedPeer& peer) {
        std::erase_if(peer.Waiting(), [](const auto& read) { return read.id != 0 || read.sid != 0; });
        AnswerAll(peer);
    };
    const auto answerEachAs = [](std::uint8_t type, std::uint16_t idOffset) {
        return [type, idOffset](ScriptedPeer& peer) {
            for (const auto& read : peer.Waiting())
                peer.Send({{type, static_cast<std::uint16_t>(read.id + idOffset), read.sid}});
            peer.Waiting().clear();
        };
    };
    const std::vector<PeerRow> rows = {
        {"silent while reads go out", Traffic::ReadEachCycle, AnswerNothing},
        {"an empty frame each cycle", Traffic::OneRead, [](ScriptedPeer& peer) { peer.Send({}); }},
        {"values nobody asked for", Traffic::ReadEachCycle, [](ScriptedPeer& peer) { peer.Send({{0x1A, 26, 10}}); }},
        {"answers only the keep-alives", Traffic::OneRead, keepAlivesOnly},
        {"acknowledges in place of answers", Traffic::ReadEachCycle, answerEachAs(0x1B, 0)},
        {"answers naming another object", Traffic::ReadEachCycle, answerEachAs(0x1A, 1)},
        {"sends one value again and again after a load-all", Traffic::LongLoad,
         [](ScriptedPeer& peer) {
             peer.Answer([](const ScriptedPeer::SentRead& read) { return read.id != 0 || read.sid != 999; });
             peer.Send(std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>>(20, {0x1A, 20, 1}));
         }},
        {"works through a long queue a read at a time", Traffic::LongQueue,
         [](ScriptedPeer& peer) {
             int budget = 1;
             peer.Answer([&budget](const ScriptedPeer::SentRead&) { return budget-- > 0; });
         }},
    };
    const auto bound = PeerBound();
    Clock::time_point start;
    const auto peers = RunPeers(rows, start, bound, std::chrono::seconds(3),
                                [](const ScriptedPeer& peer) { return peer.Lost() > 0; });
    std::this_thread::sleep_for(bound / 2); // no second signal
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(peers[i]->Lost(), 1) << rows[i].name;
        if (peers[i]->Lost() == 0)
            continue;
        const auto lostAfter = peers[i]->LostAt() - start;
        EXPECT_GE(lostAfter, bound - std::chrono::milliseconds(2)) << rows[i].name; // millisecond ticks
        EXPECT_LT(lostAfter, bound + std::chrono::milliseconds(800)) << rows[i].name;
    }
}

// A peer that answers every read within the bound keeps the link, among floods of values, while
// only writes go out, or while it sends a load far longer than the bound that a write asked for.
// The test itself plays the peers, and a throttled sanitizer run on one core stops it for hundreds
// of milliseconds now and then: the bound here leaves a second of slack to the peer that answers
// half the bound late.
TEST_F(PacketBuilderTest, APeerThatAnswersItsReadsKeepsTheLink)
{
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 500;
    timing.maxUnansweredKeepAlives = 4;
    const auto bound = PeerBound(timing);
    const auto late = bound / 2;
    const std::vector<PeerRow> rows = {
        {"answers at once", Traffic::ReadEachCycle, AnswerAll},
        {"answers half the bound late", Traffic::ReadEachCycle,
         [late](ScriptedPeer& peer) {
             peer.Answer([late](const ScriptedPeer::SentRead& read) { return Clock::now() - read.at >= late; });
         }},
        {"sends a long load a value at a time", Traffic::LongLoad,
         [sid = std::make_shared<std::uint16_t>(0)](ScriptedPeer& peer) {
             // What was asked before the load (the first keep-alive) is answered first.
             peer.Answer([](const ScriptedPeer::SentRead& read) { return read.id != 0 || read.sid != 999; });
             peer.Send({{0x1A, 20, ++*sid}});
         }},
        {"answers amid a flood of values", Traffic::ReadEachCycle,
         [](ScriptedPeer& peer) {
             std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>> flood;
             for (std::uint16_t sid = 0; sid < 40; ++sid)
                 flood.emplace_back(0x1A, static_cast<std::uint16_t>(sid % 2 ? 5 : 26), static_cast<std::uint16_t>(sid % 3));
             peer.Send(flood);
             AnswerAll(peer);
         }},
        {"acknowledges writes and answers the keep-alive", Traffic::WriteEachCycle,
         [](ScriptedPeer& peer) {
             peer.Send({{0x1B, 5, 1}});
             AnswerAll(peer);
         }},
    };
    Clock::time_point start;
    const auto peers = RunPeers(
        rows, start, 2 * bound, {}, [](const ScriptedPeer&) { return true; }, timing);
    for (std::size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ(peers[i]->Lost(), 0) << rows[i].name;
    EXPECT_GT(peers[1]->LastAnswer() - start, bound + late) << "late answers went on past the bound";
    // The load went on far longer than the bound, and its end marker still waits.
    EXPECT_GT(peers[2]->LastAnswer() - start, bound + bound / 2);
    EXPECT_FALSE(peers[2]->Waiting().empty()) << "still loading";
}

// A peer that answers everything in order, one packet each 40 ms, and sends a load ten bounds
// long: no keep-alive queues behind the load, so once its values are in, the peer owes only what
// the link sent behind the write, and keeps the link. A keep-alive each interval of the load would
// leave a hundred answers owed after it, four seconds of the peer's answers.
TEST_F(PacketBuilderTest, NoKeepAliveQueuesBehindALoadThePeerWorksThrough)
{
    const iocp::LinkTiming timing = PeerTiming();
    const auto bound = PeerBound(timing);
    const auto pace = std::chrono::milliseconds(40);
    constexpr std::uint16_t kValues = 100;
    ScriptedPeer peer(timing);
    peer.Builder().SetKeepAlive(true);
    peer.Builder().ExpectValuesAfterWrite(1, 100, kValues);
    AddInts(peer.Builder(), 1, 1, 0, 100);
    AddRead(peer.Builder(), 0, 0, 999);
    const auto loadStart = Clock::now();
    std::uint16_t valuesSent = 0;
    auto nextPacket = loadStart;
    std::size_t keepAlivesDuringLoad = 0;
    bool markerAnswered = false;
    Clock::time_point markerAnsweredAt{};
    while (!peer.Lost() && (!markerAnswered || Clock::now() - markerAnsweredAt < 3 * bound)) {
        peer.TakeNewReads();
        if (Clock::now() >= nextPacket) {
            nextPacket += pace;
            auto& waiting = peer.Waiting();
            const bool beforeLoad = !waiting.empty() && !(waiting.front().id == 0 && waiting.front().sid == 999);
            if (valuesSent == 0 && beforeLoad) {
                peer.Answer([answered = false](const ScriptedPeer::SentRead&) mutable { return !std::exchange(answered, true); });
            } else if (valuesSent < kValues) {
                peer.Send({{0x1A, 20, ++valuesSent}});
            } else if (!waiting.empty()) {
                if (!markerAnswered) {
                    keepAlivesDuringLoad = static_cast<std::size_t>(
                        std::count_if(waiting.begin(), waiting.end(), [](const auto& r) { return r.id == 0 && r.sid == 0; }));
                    markerAnswered = true;
                    markerAnsweredAt = Clock::now();
                }
                // The end marker, an object the peer does not hold, gets an error answer.
                const ScriptedPeer::SentRead read = waiting.front();
                waiting.pop_front();
                peer.Send({{read.id == 0 ? std::uint8_t(0x1C) : std::uint8_t(0x1A), read.id, read.sid}});
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(peer.Lost(), 0) << "lost " << std::chrono::duration<double>(peer.LostAt() - loadStart).count()
                              << " s after the load began, " << valuesSent << " values sent";
    EXPECT_TRUE(markerAnswered);
    EXPECT_EQ(keepAlivesDuringLoad, 0u) << "keep-alives queued behind the load";
}

// A peer that answers everything in order, one packet each 40 ms, while a burst of writes ten
// bounds long goes out with a read behind it: the answer of each write shows the peer has reached
// what follows it, so the read is not overdue while the burst is worked off, and no keep-alive
// queues behind the burst. A peer that stops answering in the middle of the burst is lost a bound
// after its last answer.
TEST_F(PacketBuilderTest, WritesThePeerWorksThroughKeepTheLinkAndAHangAmongThemIsLost)
{
    const iocp::LinkTiming timing = PeerTiming();
    const auto bound = PeerBound(timing);
    const auto pace = std::chrono::milliseconds(40);
    constexpr std::uint16_t kWrites = 100;
    struct Row {
        const char* name;
        int answers; // the peer hangs after so many (-1: never)
    };
    const Row rows[] = {{"answers every write", -1}, {"hangs after its thirtieth answer", 30}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ScriptedPeer peer(timing);
        peer.Builder().SetKeepAlive(true);
        for (std::uint16_t n = 1; n <= kWrites; ++n)
            AddInts(peer.Builder(), 26, 1, 0, n);
        AddRead(peer.Builder(), 5, 0, 1);
        const auto start = Clock::now();
        auto nextPacket = start;
        int answered = 0;
        Clock::time_point lastAnswerAt = start;
        std::size_t keepAlivesBehindWrites = 0;
        while (!peer.Lost() && Clock::now() - start < kWrites * pace + 3 * bound) {
            peer.TakeNewReads(true);
            const auto& waiting = peer.Waiting();
            const auto firstWrite = std::find_if(waiting.begin(), waiting.end(), [](const auto& r) { return r.write; });
            keepAlivesBehindWrites = std::max<std::size_t>(
                keepAlivesBehindWrites,
                static_cast<std::size_t>(std::count_if(firstWrite, waiting.end(), [](const auto& r) {
                    return !r.write && r.id == 0 && r.sid == 0;
                })));
            if (Clock::now() >= nextPacket && (row.answers < 0 || answered < row.answers) && !waiting.empty()) {
                nextPacket += pace;
                peer.Answer([budget = 1](const ScriptedPeer::SentRead&) mutable { return budget-- > 0; });
                ++answered;
                lastAnswerAt = Clock::now();
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_EQ(keepAlivesBehindWrites, 0u) << "keep-alives queued behind the writes";
        if (row.answers < 0) {
            EXPECT_EQ(peer.Lost(), 0) << "lost " << std::chrono::duration<double>(peer.LostAt() - start).count()
                                      << " s into the burst, " << answered << " answers sent";
            EXPECT_GE(answered, kWrites + 1);
            continue;
        }
        ASSERT_EQ(peer.Lost(), 1);
        const auto lostAfter = peer.LostAt() - lastAnswerAt;
        EXPECT_GE(lostAfter, bound - std::chrono::milliseconds(2)); // millisecond ticks
        EXPECT_LT(lostAfter, bound + std::chrono::milliseconds(800));
    }
}

// Any complete frame received resets the keep-alive count, even one whose packets are all
// ignored.
TEST_F(PacketBuilderTest, AnyReceivedFrameAnswersTheKeepAlives)
{
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 100;
    std::atomic<int> packets{0};
    ASPPacketBuilder builder(connection, timing);
    builder.SetPacketFunction([&](ASPPacketBuilder&, const ASPPacket& p) {
        if (!IsLostSignal(p))
            ++packets;
    });
    builder.SetKeepAlive(true);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return builder.UnansweredKeepAlives() >= 3; }));
    // A frame with nothing but an ignored 16-bit data packet.
    iocp::AspFrameWriter writer;
    writer.AddPacket(0x12, 1, 1, Bytes{1, 2});
    EXPECT_NE(Deliver(builder, writer.Finish()), 0u);
    EXPECT_LT(builder.UnansweredKeepAlives(), 2);
    EXPECT_EQ(packets, 1);
    EXPECT_EQ(builder.FramesReceived(), 1);
}

// While frames go out at least once an interval, no keep-alive goes out and the count does not
// grow: a keep-alive follows only a pause of an interval in the traffic (which a paused process
// may make).
TEST_F(PacketBuilderTest, RegularTrafficSendsNoKeepAlive)
{
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 300;
    const auto interval = std::chrono::milliseconds(timing.keepAliveIntervalMs);
    ASPPacketBuilder builder(connection, timing);
    builder.SetKeepAlive(true);
    const auto start = Clock::now();
    while (Clock::now() - start < 3 * interval) {
        AddRead(builder, 5, iocp::kSendNowHint);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const auto writes = connection.Writes();
    const auto times = connection.WriteTimes();
    int keepAlives = 0;
    for (std::size_t i = 0; i < writes.size(); ++i) {
        if (!IsKeepAlive(writes[i])) {
            EXPECT_EQ(Ids(writes[i]), (std::vector<int>{5})) << "write " << i;
            continue;
        }
        ++keepAlives;
        if (i > 0) {
            EXPECT_GE(times[i] - times[i - 1], interval - std::chrono::milliseconds(1)) << "write " << i;
        }
    }
    EXPECT_GT(writes.size(), 10u);
    EXPECT_EQ(builder.UnansweredKeepAlives(), keepAlives);
}

TEST_F(PacketBuilderTest, KeepAliveFollowsEveryFrameEvenWhenNeverSwitchedOn)
{
    iocp::LinkTiming fast;
    fast.keepAliveIntervalMs = 15;
    ASPPacketBuilder builder(connection, fast);
    AddInts(builder, 4, 1, iocp::kSendNowHint);
    ASSERT_TRUE(connection.WaitForWrites(2, 3000));
    EXPECT_EQ(Ids(connection.Writes()[0]), (std::vector<int>{4}));
    EXPECT_EQ(connection.Writes()[1], kKeepAliveFrame);
}

// Waits for one whole pass of the frame timer: any job that was due before has run by then.
void WaitForATimerPass()
{
    std::mutex lock;
    std::condition_variable ran;
    bool done = false;
    int owner = 0;
    iocp::Timer::Get().Add(1, [&] {
        std::lock_guard guard(lock);
        done = true;
        ran.notify_all();
    }, &owner);
    std::unique_lock wait(lock);
    ASSERT_TRUE(ran.wait_for(wait, std::chrono::seconds(3), [&] { return done; }));
}

TEST_F(PacketBuilderTest, BuilderDestroyedWhileItsTimerJobsRunLeavesOnlyWholeFramesBehind)
{
    for (int round = 0; round < 40; ++round) {
        RecordingConnection output(connector);
        {
            iocp::LinkTiming fast;
            fast.flushDelayMs = 1;
            fast.keepAliveIntervalMs = 1;
            ASPPacketBuilder builder(output, fast);
            builder.SetKeepAlive(true);
            AddRead(builder, 1);
            std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 25)));
        }
        const std::size_t writesAtEnd = output.Writes().size();
        WaitForATimerPass();
        const auto writes = output.Writes();
        EXPECT_EQ(writes.size(), writesAtEnd) << "round " << round; // nothing after destruction
        for (const Bytes& frame : writes) {
            iocp::AspFrameScanner scanner;
            EXPECT_EQ(scanner.Scan(frame.data(), frame.size(), [](const std::uint8_t*, std::size_t) {}),
                      frame.size()) << "round " << round;
            EXPECT_EQ(scanner.FramesRejected(), 0) << "round " << round;
        }
    }
}

TEST_F(PacketBuilderTest, AddDataRefusesWhatCannotBePlaced)
{
    std::vector<std::string> lines;
    base::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    ASPPacketBuilder builder(connection);
    EXPECT_EQ(builder.AddData(3 * iocp::kAspMaxFrameSize), nullptr);
    base::SetLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "PacketBuilder0::AddData: STREAM ERROR\r\n");
}

} // namespace
