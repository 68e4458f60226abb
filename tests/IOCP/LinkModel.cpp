#include "LinkModel.h"

#include "DescribedRange.h"
#include "FakeConnection.h"
#include "VirtualClock.h"

#include "IOCP/AspFrame.h"
#include "IOCP/BufferStream.h"
#include "IOCP/Connection.h"
#include "IOCP/Connector0.h"
#include "IOCP/IOCPPool.h"
#include "IOCP/LinkClock.h"
#include "IOCP/PacketBuilder.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace linkmodel {

std::uint32_t ByteChoices::Below(std::uint32_t n)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = value << 8 | (at_ < size_ ? data_[at_++] : 0u);
    return value % n;
}

namespace {

using Bytes = std::vector<std::uint8_t>;
using Time = std::uint32_t; // milliseconds of the run's own clock

constexpr Time kStart = 1000;
constexpr int kTickMs = 100;         // the live cycle's period
constexpr int kSlackMs = 1500;       // (b), (c): lost within the bound and this
constexpr int kMarginMs = 5;         // (a): the bound less this between proofs
constexpr std::uint8_t kData = 0x1A; // 32-bit integers
constexpr std::uint8_t kAck = 0x1B;
constexpr std::uint8_t kError = 0x1C;

std::uint32_t KeyOf(std::uint16_t id, std::uint16_t sid) { return id | static_cast<std::uint32_t>(sid) << 16; }
std::uint16_t IdOf(std::uint32_t key) { return static_cast<std::uint16_t>(key); }
std::uint16_t SidOf(std::uint32_t key) { return static_cast<std::uint16_t>(key >> 16); }

const std::uint32_t kKeepAlive = KeyOf(0, 0);
const std::uint32_t kLoadAll = KeyOf(1, 100);
const std::uint32_t kLoadEnd = KeyOf(0, 999);
const std::uint32_t kQuestion = KeyOf(1, 3);
const std::uint32_t kLiveReads[] = {KeyOf(48, 100), KeyOf(48, 101), KeyOf(48, 102)};
constexpr std::uint16_t kDescribedId = 20; // (20, 1) to (20, d)
constexpr std::uint16_t kExtraId = 21;     // what the peer holds beyond its description
constexpr std::uint16_t kWrittenId = 26;
constexpr std::uint16_t kUndescribedId = 3000;

// A number from lo to hi, spread evenly over the powers of ten between.
std::uint32_t LogUniform(Choices& choices, std::uint32_t lo, std::uint32_t hi)
{
    const double fraction = choices.Below(10001) / 10000.0;
    return static_cast<std::uint32_t>(std::lround(lo * std::pow(double(hi) / lo, fraction)));
}

using iocp::test::VirtualClock;

// The link's socket: every flush is a frame that reaches the peer at once.
class Wire final : public iocp::Connection {
public:
    Wire(iocp::Connector0& connector, std::function<void(const Bytes&)> onFrame)
        : Connection(connector), onFrame_(std::move(onFrame))
    {
    }
    void Flush() override
    {
        Bytes bytes;
        TakeBuffer(bytes);
        iocp::AspFrameScanner scanner;
        scanner.Scan(bytes.data(), bytes.size(),
                     [&](const std::uint8_t* frame, std::size_t length) { onFrame_(Bytes(frame, frame + length)); });
    }

private:
    std::function<void(const Bytes&)> onFrame_;
};

struct SentRequest {
    Time at;
    bool read;
    std::uint32_t key;
};

// The peer's account of what it proved, and since when the request it is at waits for proof:
// from its last proof, or from when a request reached it while it was proven to owe nothing.
class Reckoning {
public:
    void Sent(std::size_t request, Time at)
    {
        if (proven_ == request && idle_)
            lastProof_ = at;
    }
    // A proof at `at` that the peer dealt with every request before `through`.
    void Proof(Time at, std::size_t through, std::size_t sent)
    {
        lastProof_ = at;
        proven_ = std::max(proven_, through);
        idle_ = proven_ == sent;
    }
    bool Owed(std::size_t sent) const { return proven_ < sent; }
    Time LastProof() const { return lastProof_; }

private:
    std::size_t proven_ = 0;
    bool idle_ = true;
    Time lastProof_ = kStart;
};

enum class HangMode { Silent, KeepAliveOnly };

struct PeerSetup {
    PeerKind kind = PeerKind::Answering;
    std::uint32_t paceMs = 1;
    std::uint32_t growthMsPerSecond = 0; // Slowing: its pace grows this much a second
    Time changesAt = 0;                  // Hanging, Slowing: from then on
    HangMode hang = HangMode::Silent;
    std::uint16_t described = 0;         // its description: (20, 1) to (20, described)
    std::uint16_t extras = 0;            // objects it holds beyond it
    struct Push {
        std::uint32_t key; // (3000, 0): a new undescribed object each time
        std::uint32_t periodMs;
        Time next;
    };
    std::vector<Push> pushes;
};

// A packet the peer sends, and what it proves.
struct Emission {
    std::uint8_t type;
    std::uint32_t key;
    std::optional<std::size_t> answers; // the request it answers
    bool loadValue = false;
};

// The far end: answers every request in order, one packet each pace, until it hangs.
class Peer {
public:
    Peer(const PeerSetup& setup, Choices& choices) : setup_(setup), choices_(choices) {}

