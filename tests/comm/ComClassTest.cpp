#include "comm/ComClass.h"

#include "IOCP/IOCPPool.h"
#include "base/Log.h"
#include "comm/ThreadExecutor.h"
#include "platform/TcpListener.h"
#include "sim/BuiltinObjects.h"
#include "sim/Simulator.h"

#include "support/FullListener.h"
#include "support/WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using comm::ComClass;
using Clock = std::chrono::steady_clock;

// What the owner of a ComClass heard, in order.
struct Event {
    char kind; // 'i' ints, 'f' floats, 'c' characters, 'a' acknowledge, 'e' error, 'C' change
    int id = 0;
    int sid = 0;
    std::vector<int> ints;
    std::vector<float> floats;
    std::string chars;
    int value = 0; // error code or connection change
};

class Recorder {
public:
    void Attach(ComClass& com)
    {
        com.SetIntFunction([this](int id, int sid, const std::vector<int>& v) {
            Add({'i', id, sid, v, {}, {}, 0});
        });
        com.SetFloatFunction([this](int id, int sid, const std::vector<float>& v) {
            Add({'f', id, sid, {}, v, {}, 0});
        });
        com.SetCharFunction([this](int id, int sid, const std::vector<char>& v) {
            Add({'c', id, sid, {}, {}, std::string(v.begin(), v.end()), 0});
        });
        com.SetAckFunction([this](int id, int sid) { Add({'a', id, sid, {}, {}, {}, 0}); });
        com.SetErrorFunction([this](int id, int sid, int code) { Add({'e', id, sid, {}, {}, {}, code}); });
        com.SetConChangeFunction([this](ComClass::_CON_CHANGE change) {
            Add({'C', 0, 0, {}, {}, {}, change});
        });
    }
    bool WaitFor(const std::function<bool(const std::vector<Event>&)>& done, int timeoutMs = 3000)
    {
        std::unique_lock lock(lock_);
        return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                                 [&] { return done(events_); });
    }
    bool WaitForCount(char kind, std::size_t count, int timeoutMs = 3000)
    {
        return WaitFor([&](const std::vector<Event>& events) { return Count(events, kind) >= count; },
                       timeoutMs);
    }
    // Until an answer of sub-id sid has come.
    bool WaitForSid(int sid)
    {
        return WaitFor([sid](const std::vector<Event>& events) {
            return std::any_of(events.begin(), events.end(), [sid](const Event& e) { return e.sid == sid; });
        });
    }
    std::vector<Event> Of(char kind) const
    {
        std::lock_guard guard(lock_);
        std::vector<Event> matching;
        for (const Event& event : events_)
            if (event.kind == kind)
                matching.push_back(event);
        return matching;
    }
    std::vector<Event> Answers() const
    {
        std::lock_guard guard(lock_);
        return AnswersIn(events_);
    }
    // Answers to requests, without connection changes and keep-alive answers.
    static std::vector<Event> AnswersIn(const std::vector<Event>& events)
    {
        std::vector<Event> answers;
        for (const Event& event : events)
            if (event.kind != 'C' && !(event.id == 0 && event.sid == 0))
                answers.push_back(event);
        return answers;
    }
    static std::size_t Count(const std::vector<Event>& events, char kind)
    {
        return static_cast<std::size_t>(
            std::count_if(events.begin(), events.end(), [kind](const Event& e) { return e.kind == kind; }));
    }

