/*
 * Plays a scenario as an event loop in virtual time and turns what happened into a Result.
 * World::Run jumps the clock from one due moment to the next: packets due from the peer go through
 * Deliver into the real builder, and frames the builder flushes come back through Wire and
 * FrameLeft to the peer during the same call. The record and the checks are told of both
 * directions, in a set order around each step. The free function Run does this twice, with the
 * load acknowledge moved in the second run, and merges the breaks found in either.
 */
#include "LinkModel.h"

#include "FakeConnection.h"
#include "LinkModelPeer.h"
#include "LinkModelProgram.h"
#include "LinkModelProperties.h"
#include "LinkModelRecord.h"
#include "VirtualClock.h"

#include "IOCP/AspFrame.h"
#include "IOCP/BufferStream.h"
#include "IOCP/Connection.h"
#include "IOCP/IOCPPool.h"
#include "IOCP/PacketBuilder.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace linkmodel {

namespace {

using Bytes = std::vector<std::uint8_t>;

// The link's socket: every frame reaches the peer as it leaves.
class Wire final : public iocp::Connection {
public:
    Wire(iocp::Connector0& connector, std::function<void(const std::uint8_t*)> onFrame)
        : Connection(connector), onFrame_(std::move(onFrame))
    {
    }
    void Flush() override
    {
        Bytes bytes;
        TakeBuffer(bytes);
        // The scanner lives for one flush, so nothing is carried over: a frame has to lie whole
        // within the bytes of a single flush to reach onFrame_.
        iocp::AspFrameScanner scanner;
        scanner.Scan(bytes.data(), bytes.size(), [&](const std::uint8_t* frame, std::size_t) { onFrame_(frame); });
    }

private:
    std::function<void(const std::uint8_t*)> onFrame_;
};

// World's initializer list calls this on program_ to build record_, so program_ has to be declared
// before record_.
std::vector<std::uint32_t> CycleKeys(const std::vector<CycleRead>& cycle)
{
    std::vector<std::uint32_t> keys;
    for (const CycleRead& read : cycle)
        keys.push_back(read.key);
    return keys;
}

// What one run came to.
struct Ending {
    std::optional<Time> lostAt;
    // One entry per load in the order the program made them; an entry without a value is skipped
    // by Compare and counted neither as answered nor as refused.
    std::vector<std::optional<Outcome>> outcomes;
    std::string violation;
    std::string broken;
    bool pushesReadObjects = false;
    std::optional<std::int64_t> lossMarginMs;
    bool lossExcused = false; // lost where (a) allows it, as a push was taken for a read's answer
};

// The link, its peer and the program, in the run's own time.
class World {
public:
    World(const Scenario& scenario, std::ostream* trace);
    Ending Run();

private:
    void FrameLeft(const std::uint8_t* frame);
    void RequestLeft(const iocp::ASPPacket& packet, Time now);
    void Deliver(const Emission& emission);
    std::optional<Time> NextMoment(Time nextTick);