    // A request leaves the link: it reaches the peer at once.
    void Take(std::size_t request, const SentRequest& sent)
    {
        const bool hung = setup_.kind == PeerKind::Hanging && sent.at >= setup_.changesAt;
        if (hung) {
            if (setup_.hang == HangMode::KeepAliveOnly && sent.key == kKeepAlive)
                ahead_.push_back({kError, sent.key, request});
            return;
        }
        if (!sent.read) {
            work_.push_back({sent.at, {kAck, sent.key, request}});
            if (sent.key == kLoadAll)
                QueueLoad(sent.at, request);
            return;
        }
        work_.push_back({sent.at, {IdOf(sent.key) == 0 ? kError : kData, sent.key, request}});
    }

    // When the next packet leaves (none: nothing to send).
    std::optional<Time> Next() const
    {
        std::optional<Time> next;
        if (!ahead_.empty())
            return 0;
        if (!work_.empty() && !Hung(EmitAt()))
            next = EmitAt();
        for (const PeerSetup::Push& push : setup_.pushes)
            if (Pushing(push.next))
                next = next ? std::min(*next, push.next) : push.next;
        return next;
    }

    // The packets due by now, in the order they leave.
    std::vector<Emission> Emit(Time now)
    {
        std::vector<Emission> out(ahead_.begin(), ahead_.end());
        ahead_.clear();
        for (PeerSetup::Push& push : setup_.pushes)
            if (Pushing(push.next) && push.next <= now) {
                const std::uint32_t key = push.key == KeyOf(kUndescribedId, 0) ? KeyOf(kUndescribedId, ++undescribed_)
                                                                               : push.key;
                out.push_back({kData, key, std::nullopt});
                push.next += push.periodMs;
            }
        while (!work_.empty() && EmitAt() <= now && !Hung(EmitAt())) {
            lastEmit_ = EmitAt();
            out.push_back(work_.front().emission);
            work_.pop_front();
        }
        if (!work_.empty() && Hung(EmitAt()))
            work_.clear(); // it stops in the middle: what it had not sent never leaves
        return out;
    }

private:
    struct Work {
        Time arrived;
        Emission emission;
    };

    bool Hung(Time at) const { return setup_.kind == PeerKind::Hanging && at >= setup_.changesAt; }
    // A peer whose network side alone still answers sends no values.
    bool Pushing(Time at) const { return !Hung(at) || setup_.hang == HangMode::Silent; }
    std::uint32_t PaceAt(Time at) const
    {
        if (setup_.kind != PeerKind::Slowing || at < setup_.changesAt)
            return setup_.paceMs;
        return setup_.paceMs + static_cast<std::uint32_t>(std::uint64_t(at - setup_.changesAt) * setup_.growthMsPerSecond / 1000);
    }
    Time EmitAt() const
    {
        const Time start = std::max(work_.front().arrived, lastEmit_);
        return start + PaceAt(start);
    }
    // Its values, described and not, in an order of its own.
    void QueueLoad(Time at, std::size_t request)
    {
        std::vector<std::uint32_t> keys;
        for (std::uint16_t sid = 1; sid <= setup_.described; ++sid)
            keys.push_back(KeyOf(kDescribedId, sid));
        for (std::uint16_t sid = 1; sid <= setup_.extras; ++sid)
            keys.push_back(KeyOf(kExtraId, sid));
        for (std::size_t i = keys.size(); i > 1; --i)
            std::swap(keys[i - 1], keys[choices_.Below(static_cast<std::uint32_t>(i))]);
        for (const std::uint32_t key : keys)
            work_.push_back({at, {kData, key, request, true}});
    }