private:
    // Notifies under the lock: a waiter that returns may destroy the recorder at once.
    void Add(Event event)
    {
        std::lock_guard guard(lock_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

using testsupport::WaitUntil;

class ComClassTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        device = simulator.AddDevice("127.0.4.1", 0, 110, error);
        ASSERT_NE(device, nullptr) << error;
        simulator.Start();
        recorder.Attach(com);
    }
    void ConnectAndWait(ComClass& target, Recorder& heard)
    {
        ASSERT_EQ(target.Connect(0, device->Address(), device->Port()), 0);
        ASSERT_TRUE(heard.WaitForCount('C', 1));
        ASSERT_EQ(target.GetState(), comm::ComConnected);
    }
    void ConnectAndWait() { ConnectAndWait(com, recorder); }
    // Frames the device received after the connection's first keep-alive frame.
    std::vector<std::vector<sim::ReceivedPacket>> RequestFrames() const
    {
        std::vector<std::vector<sim::ReceivedPacket>> frames;
        for (auto& frame : device->ReceivedFrames())
            if (!(frame.size() == 1 && frame[0].id == 0 && frame[0].sid == 0))
                frames.push_back(frame);
        return frames;
    }

    iocp::IOCPPool pool{4};
    comm::ThreadExecutor executor;
    sim::BuiltinObjects objects;
    sim::Simulator simulator{objects};
    sim::SimDevice* device = nullptr;
    Recorder recorder;
    ComClass com{pool, executor};
};

// A flush delay far longer than a paused process's stop: packets sent one after another share
// their frame however the process is paused between them.
iocp::LinkTiming SlowFlush()
{
    iocp::LinkTiming timing;
    timing.flushDelayMs = 300;
    return timing;
}

TEST_F(ComClassTest, ReadsComeBackAsTypedAnswersInOrder)
{
    com.SetLinkTiming(SlowFlush());
    ConnectAndWait();
    EXPECT_EQ(com.GetHost(), "127.0.4.1");
    ASSERT_EQ(com.SendReadI32(1, 1, false), 0);
    ASSERT_EQ(com.SendReadI32(3, 2, false), 0);
    ASSERT_EQ(com.SendReadI32(2, 1, false), 0);
    ASSERT_EQ(com.SendReadI32(0, 999, true), 0);
    ASSERT_TRUE(recorder.WaitForSid(999));
    const auto answers = recorder.Answers();
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].kind, 'i');
    EXPECT_EQ(answers[0].ints, (std::vector<int>{110}));
    EXPECT_EQ(answers[1].kind, 'f');
    EXPECT_EQ(answers[1].floats.size(), 8u);
    EXPECT_EQ(answers[2].kind, 'c');
    EXPECT_EQ(answers[2].chars, "Simulated device");
    EXPECT_EQ(answers[3].kind, 'e');
    EXPECT_EQ(answers[3].id, 0);
    EXPECT_EQ(answers[3].value, sim::kSimErrorNoObject);
    const auto counters = com.GetCounters();
    EXPECT_EQ(counters.intAnswers, 1);
    EXPECT_EQ(counters.floatAnswers, 1);
    EXPECT_EQ(counters.charAnswers, 1);
    EXPECT_GE(counters.errors, 1);
    // All four requests travelled in one frame.
    const auto frames = RequestFrames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].size(), 4u);
}

// An owner function that throws loses its one answer; the frame's other answers and the link
// go on.
TEST_F(ComClassTest, AnOwnerFunctionThatThrowsLosesOnlyItsAnswer)
{
    ConnectAndWait();
    com.SetIntFunction([](int, int, const std::vector<int>&) { throw std::length_error("owner failed"); });
    ASSERT_EQ(com.SendReadI32(1, 1, false), 0);
    ASSERT_EQ(com.SendReadI32(3, 2, false), 0);
    ASSERT_EQ(com.SendReadI32(0, 999, true), 0);
    ASSERT_TRUE(recorder.WaitForSid(999));
    const auto answers = recorder.Answers();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].kind, 'f');
    EXPECT_EQ(answers[1].kind, 'e');
    EXPECT_EQ(com.GetState(), comm::ComConnected);

    recorder.Attach(com);
    ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    EXPECT_TRUE(recorder.WaitForCount('i', 1));
}