    // Held by reference, so the scenario must outlive the World. The order of the members below
    // matters too: times_ is computed from timing_, builder_ takes wire_ and clock_, program_
    // takes builder_, and checks_ takes record_ and program_.
    const Scenario& scenario_;
    std::ostream* trace_;
    const iocp::LinkTiming timing_{};
    const LinkTimes times_;
    iocp::test::VirtualClock clock_{0};
    Peer peer_;
    // With zero threads the pool starts no worker, so the pool adds no concurrency to the run.
    iocp::IOCPPool pool_{0};
    iocp::test::RecordingConnector connector_{pool_};
    Wire wire_;
    iocp::ASPPacketBuilder builder_;
    Program program_;
    PeerRecord record_;
    PropertyCheck checks_;
};

// The wire's callback captures this and uses program_, record_ and checks_, which are built after
// wire_. No frame may therefore leave before they exist, and a World must stay where it was
// constructed.
World::World(const Scenario& scenario, std::ostream* trace)
    : scenario_(scenario)
    , trace_(trace)
    , times_{static_cast<std::uint32_t>(timing_.keepAliveIntervalMs * timing_.maxUnansweredKeepAlives),
             static_cast<std::uint32_t>(timing_.keepAliveIntervalMs), static_cast<std::uint32_t>(timing_.flushDelayMs)}
    , peer_(scenario.peer, 0)
    , wire_(connector_, [this](const std::uint8_t* frame) { FrameLeft(frame); })
    , builder_(wire_, timing_, clock_)
    , program_(scenario.program, builder_)
    , record_(CycleKeys(program_.Cycle()), times_.boundMs)
    , checks_(record_, program_, times_)
{
    builder_.SetPacketFunction(
        [this](iocp::ASPPacketBuilder&, const iocp::ASPPacket& packet) { program_.Received(packet, clock_.Now()); });
}

// All packets of one frame share one leaving time and reach the peer in frame order. The count
// goes to the checks last, so a frame that carried no request is reported with 0.
void World::FrameLeft(const std::uint8_t* frame)
{
    const Time now = clock_.Now();
    int packets = 0;
    iocp::AspForEachPacket(frame, [&](const iocp::ASPPacket& packet) {
        ++packets;
        RequestLeft(packet, now);
    });
    checks_.FrameLeft(now, packets);
}

void World::RequestLeft(const iocp::ASPPacket& packet, Time now)
{
    // The index is the number of requests recorded so far, so the first request is #0. It ties the
    // peer's answers and its per-request choices to this request, which is why Sent must follow
    // for each one before the next is numbered.
    const Request request{record_.Requests(), now, KeyOf(packet.Id(), packet.Sid()), packet.Kind() == iocp::AspKindRead};
    const bool keepAlive = request.read && request.key == objects::kKeepAlive;
    // Told before the peer takes the request and the record holds it, so the check sees what was
    // owed without this keep-alive; KeepAliveLeft follows once it is recorded.
    if (keepAlive)
        checks_.KeepAliveLeaving(now);
    const Peer::Taken taken = peer_.Take(request);
    record_.Sent(request, taken.packets, taken.dropped);
    if (trace_)
        *trace_ << now << " -> #" << request.index << (request.read ? " read " : " write ") << IdOf(request.key) << ","
                << SidOf(request.key) << " (" << taken.packets << (taken.dropped ? ", dropped" : "") << ")\n";
    if (keepAlive)
        checks_.KeepAliveLeft(now);
    const auto& cycle = program_.Cycle();
    if (request.read && std::any_of(cycle.begin(), cycle.end(), [&](const CycleRead& read) { return read.key == request.key; }))
        checks_.CycleReadLeft(request.key, now);
}

// The packet is entered in the record before the link sees it, so a request the link sends from
// inside Receive already finds it there.
void World::Deliver(const Emission& emission)
{
    record_.Arrived(emission);
    if (trace_) {
        // Indexed by the value of Emission::Source, so the order of the names has to follow that
        // enum.
        const char* sources[] = {"answer", "push", "network"};
        *trace_ << emission.arrives << " <- " << sources[static_cast<int>(emission.source)] << " "
                << (emission.type == kValue ? "value " : emission.type == kAck ? "ack " : "error ") << IdOf(emission.key)
                << "," << SidOf(emission.key);
        if (emission.source != Emission::Source::Push)
            *trace_ << " of #" << emission.request << (emission.last ? "" : " (more)");
        *trace_ << " sent " << emission.sent << "\n";
    }
    iocp::AspFrameWriter writer;
    const std::uint8_t payload[] = {1, 0, 0, 0};
    writer.AddPacket(emission.type, IdOf(emission.key), SidOf(emission.key), payload);
    const Bytes frame = writer.Finish();
    iocp::BufferStream in;
    in.Put(frame.data(), frame.size());
    in.SetSize(frame.size());
    // Back to the start, so that Receive reads the frame from its first byte.
    in.Seek(0);
    // Taken before Receive, so the check can compare it with the count afterwards and see whether
    // the packet reached the program.
    const std::size_t before = program_.PacketsReceived();
    builder_.Receive(in);
    checks_.Delivered(emission, before, clock_.Now());
    if (trace_) // what the link made of it, for whoever reads the trace
        *trace_ << "    link: position #" << builder_.Position() - 1 << ", last answered #"
                << static_cast<std::int64_t>(builder_.LastAnswered()) - 1 << "\n";
}

// Picks the earliest of the next tick, the clock's next timer, the peer's next arrival and the
// checks' next deadline. Timers and arrivals already overdue are moved up to now, so time never
// runs backwards: at 450 with a timer due at 430 and a tick at 500, the answer is 450. A deadline
// not after now is ignored, or it would hold the loop at the same moment.
std::optional<Time> World::NextMoment(Time nextTick)
{
    Time next = nextTick;
    const Time now = clock_.Now();
    for (const std::optional<Time> at : {clock_.NextDue(), peer_.NextArrival()})
        if (at)
            next = std::min(next, std::max(*at, now));
    // A deadline of the properties is looked at once it passed (a passed one is a violation).
    if (const std::optional<Time> look = checks_.NextLook(); look && *look > now)
        next = std::min(next, *look);
    // A moment exactly at lengthMs is still played; a later one ends the run.
    return next <= scenario_.lengthMs ? std::optional(next) : std::nullopt;
}

Ending World::Run()
{
    builder_.SetKeepAlive(true);
    Time nextTick = Program::kTickMs;
    while (program_.LostAt() == std::nullopt) {
        const std::optional<Time> now = NextMoment(nextTick);
        if (!now)
            break;
        clock_.SetNow(*now);
        checks_.Look(*now); // the deadlines that passed before anything happens now
        // Arrivals returns a finished list, so what a delivery causes to arrive at this same
        // moment is picked up by another pass of the loop with the clock unchanged. After a loss
        // the rest of the list is discarded.
        for (const Emission& emission : peer_.Arrivals(*now))
            if (!program_.LostAt())
                Deliver(emission);
        // Equality is enough because NextMoment never returns a time past nextTick. Advancing it
        // here also keeps a second pass at the same moment from ticking twice.
        if (*now == nextTick && !program_.LostAt()) {
            program_.Tick(*now);
            nextTick += Program::kTickMs;
        }
        // Timers run last, so an answer arriving at the moment a timer is due is counted before
        // the timer acts.
        if (!program_.LostAt())
            clock_.RunDue();
    }
    if (program_.LostAt())
        checks_.Lost(*program_.LostAt());
    if (trace_)
        *trace_ << "lost: " << (program_.LostAt() ? std::to_string(*program_.LostAt()) : "no") << "\n";
    // The outcomes are judged only now, after a loss has been reported, and before the violation
    // is read below.
    checks_.Outcomes();
    Ending ending;
    ending.lostAt = program_.LostAt();
    for (const Program::Load& load : program_.Loads())
        ending.outcomes.push_back(load.outcome);
    ending.violation = checks_.Violation();
    ending.broken = checks_.Broken();
    ending.pushesReadObjects = record_.PushedReadObject();
    ending.lossMarginMs = checks_.LossMarginMs();
    ending.lossExcused = checks_.LossExcused();
    return ending;
}

// (h): the two runs end alike.
std::string Compare(const Ending& first, const Ending& second)
{
    // When just one run was lost, this is that run, and its excuse is the one that counts. Only
    // whether a run was lost is compared, not when.
    const Ending& lost = first.lostAt ? first : second;
    if (first.lostAt.has_value() != second.lostAt.has_value() && !lost.lossExcused)
        return "(h) lost with the loads acknowledged " + std::string(first.lostAt ? "as chosen" : "the other way")
               + " only";
    // A run that was lost early may have made fewer loads: with 2 in one and 3 in the other, the
    // first 2 are compared, and of those only the ones with an outcome in both.
    const std::size_t loads = std::min(first.outcomes.size(), second.outcomes.size());
    for (std::size_t i = 0; i < loads; ++i)
        if (first.outcomes[i] && second.outcomes[i] && *first.outcomes[i] != *second.outcomes[i])
            return "(h) load " + std::to_string(i + 1) + " came to " + std::to_string(int(*first.outcomes[i]))
                   + " with its acknowledge as chosen, to " + std::to_string(int(*second.outcomes[i])) + " the other way";
    return {};
}

} // namespace