    PeerSetup setup_;
    Choices& choices_;
    std::deque<Work> work_;
    std::vector<Emission> ahead_; // the network side's answers, sent at once
    Time lastEmit_ = 0;
    std::uint16_t undescribed_ = 0;
};

// What the program sends, as the device handlers send it.
struct ProgramSetup {
    bool liveCycle = false;
    std::uint32_t burstsPerMinute = 0;
    std::uint32_t loadsPerMinute = 0;
    std::uint32_t questionsPerMinute = 0;
    std::uint32_t largestBurst = 1;
    bool sendNow = false; // frames leave at once
};

class Program {
public:
    Program(const ProgramSetup& setup, Choices& choices, iocp::ASPPacketBuilder& builder,
            std::shared_ptr<const iocp::LoadDescription> description)
        : setup_(setup), choices_(choices), builder_(builder), description_(std::move(description))
    {
    }

    void Tick(Time now)
    {
        if (setup_.liveCycle && Dealt(liveBatch_)) {
            const std::uint32_t reads = 1 + choices_.Below(3);
            for (std::uint32_t i = 0; i < reads; ++i)
                Add(true, kLiveReads[i]);
            liveBatch_ = builder_.LastQueued();
        }
        AskAgainIfUnanswered(now);
        if (Happens(setup_.burstsPerMinute)) {
            const std::uint32_t writes = 1 + choices_.Below(setup_.largestBurst);
            for (std::uint32_t i = 0; i < writes; ++i)
                Add(false, KeyOf(kWrittenId, static_cast<std::uint16_t>(choices_.Below(200))));
        }
        if (Happens(setup_.loadsPerMinute) && Dealt(load_)) {
            builder_.ExpectLoadAfterWrite(1, 100, description_);
            Add(false, kLoadAll);
            Add(true, kLoadEnd);
            load_ = builder_.LastQueued();
        }
        if (Happens(setup_.questionsPerMinute) && Dealt(question_)) {
            Add(true, kQuestion);
            question_ = builder_.LastQueued();
            askedAt_ = now;
            copies_ = 1;
        }
    }

private:
    bool Dealt(std::uint64_t request) const { return request == 0 || builder_.Position() > request; }
    bool Happens(std::uint32_t perMinute) { return perMinute > 0 && choices_.Below(600) < perMinute; }
    // A question whose answer has not come within a second is asked again, a few times.
    void AskAgainIfUnanswered(Time now)
    {
        if (Dealt(question_) || now - askedAt_ < 1000 || copies_ >= 5)
            return;
        Add(true, kQuestion);
        question_ = builder_.LastQueued();
        askedAt_ = now;
        ++copies_;
    }
    void Add(bool read, std::uint32_t key)
    {
        const std::uint32_t payload = read ? 0 : 4;
        builder_.AddFilled(static_cast<int>(iocp::kAspPacketHeaderSize + payload), [&](std::uint8_t* at) {
            iocp::AspWritePacketHeader(at, read ? iocp::kAspTypeRead : iocp::kAspTypeWriteInts, payload, IdOf(key),
                                       SidOf(key));
            std::fill(at + iocp::kAspPacketHeaderSize, at + iocp::kAspPacketHeaderSize + payload, 1);
        });
        builder_.Send(setup_.sendNow ? iocp::kSendNowHint : 0);
    }