TEST_F(ComClassTest, WritesAreAcknowledgedStoredOrRefused)
{
    ConnectAndWait();
    struct Row {
        const char* name;
        std::function<int()> write;
        char answer;
        int code;
    };
    const Row rows[] = {
        {"ints", [&] { return com.WriteI32s(4, 1, {1, -2, 3, 4}, true); }, 'a', 0},
        {"floats", [&] { return com.WriteFloats(3, 1, {-6.5f}, true); }, 'a', 0},
        {"string up to its NUL", [&] { return com.WriteString(2, 1, {'S', 't', 'a', 'g', 'e', '\0', 'x'}, true); }, 'a', 0},
        {"unknown object", [&] { return com.WriteI32s(77, 1, {1}, true); }, 'e', sim::kSimErrorNoObject},
        {"wrong element type", [&] { return com.WriteFloats(4, 1, {1.0f}, true); }, 'e', sim::kSimErrorWrongType},
    };
    for (const Row& row : rows) {
        const std::size_t before = recorder.Answers().size();
        ASSERT_EQ(row.write(), 0) << row.name;
        ASSERT_TRUE(recorder.WaitFor([&](auto& events) { return Recorder::AnswersIn(events).size() > before; }))
            << row.name;
        const Event answer = recorder.Answers().back();
        EXPECT_EQ(answer.kind, row.answer) << row.name;
        EXPECT_EQ(answer.value, row.code) << row.name;
    }
    EXPECT_EQ(device->Store().Read(4, 1)->value,
              sim::SimObject::Ints(4, 1, {1, -2, 3, 4}).value);
    EXPECT_EQ(device->Store().Read(3, 1)->value, sim::SimObject::Floats(3, 1, {-6.5f}).value);
    EXPECT_EQ(device->Store().Read(2, 1)->value, sim::SimObject::Text(2, 1, "Stage").value);
    EXPECT_EQ(com.GetCounters().acknowledges, 3);
}

TEST_F(ComClassTest, PacketsCoalesceUntilTheFramePassesTheLimit)
{
    com.SetLinkTiming(SlowFlush());
    ConnectAndWait();
    const std::vector<int> hundred(100, 7); // 412-byte packets
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(com.WriteI32s(4, 1, {i, i, i, i}, false), 0);
    ASSERT_TRUE(recorder.WaitForCount('a', 3));
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(com.WriteI32s(80, static_cast<std::uint16_t>(i), hundred, false), 0);
    ASSERT_TRUE(recorder.WaitForCount('e', 4));
    const auto frames = RequestFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].size(), 3u); // held for the flush delay
    EXPECT_EQ(frames[1].size(), 4u); // 8 + 4 * 412 bytes > 1400: sent with the fourth packet
}

TEST_F(ComClassTest, KeepAliveAnswersKeepTheLinkAndAcknowledgeOfZeroIsNoLoss)
{
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 100;
    com.SetLinkTiming(timing);
    device->Store().Put(sim::SimObject::Ints(0, 0, {}));
    ConnectAndWait();
    ASSERT_EQ(com.WriteI32s(0, 0, {}, true), 0);
    ASSERT_TRUE(recorder.WaitForCount('a', 1));
    // More keep-alive reads of (0, 0) answered than would end an unanswered link.
    EXPECT_TRUE(recorder.WaitForCount('i', 2 * iocp::kMaxUnansweredKeepAlives, 20000));
    EXPECT_EQ(com.GetState(), comm::ComConnected);
    EXPECT_EQ(recorder.Of('C').size(), 1u);
}