// Breaks are gathered from both runs, but the loss, its margin and the load counts describe the
// scenario as chosen. The second run is never traced.
Result Run(const Scenario& scenario, std::ostream* trace)
{
    Result result;
    result.peer = scenario.peer.kind;
    result.run = Describe(scenario);
    const Ending chosen = World(scenario, trace).Run();
    Scenario other = scenario;
    other.peer.ackLoadAfterValues = !scenario.peer.ackLoadAfterValues;
    const Ending otherWay = World(other, nullptr).Run();
    result.violation = chosen.violation;
    result.broken = chosen.broken;
    if (!otherWay.violation.empty()) {
        result.violation += (result.violation.empty() ? "" : "; ") + otherWay.violation + " (loads acknowledged the other way)";
        // Each letter is added once, so a property broken in both runs is listed a single time.
        for (const char property : otherWay.broken)
            if (result.broken.find(property) == std::string::npos)
                result.broken += property;
    }
    if (const std::string unlike = Compare(chosen, otherWay); !unlike.empty()) {
        result.violation += (result.violation.empty() ? "" : "; ") + unlike;
        result.broken += 'h';
    }
    result.lost = chosen.lostAt.has_value();
    result.lossExcused = chosen.lossExcused;
    result.lostAt = chosen.lostAt;
    result.pushesReadObjects = chosen.pushesReadObjects;
    result.lossMarginMs = chosen.lossMarginMs;
    for (const std::optional<Outcome>& outcome : chosen.outcomes) {
        // An empty outcome equals neither value, so a load without one adds 0 to both counts.
        result.answeredLoads += outcome == Outcome::Answered;
        result.refusedLoads += outcome == Outcome::Refused;
    }
    return result;
}

Result RunOnce(Choices& choices, int maxSeconds)
{
    // World keeps only a reference to the scenario; this temporary lives until Run has returned.
    return Run(ChooseScenario(choices, maxSeconds));
}

} // namespace linkmodel