    ProgramSetup setup_;
    Choices& choices_;
    iocp::ASPPacketBuilder& builder_;
    std::shared_ptr<const iocp::LoadDescription> description_;
    std::uint64_t liveBatch_ = 0;
    std::uint64_t load_ = 0;
    std::uint64_t question_ = 0;
    Time askedAt_ = 0;
    int copies_ = 0;
};

// What the peer's emissions prove: to (a) only what the link can tell from a push; to (b) and
// (c) all the link might take.
class Accounts {
public:
    explicit Accounts(std::size_t described) : described_(described) {}

    void Sent(const SentRequest& request)
    {
        requests_.push_back(request);
        strict_.Sent(requests_.size() - 1, request.at);
        lenient_.Sent(requests_.size() - 1, request.at);
    }
    void Emitted(const Emission& emission, Time at)
    {
        if (!emission.answers) {
            pushed_.insert(emission.key);
            return;
        }
        const std::size_t request = *emission.answers;
        const std::size_t sent = requests_.size();
        if (emission.loadValue) {
            LoadValue(emission.key, request, at, sent);
            return;
        }
        if (requests_[request].key == kLoadAll && emission.type == kAck) {
            MarkAnswered(request);
            counted_.clear();
            loadSeen_.clear();
            strict_.Proof(at, request, sent);
            lenient_.Proof(at, request, sent);
            return;
        }
        if (emission.type == kError && emission.key == kKeepAlive) {
            KeepAliveAnswered(at, sent);
            return;
        }
        MarkAnswered(request);
        lenient_.Proof(at, request + 1, sent);
        // A value of a pushed object tells nothing.
        const bool ambiguous = emission.type == kData && pushed_.count(emission.key);
        if (ambiguous) {
            ambiguousSinceProof_ = true;
            return;
        }
        ambiguousSinceProof_ = false;
        strict_.Proof(at, request + 1, sent);
    }

    const Reckoning& Strict() const { return strict_; }
    const Reckoning& Lenient() const { return lenient_; }
    std::size_t SentCount() const { return requests_.size(); }

private:
    // The answer of a keep-alive answers the oldest unanswered one, as the link must take it (a
    // hung peer's network side answers the newest): it proves where the peer is only when nothing
    // before that one is unanswered, and nothing after a value of a pushed object.
    void KeepAliveAnswered(Time at, std::size_t sent)
    {
        std::size_t keepAlive = nextUnanswered_;
        while (keepAlive < requests_.size() && (answered_.count(keepAlive) || requests_[keepAlive].key != kKeepAlive))
            ++keepAlive;
        if (keepAlive == requests_.size())
            return;
        const bool inOrder = keepAlive == nextUnanswered_;
        MarkAnswered(keepAlive);
        if (!inOrder)
            return;
        lenient_.Proof(at, keepAlive + 1, sent);
        if (!ambiguousSinceProof_)
            strict_.Proof(at, keepAlive + 1, sent);
    }
    void MarkAnswered(std::size_t request)
    {
        answered_.insert(request);
        while (answered_.erase(nextUnanswered_))
            ++nextUnanswered_;
    }
    void LoadValue(std::uint32_t key, std::size_t request, Time at, std::size_t sent)
    {
        if (IdOf(key) != kDescribedId)
            return;
        if (!loadSeen_.insert(key).second) {
            pushed_.insert(key);
            return;
        }
        lenient_.Proof(at, loadSeen_.size() == described_ ? request + 1 : request, sent);
        if (pushed_.count(key))
            return;
        counted_.insert(key);
        strict_.Proof(at, counted_.size() == described_ ? request + 1 : request, sent);
    }