// A device that sends no frame is lost within the keep-alive bound: by the count of keep-alives
// gone out unanswered or, should the timer run late, by the clock; never before the bound's
// keep-alives could have gone out, and never after more of them (counted, as a late timer makes
// the loss later by the clock of a busy machine).
TEST_F(ComClassTest, SilentOrGarbageSendingDeviceIsLostWithinTheKeepAliveBound)
{
    struct Row {
        const char* name;
        bool silent;
        int garbage;
    };
    const Row rows[] = {{"silent", true, sim::GarbageNone}, {"garbage", false, sim::GarbageReplace}};
    iocp::LinkTiming timing;
    timing.keepAliveIntervalMs = 50;
    const auto interval = std::chrono::milliseconds(timing.keepAliveIntervalMs);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        device->Faults().silent = row.silent;
        device->Faults().garbage = row.garbage;
        device->ClearReceived();
        ComClass probe(pool, executor);
        Recorder heard;
        heard.Attach(probe);
        probe.SetLinkTiming(timing);
        const auto start = Clock::now(); // before the first keep-alive
        ConnectAndWait(probe, heard);
        ASSERT_TRUE(heard.WaitForCount('C', 2, 10000));
        const auto lostAfter = Clock::now() - start;
        EXPECT_EQ(heard.Of('C')[1].value, ComClass::CON_DISCONNECTED);
        EXPECT_GE(lostAfter, interval * (timing.maxUnansweredKeepAlives - 1) - std::chrono::milliseconds(2));
        EXPECT_TRUE(WaitUntil([&] { return probe.GetState() == comm::ComIdle; }));
        // The device counts what it received once it has read the link to its end; the last
        // keep-alive may be cut off by the reset that closes the link. The one probe sent half the
        // bound in may leave in a frame of its own.
        ASSERT_TRUE(WaitUntil([&] { return device->OpenConnections() == 0; }));
        const std::size_t frames = device->ReceivedFrames().size();
        EXPECT_GE(frames, 1u);
        EXPECT_LE(frames, static_cast<std::size_t>(timing.maxUnansweredKeepAlives) + 1);
        EXPECT_TRUE(heard.Answers().empty());
        EXPECT_EQ(probe.SendReadI32(1, 1, true), -1);
    }
}

TEST_F(ComClassTest, GarbageBeforeAnswersIsSkipped)
{
    device->Faults().garbage = sim::GarbagePrefix;
    ConnectAndWait();
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    ASSERT_TRUE(recorder.WaitForCount('i', 5));
    EXPECT_EQ(com.GetState(), comm::ComConnected);
}

TEST_F(ComClassTest, PeerClosingMidFrameIsALossThatReconnectRepairs)
{
    device->Faults().dropAfterFrames = 2; // the keep-alive, then our read
    device->Faults().dropMidFrame = true;
    ConnectAndWait();
    ASSERT_EQ(com.SendReadI32(3, 2, true), 0);
    ASSERT_TRUE(recorder.WaitForCount('C', 2));
    EXPECT_EQ(com.GetState(), comm::ComLost);
    EXPECT_TRUE(recorder.Answers().empty());
    EXPECT_EQ(com.SendReadI32(1, 1, true), -1);

    device->Faults().dropAfterFrames = 0;
    ASSERT_EQ(com.Reconnect(), 0);
    ASSERT_TRUE(WaitUntil([&] { return com.GetState() == comm::ComConnected; }));
    ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    ASSERT_TRUE(recorder.WaitForCount('i', 1));
    EXPECT_EQ(device->Connections(), 2);
}

TEST_F(ComClassTest, LateAndErrorAnswersKeepTheirOrder)
{
    device->Faults().answerDelayMs = 40;
    ConnectAndWait();
    device->Faults().errorAnswers = true;
    const auto start = Clock::now();
    for (int sid = 1; sid <= 3; ++sid)
        ASSERT_EQ(com.SendReadI32(1, sid, false), 0);
    ASSERT_TRUE(recorder.WaitFor([&](auto& events) { return Recorder::AnswersIn(events).size() >= 3; }));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(40));
    const auto answers = recorder.Answers();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(answers[i].kind, 'e');
        EXPECT_EQ(answers[i].sid, i + 1);
        EXPECT_EQ(answers[i].value, sim::kSimErrorForced);
    }
}

