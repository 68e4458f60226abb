#include "IOCP/PacketBuilder.h"

#include "FakeConnection.h"
#include "IOCP/AspFrame.h"
#include "IOCP/BufferStream.h"
#include "IOCP/Timer.h"
#include "VirtualClock.h"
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
using Bytes = std::vector<std::uint8_t>;

const Bytes kKeepAliveFrame = {0xDA, 0xFE, 0x18, 0x00, 0x00, 0x00, 0xE8, 0xFF,
                               0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                               0x00, 0x00, 0x00, 0x00, 0xE8, 0xFF, 0xFE, 0xDA};

// Packets are filled under the builder's lock, as the connection's senders fill them: the timer
// thread may close the open frame at any moment.
void AddRead(ASPPacketBuilder& builder, std::uint16_t id, int hint = 0, std::uint16_t sid = 1)
{
    ASSERT_TRUE(builder.AddRead(id, sid));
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


class PacketBuilderTest : public testing::Test {
protected:
    iocp::IOCPPool pool{0};
    RecordingConnector connector{pool};
    RecordingConnection connection{connector};
};

TEST_F(PacketBuilderTest, SmallPacketsLeaveTogetherAfterTheFlushDelay)
{
    // In the link's own time: the frame leaves at the flush delay's tick, not a tick before.
    iocp::test::VirtualClock clock;
    ASPPacketBuilder builder(connection, iocp::LinkTiming{}, clock);
    AddRead(builder, 1);
    AddRead(builder, 2);
    AddRead(builder, 3);
    clock.RunUntil(iocp::kFlushDelayMs - 1);
    EXPECT_TRUE(connection.Writes().empty()) << "sent before the flush delay";
    clock.RunUntil(iocp::kFlushDelayMs);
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

// A link whose builder runs on a clock of the test's own, with the requests it sent, and a peer
// the test scripts: what a peer does and when the link is lost, to the millisecond, on any machine.
class VirtualLink {
public:
    struct Request {
        std::uint16_t id;
        std::uint16_t sid;
        bool read;
        std::uint32_t at; // when it left
    };
    using Packets = std::vector<std::tuple<std::uint8_t, std::uint16_t, std::uint16_t>>;

    explicit VirtualLink(iocp::LinkTiming timing = {}) : builder_(tap_, timing, clock_)
    {
        builder_.SetPacketFunction([this](ASPPacketBuilder&, const ASPPacket& p) {
            if (IsLostSignal(p) && losses_++ == 0)
                lostAt_ = clock_.Now();
        });
    }

    ASPPacketBuilder& Builder() { return builder_; }
    std::uint32_t Now() const { return clock_.Now(); }
    // The requests sent that the peer has not taken yet, oldest first.
    std::deque<Request>& Owed() { return owed_; }
    const std::vector<std::uint32_t>& FramesSentAt() const { return framesSentAt_; }
    std::optional<std::uint32_t> LostAt() const { return lostAt_; }
    int Losses() const { return losses_; }

    // A frame from the peer now, with the packets given.
    void Deliver(const Packets& packets)
    {
        iocp::AspFrameWriter writer;
        for (const auto& [type, id, sid] : packets)
            writer.AddPacket(type, id, sid, Bytes{1, 0, 0, 0});
        ::Deliver(builder_, writer.Finish());
    }
    // Answers the oldest `count` requests taken, in order: a read with its value (an error for
    // objects of id 0, which no peer has), a write with an acknowledge.
    void Answer(std::size_t count = 1)
    {
        Packets answers;
        for (; count > 0 && !owed_.empty(); --count) {
            const Request request = owed_.front();
            owed_.pop_front();
            const std::uint8_t type = !request.read ? 0x1B : request.id == 0 ? 0x1C : 0x1A;
            answers.emplace_back(type, request.id, request.sid);
        }
        if (!answers.empty())
            Deliver(answers);
    }
    // Every cycleMs from now until `until`, or until the link is lost: the builder's jobs due by
    // then, then script(*this).
    template <typename Script>
    void Run(std::uint32_t until, std::uint32_t cycleMs, Script&& script)
    {
        for (std::uint32_t at = clock_.Now(); at <= until && !lostAt_; at += cycleMs) {
            clock_.RunUntil(at);
            if (!lostAt_)
                script(*this);
            clock_.RunDue();
        }
    }

private:
    class Tap final : public iocp::Connection {
    public:
        Tap(iocp::Connector0& connector, VirtualLink& link) : Connection(connector), link_(link) {}
        void Flush() override
        {
            Bytes frame;
            TakeBuffer(frame);
            link_.framesSentAt_.push_back(link_.clock_.Now());
            iocp::AspForEachPacket(frame.data(), [&](const ASPPacket& p) {
                link_.owed_.push_back({p.Id(), p.Sid(), p.Kind() == iocp::AspKindRead, link_.clock_.Now()});
            });
        }

    private:
        VirtualLink& link_;
    };

    iocp::test::VirtualClock clock_;
    iocp::IOCPPool pool_{0};
    RecordingConnector connector_{pool_};
    Tap tap_{connector_, *this};
    std::deque<Request> owed_;
    std::vector<std::uint32_t> framesSentAt_;
    std::optional<std::uint32_t> lostAt_;
    int losses_ = 0;
    ASPPacketBuilder builder_; // last: its jobs end before the rest goes
};

// A load-all (1, 100), and its end marker (0, 999).
void AddLoad(ASPPacketBuilder& builder)
{
    builder.ExpectLoadAfterWrite(1, 100, 0, 999);
    AddInts(builder, 1, 1, 0, 100);
    AddRead(builder, 0, 0, 999);
}

// At the program's own timing (a keep-alive each second, a bound of 8 s): a peer that answers
// nothing owed is lost a bound after its last answer, whatever else it sends. The keep-alive leaves
// at 0; the script runs each 100 ms from 0.
TEST_F(PacketBuilderTest, APeerThatAnswersNothingOwedIsLostABoundAfterItsLastAnswer)
{
    using Script = std::function<void(VirtualLink&)>;
    const auto readEach = [](std::uint16_t id, std::uint16_t sid, Script then) -> Script {
        return [=](VirtualLink& link) {
            AddRead(link.Builder(), id, 0, sid);
            then(link);
        };
    };
    const Script nothing = [](VirtualLink&) {};
    const Script loadOnce = [](VirtualLink& link) {
        if (link.Now() == 0)
            AddLoad(link.Builder());
    };
    // At 100 the keep-alive sent at 0 is answered and the load-all acknowledged: its last proof.
    const auto afterTheLoadAll = [](std::function<VirtualLink::Packets(std::uint32_t)> sends) -> Script {
        return [sends](VirtualLink& link) {
            if (link.Now() == 0)
                AddLoad(link.Builder());
            if (link.Now() == 100)
                link.Deliver({{0x1C, 0, 0}, {0x1B, 1, 100}});
            else if (link.Now() > 100)
                link.Deliver(sends(link.Now()));
        };
    };
    struct Row {
        const char* name;
        Script script;
        std::uint32_t lostAt;
    };
    const Row rows[] = {
        {"silent while a read goes out each cycle", readEach(5, 1, nothing), 8000},
        {"an empty frame each cycle", [](VirtualLink& link) { link.Deliver({}); }, 8000},
        {"a value nobody asked for each cycle", readEach(5, 1, [](VirtualLink& link) { link.Deliver({{0x1A, 26, 10}}); }),
         8000},
        {"answers naming another object", readEach(5, 1, [](VirtualLink& link) { link.Deliver({{0x1A, 6, 1}}); }),
         8000},
        // The keep-alive sent at 0 is answered at once, the read behind it never; the keep-alives
        // that follow it each second are answered by the peer's network side.
        {"answers only the keep-alives",
         [](VirtualLink& link) {
             if (link.Now() == 0)
                 AddRead(link.Builder(), 5, iocp::kSendNowHint);
             std::erase_if(link.Owed(), [](const VirtualLink::Request& r) { return r.id != 0 || r.sid != 0; });
             link.Answer(link.Owed().size());
         },
         8000},
        // The peer answers the keep-alive at 100 and nothing after but pushes of (48, 100): the
        // read of (5, 1) behind it is due a bound later, however many pushes come.
        {"pushes of an object nobody reads",
         [](VirtualLink& link) {
             link.Deliver({{0x1A, 48, 100}});
             if (link.Now() == 0)
                 AddRead(link.Builder(), 5);
             if (link.Now() == 100)
                 link.Answer();
         },
         8100},
        // The load-all is acknowledged at 100, its marker never answered.
        {"nothing after the load-all's acknowledge",
         afterTheLoadAll([](std::uint32_t) { return VirtualLink::Packets{}; }), 8100},
        // Nothing arrives: the keep-alive that left at 0 is owed from then.
        {"nothing after its load-all", loadOnce, 8000},
    };
    for (const Row& row : rows) {
        VirtualLink link;
        link.Builder().SetKeepAlive(true);
        link.Run(20000, 100, row.script);
        EXPECT_EQ(link.LostAt(), row.lostAt) << row.name;
        EXPECT_EQ(link.Losses(), 1) << row.name;
    }
}

// A peer that answers in order, never letting the bound pass between two answers, keeps the link
// however long it owes: a minute of each row, at the program's own timing.
TEST_F(PacketBuilderTest, APeerThatAnswersInOrderKeepsTheLink)
{
    using Script = std::function<void(VirtualLink&)>;
    // One answer each paceMs, on a schedule of its own (the script runs each 10 ms).
    const auto paced = [](std::uint32_t paceMs, Script sends) -> Script {
        return [paceMs, sends, next = std::make_shared<std::uint32_t>(paceMs)](VirtualLink& link) {
            sends(link);
            if (link.Now() >= *next && !link.Owed().empty()) {
                link.Answer();
                *next += paceMs;
            }
        };
    };
    const auto once = [](Script first) -> Script {
        return [first](VirtualLink& link) {
            if (link.Now() == 0)
                first(link);
        };
    };
    // Its values of object `id` one each 40 ms after it acknowledged the load-all; what it was
    // asked before and after, in order.
    const auto loadsSlowly = [](std::uint16_t id) -> Script {
        return [id, values = std::make_shared<std::uint16_t>(0)](VirtualLink& link) {
            if (link.Now() == 0)
                AddLoad(link.Builder());
            if (link.Now() % 40 != 0)
                return;
            if (*values == 0) {
                if (link.Owed().size() >= 2) { // the keep-alive, the load-all
                    link.Answer(2);
                    ++*values;
                }
            } else if (*values <= 2000) {
                link.Deliver({{0x1A, id, (*values)++}});
            } else {
                link.Answer();
            }
        };
    };
    const Script flood = [](VirtualLink& link) {
        VirtualLink::Packets values;
        for (std::uint16_t sid = 0; sid < 40; ++sid)
            values.emplace_back(0x1A, std::uint16_t(sid % 2 ? 27 : 26), std::uint16_t(sid % 3));
        link.Deliver(values);
        AddRead(link.Builder(), 5);
        link.Answer(link.Owed().size());
    };
    struct Row {
        const char* name;
        Script script;
    };
    const Row rows[] = {
        {"answers each read at once", [](VirtualLink& link) {
             AddRead(link.Builder(), 5);
             link.Answer(link.Owed().size());
         }},
        // Each request is answered 4 s after it left.
        {"answers half the bound late", [](VirtualLink& link) {
             if (link.Now() % 100 == 0)
                 AddRead(link.Builder(), 5);
             std::size_t due = 0;
             while (due < link.Owed().size() && link.Now() - link.Owed()[due].at >= 4000)
                 ++due;
             link.Answer(due);
         }},
        {"works through a thousand reads, one each 40 ms", paced(40, once([](VirtualLink& link) {
             for (int read = 0; read < 1000; ++read)
                 AddRead(link.Builder(), std::uint16_t(1 + read % 50), 0, std::uint16_t(read / 50));
         }))},
        {"works through a thousand writes and a read behind them, one each 40 ms", paced(40, once([](VirtualLink& link) {
             for (std::uint16_t n = 1; n <= 1000; ++n)
                 AddInts(link.Builder(), 26, 1, 0, n);
             AddRead(link.Builder(), 5, 0, 1);
         }))},
        {"sends a load of 2000 values, one each 40 ms", loadsSlowly(20)},
        {"sends a load of 2000 values of objects nobody described", loadsSlowly(3000)},
        // It pushes (48, 102) each 500 ms and answers at once: the program reads (5, 1) and
        // (48, 102) each second.
        {"pushes an object it is read for, answering at once", [](VirtualLink& link) {
             if (link.Now() % 500 == 0)
                 link.Deliver({{0x1A, 48, 102}});
             if (link.Now() % 1000 == 0) {
                 AddRead(link.Builder(), 48, 0, 102);
                 AddRead(link.Builder(), 5);
             }
             link.Answer(link.Owed().size());
         }},
        // Twelve writes of 1 s each, a push of (48, 100) 2 s into them while the live reads wait
        // behind them: the push answers the read of (48, 100), and the writes' acknowledges, which
        // follow each second, keep the link.
        {"works through slow writes with a push among them", [](VirtualLink& link) {
             if (link.Now() == 0) {
                 for (int n = 0; n < 12; ++n)
                     AddInts(link.Builder(), 5, 1, 0, 10);
                 AddRead(link.Builder(), 48, 0, 100);
                 AddRead(link.Builder(), 48, 0, 102);
             }
             if (link.Now() == 2000)
                 link.Deliver({{0x1A, 48, 100}});
             if (link.Now() > 0 && link.Now() % 1000 == 0)
                 link.Answer();
         }},
        {"answers amid a flood of values", flood},
        {"answers one packet each 3 s", paced(3000, once([](VirtualLink& link) { AddRead(link.Builder(), 5); }))},
        {"answers one packet each 7.5 s", paced(7500, once([](VirtualLink& link) { AddRead(link.Builder(), 5); }))},
    };
    for (const Row& row : rows) {
        VirtualLink link;
        link.Builder().SetKeepAlive(true);
        link.Run(60000, 10, row.script);
        EXPECT_EQ(link.LostAt(), std::nullopt) << row.name;
        EXPECT_GT(link.FramesSentAt().size(), 1u) << row.name;
    }
}

// A peer that works off a burst of writes, one each 40 ms, and hangs after its thirtieth answer (at
// 1200): the read behind the writes is owed, and the link is lost a bound after that answer.
TEST_F(PacketBuilderTest, AHangInTheMiddleOfABurstOfWritesIsLostABoundAfterTheLastAnswer)
{
    VirtualLink link;
    link.Builder().SetKeepAlive(true);
    for (std::uint16_t n = 1; n <= 100; ++n)
        AddInts(link.Builder(), 26, 1, 0, n);
    AddRead(link.Builder(), 5, 0, 1);
    int answers = 0;
    link.Run(20000, 40, [&](VirtualLink& l) {
        if (l.Now() > 0 && answers < 30) {
            l.Answer();
            ++answers;
        }
    });
    EXPECT_EQ(link.LostAt(), 9200u);
    EXPECT_EQ(link.FramesSentAt().back(), 20u) << "no keep-alive behind the owed read";
}

// The keep-alive follows the last frame sent by an interval, but only once nothing that needs an
// answer is owed: a peer working through a long load gets none queued behind it, and keeps the
// link while its values come. Here the load's values come one each second for a minute.
TEST_F(PacketBuilderTest, NoKeepAliveQueuesBehindWhatThePeerOwes)
{
    VirtualLink link;
    link.Builder().SetKeepAlive(true);
    link.Run(0, 100, [](VirtualLink& l) { l.Answer(); }); // the keep-alive at 0, answered at once
    link.Run(2100, 100, [](VirtualLink& l) { l.Answer(l.Owed().size()); });
    EXPECT_EQ(link.FramesSentAt(), (std::vector<std::uint32_t>{0, 1000, 2000})) << "a keep-alive each second";
    AddLoad(link.Builder()); // leaves at 2120
    std::uint16_t values = 0;
    link.Run(70000, 100, [&](VirtualLink& l) {
        if (l.Now() == 2200)
            l.Answer(); // the load-all acknowledged
        else if (l.Now() > 2200 && l.Now() % 1000 == 0 && values < 60)
            l.Deliver({{0x1A, 20, ++values}});
        else if (values == 60 && l.Now() == 62500)
            l.Answer(l.Owed().size()); // the end marker
        else if (l.Now() > 62500)
            l.Answer(l.Owed().size());
    });
    EXPECT_EQ(link.LostAt(), std::nullopt);
    const auto& sent = link.FramesSentAt();
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ(sent[3], 2120u);
    ASSERT_GE(sent.size(), 5u);
    EXPECT_GE(sent[4], 62500u) << "nothing sent while the load was owed";
    EXPECT_LE(sent[4], 62500u + iocp::kKeepAliveIntervalMs / 4) << "the keep-alive resumes once it ended";
    for (std::size_t i = 5; i < sent.size(); ++i)
        EXPECT_EQ(sent[i] - sent[i - 1], std::uint32_t(iocp::kKeepAliveIntervalMs)) << "frame " << i;
}

// A peer that never answers: one keep-alive leaves, and the lost signal comes once, a bound after
// it; nothing follows.
TEST_F(PacketBuilderTest, ASilentPeerGetsOneKeepAliveAndOneLostSignal)
{
    VirtualLink link;
    link.Builder().SetKeepAlive(true);
    link.Run(20000, 100, [](VirtualLink&) {});
    EXPECT_EQ(link.LostAt(), 8000u);
    EXPECT_EQ(link.Losses(), 1);
    EXPECT_EQ(link.FramesSentAt(), (std::vector<std::uint32_t>{0}));
}

// While frames that the peer answers go out at least once an interval, no keep-alive goes out.
TEST_F(PacketBuilderTest, RegularTrafficSendsNoKeepAlive)
{
    VirtualLink link;
    link.Builder().SetKeepAlive(true);
    link.Run(10000, 100, [](VirtualLink& l) {
        if (l.Now() % 500 == 0)
            AddRead(l.Builder(), 5, iocp::kSendNowHint);
        l.Answer(l.Owed().size());
    });
    std::vector<std::uint32_t> expected = {0};
    for (std::uint32_t at = 0; at <= 10000; at += 500)
        expected.push_back(at);
    EXPECT_EQ(link.FramesSentAt(), expected) << "the keep-alive at 0 and a read each 500 ms";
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

// No frame leaves without a request: a send or a flush with nothing placed sends nothing, and the
// keep-alive goes out a second after the last frame that held one, as it would had nobody asked to
// send. The script runs each 100 ms; each keep-alive is answered within 100 ms.
TEST_F(PacketBuilderTest, AFrameHoldingNoPacketNeverLeaves)
{
    struct Row {
        const char* name;
        void (*emptyAsk)(ASPPacketBuilder&);
    };
    const Row rows[] = {
        {"a send at once", [](ASPPacketBuilder& builder) { builder.Send(iocp::kSendNowHint); }},
        {"a send after the flush delay", [](ASPPacketBuilder& builder) { builder.Send(0); }},
        {"the frame finished", [](ASPPacketBuilder& builder) { EXPECT_FALSE(builder.FinishFrame()); }},
    };
    for (const Row& row : rows) {
        VirtualLink link;
        link.Builder().SetKeepAlive(true);
        link.Run(3500, 100, [&](VirtualLink& at) {
            at.Answer(at.Owed().size());
            row.emptyAsk(at.Builder());
        });
        EXPECT_EQ(link.FramesSentAt(), (std::vector<std::uint32_t>{0, 1000, 2000, 3000})) << row.name;
        EXPECT_EQ(link.LostAt(), std::nullopt) << row.name;
    }
}

// A read is placed as asked, whatever the peer pushed: the object it names is read, and nothing
// in its place; it counts as owed from when it is placed until its answer.
TEST_F(PacketBuilderTest, AReadIsPlacedAsAskedAndOwedUntilItsAnswer)
{
    VirtualLink link;
    link.Deliver({{0x1A, 48, 102}});
    EXPECT_FALSE(link.Builder().ReadOwed(48, 102));
    AddRead(link.Builder(), 48, 0, 102);
    EXPECT_TRUE(link.Builder().ReadOwed(48, 102)) << "in the open frame";
    EXPECT_FALSE(link.Builder().ReadOwed(48, 101));
    link.Run(100, 100, [](VirtualLink&) {});
    ASSERT_EQ(link.Owed().size(), 1u);
    EXPECT_EQ(std::make_tuple(link.Owed()[0].id, link.Owed()[0].sid, link.Owed()[0].read),
              std::make_tuple(std::uint16_t{48}, std::uint16_t{102}, true));
    EXPECT_TRUE(link.Builder().ReadOwed(48, 102)) << "sent";
    link.Deliver({{0x1A, 48, 101}});
    EXPECT_TRUE(link.Builder().ReadOwed(48, 102)) << "another object's value answers nothing";
    link.Answer();
    EXPECT_FALSE(link.Builder().ReadOwed(48, 102));
}