    const std::size_t described_;
    std::vector<SentRequest> requests_;
    Reckoning strict_;
    Reckoning lenient_;
    std::set<std::uint32_t> pushed_;
    std::set<std::uint32_t> counted_;
    std::set<std::uint32_t> loadSeen_;
    std::set<std::size_t> answered_;
    std::size_t nextUnanswered_ = 0;
    bool ambiguousSinceProof_ = false;
};

std::string Describe(const PeerSetup& peer, const ProgramSetup& program, Time end)
{
    std::ostringstream text;
    const char* kinds[] = {"answering", "hanging", "slowing"};
    text << kinds[int(peer.kind)] << " peer, " << peer.paceMs << " ms a packet";
    if (peer.kind == PeerKind::Hanging)
        text << ", hangs at " << peer.changesAt - kStart << " ms"
             << (peer.hang == HangMode::KeepAliveOnly ? " answering keep-alives" : "");
    if (peer.kind == PeerKind::Slowing)
        text << ", " << peer.growthMsPerSecond << " ms slower each second from " << peer.changesAt - kStart << " ms";
    text << ", " << peer.described << " described + " << peer.extras << " more objects, pushes";
    for (const PeerSetup::Push& push : peer.pushes)
        text << " (" << IdOf(push.key) << "," << SidOf(push.key) << ")/" << push.periodMs << "ms";
    text << "; program: live " << program.liveCycle << ", bursts " << program.burstsPerMinute << "/min of up to "
         << program.largestBurst << ", loads " << program.loadsPerMinute << "/min, questions "
         << program.questionsPerMinute << "/min, send now " << program.sendNow << "; " << (end - kStart) / 1000
         << " s";
    return text.str();
}

PeerSetup ChoosePeer(Choices& choices, Time end)
{
    PeerSetup peer;
    peer.kind = static_cast<PeerKind>(choices.Below(3));
    peer.paceMs = LogUniform(choices, 1, 3000);
    peer.described = static_cast<std::uint16_t>(1 + choices.Below(std::clamp<std::uint32_t>(60000 / peer.paceMs, 1, 300)));
    peer.extras = static_cast<std::uint16_t>(choices.Below(1 + peer.described / 4));
    peer.changesAt = kStart + 3000 + choices.Below((end - kStart) / 2);
    if (peer.kind == PeerKind::Hanging)
        peer.hang = choices.Below(4) == 0 ? HangMode::KeepAliveOnly : HangMode::Silent;
    if (peer.kind == PeerKind::Slowing) {
        peer.paceMs = std::min<std::uint32_t>(peer.paceMs, 300);
        peer.growthMsPerSecond = LogUniform(choices, 20, 2000);
    }
    const std::uint32_t candidates[] = {kLiveReads[0], kLiveReads[1], kLiveReads[2], kQuestion, KeyOf(kDescribedId, 1),
                                        KeyOf(kDescribedId, 2),        KeyOf(kUndescribedId, 0)};
    for (std::uint32_t pushes = choices.Below(4); pushes > 0; --pushes)
        peer.pushes.push_back({candidates[choices.Below(std::size(candidates))], LogUniform(choices, 5, 10000),
                               kStart + choices.Below(50)});
    return peer;
}

ProgramSetup ChooseProgram(Choices& choices, const PeerSetup& peer)
{
    ProgramSetup program;
    program.liveCycle = choices.Below(4) != 0;
    program.burstsPerMinute = choices.Below(3) == 0 ? 0 : 1 + choices.Below(6);
    program.loadsPerMinute = choices.Below(3) == 0 ? 0 : 1 + choices.Below(2);
    program.questionsPerMinute = choices.Below(2) == 0 ? 0 : 1 + choices.Below(6);
    // A burst the peer works off within half a minute.
    program.largestBurst = std::clamp<std::uint32_t>(30000 / peer.paceMs, 1, 500);
    program.sendNow = choices.Below(4) == 0;
    return program;
}

} // namespace