TEST_F(ComClassTest, StateRulesOfConnectDisconnectAndSend)
{
    EXPECT_EQ(com.SendReadI32(1, 1, true), -1);
    EXPECT_EQ(com.Reconnect(), -2);
    EXPECT_EQ(com.GetState(), comm::ComIdle);
    ConnectAndWait();
    EXPECT_EQ(com.Connect(0, device->Address(), device->Port()), -4);
    EXPECT_EQ(com.WriteI32s(4, 1, std::vector<int>(iocp::kAspMaxPayloadSize / 4 + 1), true), -1);
    EXPECT_EQ(com.Disconnect(false), 1);
    EXPECT_EQ(com.Disconnect(false), 0);
    ASSERT_TRUE(recorder.WaitForCount('C', 2));
    EXPECT_TRUE(WaitUntil([&] { return com.GetState() == comm::ComIdle; }));
    // A new connection after a finished close.
    ASSERT_EQ(com.Reconnect(), 0);
    EXPECT_TRUE(WaitUntil([&] { return com.GetState() == comm::ComConnected; }));
}

TEST_F(ComClassTest, ConnectWhileAClosingIsUnderWayFinishesItFirst)
{
    ConnectAndWait();
    ASSERT_EQ(com.Disconnect(false), 1);
    ASSERT_EQ(com.Connect(0, device->Address(), device->Port()), 0);
    EXPECT_TRUE(WaitUntil([&] { return com.GetState() == comm::ComConnected; }));
    ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    EXPECT_TRUE(recorder.WaitForCount('i', 1));
    EXPECT_EQ(device->Connections(), 2);
}

// Connects return at once; a refused or timed-out attempt reaches the owner as a disconnection
// and leaves the object idle, ready for the next attempt.
TEST_F(ComClassTest, FailedConnectsEndAsynchronouslyInADisconnectionAndIdle)
{
    platform::TcpListener closed;
    ASSERT_EQ(closed.Listen("127.0.4.2", 0), 0);
    const int closedPort = closed.Port();
    closed.Close();
    testsupport::FullListener full;
    ASSERT_EQ(full.Open("127.0.4.3"), 0);
    struct Row {
        const char* name;
        const char* host;
        int port;
        int leastMs;
    };
    const Row rows[] = {
        {"refused", "127.0.4.2", closedPort, 0},
        {"timed out", "127.0.4.3", full.Port(), iocp::kConnectTimeoutMs - 20},
    };
    std::size_t reports = 0;
    for (const Row& row : rows) {
        const auto start = Clock::now();
        ASSERT_EQ(com.Connect(0, row.host, row.port), 0) << row.name;
        // Connect returns without waiting for the connection or its time-out: a connect to the full
        // listener is still pending, nothing reported.
        if (row.leastMs > 0) {
            EXPECT_EQ(recorder.Of('C').size(), reports) << row.name;
        }
        ASSERT_TRUE(recorder.WaitForCount('C', ++reports, iocp::kConnectTimeoutMs + 2000)) << row.name;
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(row.leastMs)) << row.name;
        EXPECT_EQ(recorder.Of('C').back().value, ComClass::CON_DISCONNECTED) << row.name;
        EXPECT_TRUE(WaitUntil([&] { return com.GetState() == comm::ComIdle; })) << row.name;
    }
    EXPECT_EQ(com.Connect(0, "no-such-host", 2101), -3);
    ASSERT_EQ(com.Connect(0, device->Address(), device->Port()), 0);
    ASSERT_TRUE(recorder.WaitForCount('C', ++reports));
    EXPECT_EQ(recorder.Of('C').back().value, ComClass::CON_CONNECTED);
}