Result RunOnce(Choices& choices, int maxSeconds)
{
    const iocp::LinkTiming timing; // the program's own
    const int bound = timing.keepAliveIntervalMs * timing.maxUnansweredKeepAlives;
    Time end = kStart + 1000 * (30 + choices.Below(static_cast<std::uint32_t>(std::max(maxSeconds - 30, 1))));
    PeerSetup peerSetup = ChoosePeer(choices, end);
    if (peerSetup.kind == PeerKind::Slowing)
        // Until its pace has passed the bound, and a while after.
        end = std::max(end, peerSetup.changesAt + 1000 * (2 * bound / peerSetup.growthMsPerSecond + 30));
    const ProgramSetup programSetup = ChooseProgram(choices, peerSetup);
    Result result;
    result.peer = peerSetup.kind;
    result.run = Describe(peerSetup, programSetup, end);

    VirtualClock clock(kStart);
    Accounts accounts(peerSetup.described);
    Peer peer(peerSetup, choices);
    iocp::IOCPPool pool(0);
    iocp::test::RecordingConnector connector(pool);
    Wire wire(connector, [&](const Bytes& frame) {
        iocp::AspForEachPacket(frame.data(), [&](const iocp::ASPPacket& packet) {
            const SentRequest request{clock.Now(), packet.Kind() == iocp::AspKindRead, KeyOf(packet.Id(), packet.Sid())};
            accounts.Sent(request);
            peer.Take(accounts.SentCount() - 1, request);
        });
    });
    iocp::ASPPacketBuilder builder(wire, timing, clock);
    std::optional<Time> lostAt;
    builder.SetPacketFunction([&](iocp::ASPPacketBuilder&, const iocp::ASPPacket& packet) {
        if (packet.Type() == 0 && packet.Id() == 0 && packet.Sid() == 0 && packet.PayloadLength() == 0 && !lostAt)
            lostAt = clock.Now();
    });
    Program program(programSetup, choices, builder, std::make_shared<iocp::test::DescribedRange>(kDescribedId, peerSetup.described));

    const auto deliver = [&](const Emission& emission) {
        iocp::AspFrameWriter writer;
        writer.AddPacket(emission.type, IdOf(emission.key), SidOf(emission.key), Bytes{1, 0, 0, 0});
        const Bytes frame = writer.Finish();
        accounts.Emitted(emission, clock.Now());
        iocp::BufferStream in;
        in.Put(frame.data(), frame.size());
        in.SetSize(frame.size());
        in.Seek(0);
        builder.Receive(in);
    };
    std::optional<Time> longestStrictGap;
    const auto look = [&](Time now) {
        const std::size_t sent = accounts.SentCount();
        if (accounts.Strict().Owed(sent)) {
            const Time gap = now - accounts.Strict().LastProof();
            longestStrictGap = std::max(longestStrictGap.value_or(0), gap);
        }
        if (accounts.Lenient().Owed(sent) && now > accounts.Lenient().LastProof() + bound + kSlackMs && !lostAt
            && result.violation.empty()) {
            std::ostringstream text;
            text << "not lost " << now - accounts.Lenient().LastProof() << " ms after the peer's last proof at "
                 << accounts.Lenient().LastProof() - kStart << " ms";
            result.violation = text.str();
        }
    };

    builder.SetKeepAlive(true);
    Time nextTick = kStart + kTickMs;
    while (!lostAt && result.violation.empty()) {
        Time now = nextTick;
        if (const auto due = clock.NextDue())
            now = std::min(now, *due);
        if (const auto emission = peer.Next())
            now = std::min(now, std::max(*emission, clock.Now()));
        if (now > end)
            break;
        look(now); // the gaps before anything happens at now
        clock.SetNow(now);
        for (const Emission& emission : peer.Emit(now))
            if (!lostAt)
                deliver(emission);
        if (now == nextTick && !lostAt) {
            program.Tick(now);
            nextTick += kTickMs;
        }
        clock.RunDue();
        look(now);
    }
    result.lost = lostAt.has_value();
    if (!lostAt)
        look(end);
    result.premiseHeld = peerSetup.kind == PeerKind::Answering
                         && longestStrictGap.value_or(0) < static_cast<Time>(bound - kMarginMs);
    // Any peer, a hung one too, is lost no sooner than the bound after its last proof, but for the
    // keep-alives' own count: the last of them unanswered may leave up to an interval before.
    const Time earliest = static_cast<Time>(bound - (result.premiseHeld ? 0 : timing.keepAliveIntervalMs) - kMarginMs);
    if (lostAt && result.violation.empty() && longestStrictGap.value_or(0) < earliest) {
        std::ostringstream text;
        text << "lost at " << *lostAt - kStart << " ms though it never let " << earliest
             << " ms pass between proofs (longest " << longestStrictGap.value_or(0) << " ms)";
        result.violation = text.str();
    }
    return result;
}

} // namespace linkmodel