TEST_F(ComClassTest, ReconnectOfALostLinkThatFailsIsReportedAndCanBeRepeated)
{
    ConnectAndWait();
    device->Faults().dropAfterFrames = 1;
    ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    ASSERT_TRUE(recorder.WaitForCount('C', 2));
    ASSERT_EQ(com.GetState(), comm::ComLost);
    std::string error;
    ASSERT_TRUE(simulator.MoveDevice(0, "127.0.4.9", error)) << error; // nobody listens any more
    ASSERT_EQ(com.Reconnect(), 0);
    ASSERT_TRUE(recorder.WaitForCount('C', 3));
    EXPECT_EQ(recorder.Of('C').back().value, ComClass::CON_DISCONNECTED);
    EXPECT_EQ(com.GetState(), comm::ComLost);
    device->Faults().dropAfterFrames = 0;
    ASSERT_TRUE(simulator.MoveDevice(0, "127.0.4.1", error)) << error;
    ASSERT_EQ(com.Reconnect(), 0);
    ASSERT_TRUE(recorder.WaitForCount('C', 4));
    EXPECT_EQ(recorder.Of('C').back().value, ComClass::CON_CONNECTED);
}

// Two small writes within the flush delay, the second of the largest payload: the open frame
// leaves first, so that no frame grows past what a receiver accepts.
TEST_F(ComClassTest, APacketThatWouldOverfillTheOpenFrameGoesIntoTheNextOne)
{
    device->Store().Put(sim::SimObject::Ints(11, 0, {0}));
    device->Store().Put(sim::SimObject::Ints(12, 0, std::vector<int>(iocp::kAspMaxPayloadSize / 4)));
    ConnectAndWait();
    std::vector<int> large(iocp::kAspMaxPayloadSize / 4);
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = static_cast<int>(i) - 7;
    ASSERT_EQ(com.WriteI32s(11, 0, {1}, false), 0);
    ASSERT_EQ(com.WriteI32s(12, 0, large, false), 0);
    ASSERT_TRUE(recorder.WaitForCount('a', 2));
    EXPECT_EQ(device->Store().Read(11, 0)->value, sim::SimObject::Ints(11, 0, {1}).value);
    EXPECT_EQ(device->Store().Read(12, 0)->value, sim::SimObject::Ints(12, 0, large).value);
    EXPECT_EQ(RequestFrames().size(), 2u);
}

TEST_F(ComClassTest, PickConnectionHandsALiveLinkToAnotherOwner)
{
    ComClass probe(pool, executor);
    Recorder probeHeard;
    probeHeard.Attach(probe);
    ConnectAndWait(probe, probeHeard);

    std::vector<std::string> lines;
    base::SetLogSink([&](std::string_view line) { lines.emplace_back(line); });
    ComClass idle(pool, executor);
    EXPECT_EQ(com.PickConnection(idle), -1);
    base::SetLogSink({});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "ComClass::PickConnection: ERROR pb is NULL\r\n");

    ASSERT_EQ(com.PickConnection(probe), 0);
    EXPECT_EQ(probe.GetState(), comm::ComIdle);
    EXPECT_EQ(com.GetState(), comm::ComConnected);
    ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    ASSERT_TRUE(recorder.WaitForCount('i', 1));
    EXPECT_TRUE(probeHeard.Answers().empty());
}

// Answers already on their way to the old owner when the link is handed over reach the new one,
// also when the old owner is destroyed right after the hand-over.
TEST_F(ComClassTest, AnswersInFlightDuringAHandOverReachTheNewOwner)
{
    constexpr int kRounds = 20;
    constexpr int kReads = 30;
    std::atomic<int> answers{0};
    for (int round = 0; round < kRounds; ++round) {
        ComClass owner(pool, executor);
        owner.SetIntFunction([&](int, int, const std::vector<int>&) { ++answers; });
        {
            ComClass probe(pool, executor);
            probe.SetIntFunction([&](int, int, const std::vector<int>&) { ++answers; });
            ASSERT_EQ(probe.Connect(0, device->Address(), device->Port()), 0);
            ASSERT_TRUE(WaitUntil([&] { return probe.GetState() == comm::ComConnected; }));
            answers = 0;
            for (int i = 0; i < kReads; ++i)
                ASSERT_EQ(probe.SendReadI32(1, 1, true), 0);
            ASSERT_EQ(owner.PickConnection(probe), 0) << round;
        }
        EXPECT_TRUE(WaitUntil([&] { return answers == kReads; })) << round << ": " << answers;
        EXPECT_EQ(owner.GetState(), comm::ComConnected) << round;
    }
}

// A new owner that is connected itself gives its own link up, silently, for the one it takes.
TEST_F(ComClassTest, PickConnectionOntoAConnectedOwnerClosesItsOwnLink)
{
    ConnectAndWait();
    ComClass probe(pool, executor);
    Recorder probeHeard;
    probeHeard.Attach(probe);
    ConnectAndWait(probe, probeHeard);
    ASSERT_TRUE(WaitUntil([&] { return device->Connections() == 2; }));

    ASSERT_EQ(com.PickConnection(probe), 0);
    EXPECT_EQ(com.GetState(), comm::ComConnected);
    EXPECT_EQ(probe.GetState(), comm::ComIdle);
    ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    ASSERT_TRUE(recorder.WaitForCount('i', 1));
    EXPECT_EQ(recorder.Of('C').size(), 1u); // no word of the link given up

    // The probe connects again and both links carry their own traffic.
    ASSERT_EQ(probe.Connect(0, device->Address(), device->Port()), 0);
    ASSERT_TRUE(probeHeard.WaitForCount('C', 2));
    ASSERT_EQ(probe.GetState(), comm::ComConnected);
    ASSERT_EQ(probe.SendReadI32(1, 1, true), 0);
    ASSERT_EQ(com.SendReadI32(1, 1, true), 0);
    EXPECT_TRUE(probeHeard.WaitForCount('i', 1));
    EXPECT_TRUE(recorder.WaitForCount('i', 2));
}

// The owner's functions run with no lock of the object held: they may close the link.
TEST_F(ComClassTest, OwnerFunctionsMayDisconnectOrKillFromInsideAnAnswer)
{
    for (const bool kill : {false, true}) {
        ComClass probe(pool, executor);
        Recorder heard;
        heard.Attach(probe);
        ConnectAndWait(probe, heard);
        std::atomic<int> answers{0};
        probe.SetIntFunction([&](int, int, const std::vector<int>&) {
            ++answers;
            probe.Disconnect(kill);
        });
        ASSERT_EQ(probe.SendReadI32(1, 1, true), 0);
        EXPECT_TRUE(WaitUntil([&] { return probe.GetState() == comm::ComIdle; })) << kill;
        EXPECT_EQ(answers, 1) << kill;
        EXPECT_EQ(probe.SendReadI32(1, 1, true), -1) << kill;
    }
}

// Quitting the program kills every link in turn: every device's connection ends. How long that
// takes is measured by the link benchmark.
TEST_F(ComClassTest, KillingAHundredLiveLinksEndsEachConnection)
{
    std::vector<std::unique_ptr<ComClass>> links;
    for (int i = 0; i < 100; ++i) {
        links.push_back(std::make_unique<ComClass>(pool, executor));
        ASSERT_EQ(links.back()->Connect(0, device->Address(), device->Port()), 0);
    }
    ASSERT_TRUE(WaitUntil([&] {
        return std::all_of(links.begin(), links.end(),
                           [](auto& link) { return link->GetState() == comm::ComConnected; });
    }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return device->OpenConnections() == 100; }));
    links.clear();
    EXPECT_TRUE(WaitUntil([&] { return device->OpenConnections() == 0; }));
}

TEST_F(ComClassTest, KillEndsTheLinkWithoutTellingTheOwner)
{
    ConnectAndWait();
    com.Kill();
    EXPECT_EQ(com.GetState(), comm::ComIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(recorder.Of('C').size(), 1u);
}

} // namespace
