#include "LinkModel.h"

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
constexpr int kMarginMs = 5;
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
const std::uint32_t kFirmwareVersion = KeyOf(1, 12);
const std::uint32_t kConnectWrite = KeyOf(10, 15);
const std::uint32_t kLiveReads[] = {KeyOf(48, 100), KeyOf(48, 101), KeyOf(48, 102)};
constexpr std::uint16_t kLoadedId = 20; // (20, 1) to (20, n): what a load is expected to bring
constexpr std::uint16_t kExtraId = 19;  // what the peer holds beyond it (a newer firmware's)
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

// How a hung peer's network side goes on: silent, answering the keep-alive (0, 0), or answering
// every read of object 0.
enum class HangMode { Silent, KeepAliveOnly, ObjectZeroOnly };

struct PeerSetup {
    PeerKind kind = PeerKind::Answering;
    std::uint32_t paceMs = 1;
    std::uint32_t writePaceMs = 1;       // its time for each write and load command
    bool refusesLoads = false;           // answers its load commands with an error, sends no values
    bool ackLoadAfterValues = false;     // acknowledges its load commands after their values
    std::uint32_t growthMsPerSecond = 0; // Slowing: its pace, Lagging: the path's delay, grows this much a second
    Time changesAt = 0;                  // Hanging, Slowing, Lagging: from then on
    // Lagging: it answers at once, and its runs of answers sent back to back (one frame's, one
    // load's) are short, so that the path's delay shows in each answer.
    bool quick = false;
    HangMode hang = HangMode::Silent;
    std::uint16_t loaded = 0;            // its loads bring (20, 1) to (20, loaded)
    std::uint16_t extras = 0;            // and (19, 1) to (19, extras)
    std::uint32_t errorPercent = 0;      // reads answered with an error
    struct Push {
        std::uint32_t key; // (3000, 0): a new undescribed object each time
        std::uint32_t periodMs;
        Time next;
    };
    std::vector<Push> pushes;
};

// A packet the peer sends: what it answers, when the peer sent it and when it had turned to that
// answer, and when it reaches the program.
struct Emission {
    std::uint8_t type;
    std::uint32_t key;
    std::optional<std::size_t> answers; // the request it answers; none: pushed
    bool last = true;                   // the request's last answer (a load's values follow its ack)
    bool network = false;               // sent by a hung peer's network side
    Time reached = 0;
    Time sent = 0;
    Time arrives = 0;
};

// The far end: answers every request in order, one packet each pace, until it hangs; its answers
// reach the program at once, or later by the path's delay.
class Peer {
public:
    Peer(const PeerSetup& setup, Choices& choices) : setup_(setup), choices_(choices) {}

    // A request leaves the link: it reaches the peer at once.
    void Take(std::size_t request, const SentRequest& sent)
    {
        if (dropped_ || Hung(sent.at)) {
            const bool networkAnswers = (setup_.hang == HangMode::KeepAliveOnly && sent.key == kKeepAlive)
                                        || (setup_.hang == HangMode::ObjectZeroOnly && sent.read && IdOf(sent.key) == 0);
            if (networkAnswers)
                ahead_.push_back({kError, sent.key, request, true, true, sent.at, sent.at, sent.at});
            return;
        }
        if (!sent.read) {
            if (sent.key == kLoadAll && setup_.refusesLoads) {
                work_.push_back({sent.at, {kError, sent.key, request}, true});
                return;
            }
            const bool values = sent.key == kLoadAll && setup_.loaded + setup_.extras > 0;
            if (values && setup_.ackLoadAfterValues) {
                QueueLoad(sent.at, request, false);
                work_.push_back({sent.at, {kAck, sent.key, request, true}, true});
                return;
            }
            work_.push_back({sent.at, {kAck, sent.key, request, !values}, true});
            if (sent.key == kLoadAll)
                QueueLoad(sent.at, request, true);
            return;
        }
        const bool error = IdOf(sent.key) == 0 || choices_.Below(100) < setup_.errorPercent;
        work_.push_back({sent.at, {error ? kError : kData, sent.key, request}});
    }

    // When the next packet reaches the program (none: nothing to send).
    std::optional<Time> Next()
    {
        std::optional<Time> next;
        if (!ahead_.empty())
            return ahead_.front().arrives;
        if (const auto emission = NextWork())
            next = Arrival(*emission);
        for (const PeerSetup::Push& push : setup_.pushes)
            if (Pushing(push.next))
                next = std::min(next.value_or(Arrival(push.next)), Arrival(push.next));
        return next;
    }

    // The packets that reached the program by now, in the order they were sent.
    std::vector<Emission> Emit(Time now)
    {
        std::vector<Emission> out;
        while (!ahead_.empty() && ahead_.front().arrives <= now) {
            out.push_back(ahead_.front());
            ahead_.pop_front();
        }
        for (;;) {
            std::optional<Time> pushAt;
            PeerSetup::Push* push = nullptr;
            for (PeerSetup::Push& candidate : setup_.pushes)
                if (Pushing(candidate.next) && (!pushAt || candidate.next < *pushAt)) {
                    pushAt = candidate.next;
                    push = &candidate;
                }
            const std::optional<Time> workAt = NextWork();
            if (pushAt && Arrival(*pushAt) <= now && (!workAt || *pushAt <= *workAt)) {
                const std::uint32_t key = push->key == KeyOf(kUndescribedId, 0) ? NextUndescribed()
                                                                                 : push->key;
                out.push_back({kData, key, std::nullopt, true, false, *pushAt, *pushAt, Arrival(*pushAt)});
                push->next += push->periodMs;
                continue;
            }
            if (workAt && Arrival(*workAt) <= now) {
                Emission emission = work_.front().emission;
                emission.reached = std::max(work_.front().arrived, lastEmit_);
                emission.sent = *workAt;
                emission.arrives = Arrival(*workAt);
                lastEmit_ = *workAt;
                work_.pop_front();
                out.push_back(emission);
                continue;
            }
            break;
        }
        return out;
    }

private:
    struct Work {
        Time arrived;
        Emission emission;
        bool write = false; // the answer of a write or load command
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
    // When the path delivers what the peer sends at `at`.
    Time Arrival(Time at) const
    {
        if (setup_.kind != PeerKind::Lagging || at < setup_.changesAt)
            return at;
        return at + static_cast<Time>(std::uint64_t(at - setup_.changesAt) * setup_.growthMsPerSecond / 1000);
    }
    // When the next answer leaves the peer; a hung peer drops what it had not sent.
    std::optional<Time> NextWork()
    {
        if (work_.empty())
            return std::nullopt;
        const Time start = std::max(work_.front().arrived, lastEmit_);
        const bool write = work_.front().emission.type != kData && work_.front().write;
        const Time at = start + (write ? setup_.writePaceMs : PaceAt(start));
        if (Hung(at)) {
            work_.clear();
            dropped_ = true; // hung in the middle of it: it answers nothing more
            return std::nullopt;
        }
        return at;
    }
    // A new undescribed object, never one pushed before in the run: (3000, 1) on, then (3001, 0) on.
    std::uint32_t NextUndescribed()
    {
        ++undescribed_;
        return KeyOf(static_cast<std::uint16_t>(kUndescribedId + (undescribed_ >> 16)),
                     static_cast<std::uint16_t>(undescribed_));
    }
    // Its values, expected and not, in an order of its own.
    void QueueLoad(Time at, std::size_t request, bool endsIt)
    {
        std::vector<std::uint32_t> keys;
        for (std::uint16_t sid = 1; sid <= setup_.loaded; ++sid)
            keys.push_back(KeyOf(kLoadedId, sid));
        for (std::uint16_t sid = 1; sid <= setup_.extras; ++sid)
            keys.push_back(KeyOf(kExtraId, sid));
        for (std::size_t i = keys.size(); i > 1; --i)
            std::swap(keys[i - 1], keys[choices_.Below(static_cast<std::uint32_t>(i))]);
        for (std::size_t i = 0; i < keys.size(); ++i)
            work_.push_back({at, {kData, keys[i], request, endsIt && i + 1 == keys.size()}});
    }

    PeerSetup setup_;
    Choices& choices_;
    std::deque<Work> work_;
    std::deque<Emission> ahead_; // the network side's answers, sent at once
    Time lastEmit_ = 0;
    std::uint32_t undescribed_ = 0;
    bool dropped_ = false;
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
    Program(const ProgramSetup& setup, Choices& choices, iocp::ASPPacketBuilder& builder)
        : setup_(setup), choices_(choices), builder_(builder)
    {
    }

    void Tick()
    {
        if (!connected_) {
            // A link begins with the device's serial question, its firmware version and a write,
            // in one frame.
            Add(true, kQuestion, false);
            Add(true, kFirmwareVersion, false);
            Add(false, kConnectWrite);
            question_ = builder_.LastQueued();
            connected_ = true;
        }
        // The live batch leaves out what the peer pushed within the bound, as the handlers do.
        liveBatchLeft_ = setup_.liveCycle && Dealt(liveBatch_);
        if (liveBatchLeft_) {
            const std::uint32_t reads = 1 + choices_.Below(3);
            liveBlockLeftOut_ = builder_.ReadOwed(IdOf(kLiveReads[0]), SidOf(kLiveReads[0]));
            for (std::uint32_t i = 0; i < reads; ++i)
                if (!builder_.ReadOwed(IdOf(kLiveReads[i]), SidOf(kLiveReads[i])))
                    Add(true, kLiveReads[i], false);
            builder_.Send(setup_.sendNow ? iocp::kSendNowHint : 0);
            liveBatch_ = builder_.LastQueued();
        }
        if (Happens(setup_.burstsPerMinute)) {
            const std::uint32_t writes = 1 + choices_.Below(setup_.largestBurst);
            for (std::uint32_t i = 0; i < writes; ++i)
                Add(false, KeyOf(kWrittenId, static_cast<std::uint16_t>(choices_.Below(200))), i + 1 == writes);
        }
        if (Happens(setup_.loadsPerMinute) && Dealt(load_)) {
            const std::uint32_t number = builder_.ExpectLoadAfterWrite(1, 100, 0, 999);
            Add(false, kLoadAll, false);
            loads_.push_back({number, builder_.LastQueued()});
            Add(true, kLoadEnd);
            load_ = builder_.LastQueued();
        }
        // A question is asked again only once its last copy was dealt with.
        if (Happens(setup_.questionsPerMinute) && Dealt(question_)) {
            Add(true, kQuestion);
            question_ = builder_.LastQueued();
        }
    }

    struct Load {
        std::uint32_t number;   // the record's
        std::uint64_t request;  // its command's number on the link
    };
    const std::vector<Load>& Loads() const { return loads_; }
    // Whether this tick's live batch left out (48, 100), which it always asks for.
    bool LiveBlockLeftOut() const { return liveBatchLeft_ && liveBlockLeftOut_; }

private:
    bool Dealt(std::uint64_t request) const { return request == 0 || builder_.Position() > request; }
    bool Happens(std::uint32_t perMinute) { return perMinute > 0 && choices_.Below(600) < perMinute; }
    void Add(bool read, std::uint32_t key, bool send = true)
    {
        if (read)
            builder_.AddRead(IdOf(key), SidOf(key));
        else
            builder_.AddFilled(static_cast<int>(iocp::kAspPacketHeaderSize + 4), [&](std::uint8_t* at) {
                iocp::AspWritePacketHeader(at, iocp::kAspTypeWriteInts, 4, IdOf(key), SidOf(key));
                std::fill(at + iocp::kAspPacketHeaderSize, at + iocp::kAspPacketHeaderSize + 4, 1);
            });
        if (send)
            builder_.Send(setup_.sendNow ? iocp::kSendNowHint : 0);
    }

    ProgramSetup setup_;
    Choices& choices_;
    iocp::ASPPacketBuilder& builder_;
    bool connected_ = false;
    std::uint64_t liveBatch_ = 0;
    bool liveBatchLeft_ = false;
    bool liveBlockLeftOut_ = false;
    std::uint64_t load_ = 0;
    std::uint64_t question_ = 0;
    std::vector<Load> loads_;
};

// The peer's own account: which request it owes the program an answer to first, since when it has
// been working on that (or on the next value of a load), and when its last answer that could not be
// taken for one of its pushes reached the program. A path whose delay grows while the peer works
// without a pause makes its answers reach the program as a slower peer's would: behind such a path,
// unless the peer is quick, it works on a request from when the program could see it turn to it
// (as the request left, or as the answer before it reached the program).
class Account {
public:
    Account(const PeerSetup& peer, int bound)
        : peer_(peer), bound_(bound), pathHidden_(peer.kind == PeerKind::Lagging && !peer.quick)
    {
        for (const PeerSetup::Push& push : peer.pushes)
            pushed_.push_back(push.key);
    }
    void Sent(const SentRequest& request)
    {
        requests_.push_back({request, false, std::nullopt});
        if (request.read)
            readKeys_.insert(request.key);
        if (head_ + 1 == requests_.size())
            Reached();
    }
    void Arrived(const Emission& emission)
    {
        const bool newObject = emission.type == kData && loadSeen_.insert(emission.key).second;
        if (!emission.answers) {
            // A value of an object the load has not brought, from when the peer reached its command
            // (acknowledged before or after its values) until it answers what follows the load's last
            // value, may be one of its values: the link must take it so.
            const bool loading = loadOpen_ || (head_ < requests_.size() && requests_[head_].sent.key == kLoadAll);
            if (newObject && loading) {
                headReach_ = std::max(headReach_, Turned(emission));
                readPushAt_ = emission.arrives; // taken for the load's value as it arrived
            }
            // A push of the object read first owed may be taken for that read's answer.
            if (head_ < requests_.size() && requests_[head_].sent.read && requests_[head_].sent.key == emission.key)
                pushedHeadAt_ = emission.arrives;
            if (readKeys_.contains(emission.key))
                readPushAt_ = emission.arrives;
            return;
        }
        if (!emission.network)
            loadOpen_ = emission.last && requests_[*emission.answers].sent.key == kLoadAll;
        const bool pushedToo = emission.type == kData
                               && std::find(pushed_.begin(), pushed_.end(), emission.key) != pushed_.end();
        if (!emission.network && !pushedToo)
            lastAnswer_ = emission.arrives;
        // A load command's answer is its acknowledge or error, not its values.
        const bool commandAnswer = !(emission.type == kData && requests_[*emission.answers].sent.key == kLoadAll);
        if (!emission.last) {
            if (!requests_[*emission.answers].answerType && commandAnswer)
                requests_[*emission.answers].answerType = emission.type;
            if (*emission.answers == head_) {
                headReach_ = Turned(emission); // it turns to the next value at once
                headBegun_ = true;
            }
            return;
        }
        // The answers of reads of one object 0 are all alike: a hung peer's network side answers the
        // newest, and the link must take it for the oldest.
        const std::size_t answered = emission.network ? OldestOwedOf(emission.key) : *emission.answers;
        requests_[answered].answered = true;
        requests_[answered].reached = emission.reached;
        if (!emission.network && !requests_[answered].answerType && commandAnswer)
            requests_[answered].answerType = emission.type;
        readsTold_ += !emission.network && !pushedToo && requests_[answered].sent.read && IdOf(emission.key) != 0;
        if (answered == head_)
            lastTurn_ = Turned(emission);
        while (head_ < requests_.size() && requests_[head_].answered) {
            afterPushedRead_ = requests_[head_].sent.read && Pushes(requests_[head_].sent.key);
            ++head_;
            headBegun_ = false;
            pushedHeadAt_.reset();
            Reached();
            if (head_ < requests_.size())
                headReach_ = std::max(requests_[head_].sent.at, lastTurn_);
        }
    }
    // Since when the request the program waits for has been the peer's to answer; none: nothing owed.
    // A load's value of an object the peer pushes cannot be told from its pushes: while the peer
    // owes a load, the link may wait a pace more for each object it pushes (the bound more while no
    // read's answer has told the pace).
    // A value of the object read at the position answers that read, though it may be a push: the
    // request after a read of an object the peer pushes may be taken as turned to up to the bound
    // later, and a push of the object read first owed as that read's answer; pushes of an object
    // the program reads may place the request owed up to a bound later.
    std::optional<Time> OwedSince() const
    {
        if (head_ >= requests_.size())
            return std::nullopt;
        const SentRequest& head = requests_[head_].sent;
        Time since = std::max(headReach_, head.at) + (afterPushedRead_ ? static_cast<Time>(bound_) : 0);
        if (pushedHeadAt_)
            since = std::max(since, *pushedHeadAt_ + static_cast<Time>(bound_));
        // What the link took for a read's answer and pushes of its object after it, or for a load's
        // value, may place the requests after it up to a bound later.
        if (readPushAt_)
            since = std::max(since, std::min(*readPushAt_, since + static_cast<Time>(bound_)));
        const std::size_t untold = head.key == kLoadAll || loadOpen_ ? PushedObjects() : 0;
        if (untold == 0)
            return since;
        const Time more = static_cast<Time>(untold * std::max(PaceAt(since), LongestPushPeriod()));
        return since + (readsTold_ == 0 ? std::max<Time>(more, static_cast<Time>(bound_)) : more);
    }
    std::optional<Time> LastAnswer() const { return lastAnswer_; }
    std::size_t OldestOwedOf(std::uint32_t key) const
    {
        std::size_t at = head_;
        while (requests_[at].answered || requests_[at].sent.key != key)
            ++at;
        return at;
    }
    // What the peer answered to request n (numbered from 1): acknowledge, error, value; 0: nothing.
    std::uint8_t AnswerTo(std::uint64_t n) const
    {
        return n >= 1 && n <= requests_.size() ? requests_[n - 1].answerType.value_or(0) : 0;
    }
    std::size_t SentCount() const { return requests_.size(); }


private:
    // A load brings each object once, from when the peer reached its command: what came before is
    // pushed.
    void Reached()
    {
        if (head_ < requests_.size() && requests_[head_].sent.key == kLoadAll)
            loadSeen_.clear();
    }
    bool Pushes(std::uint32_t key) const { return std::find(pushed_.begin(), pushed_.end(), key) != pushed_.end(); }

    struct Request {
        SentRequest sent;
        bool answered;
        std::optional<std::uint8_t> answerType = {}; // the peer's own answer, not its network side's
        Time reached = 0;                            // when the peer turned to it
    };
    // When the peer, done with what it sent, turned to its next request.
    Time Turned(const Emission& emission) const { return pathHidden_ ? emission.arrives : emission.sent; }
    // The objects the peer pushes that a load of all it holds may bring.
    std::size_t PushedObjects() const
    {
        std::set<std::uint32_t> objects;
        for (const std::uint32_t key : pushed_)
            if (IdOf(key) != kUndescribedId)
                objects.insert(key);
        return objects.size();
    }
    std::uint32_t PaceAt(Time at) const
    {
        if (peer_.kind != PeerKind::Slowing || at < peer_.changesAt)
            return peer_.paceMs;
        return peer_.paceMs + static_cast<std::uint32_t>(std::uint64_t(at - peer_.changesAt) * peer_.growthMsPerSecond / 1000);
    }
    // A push of an object the load has not brought counts as its value: the time between the
    // load's values may be as long as the time between such pushes.
    std::uint32_t LongestPushPeriod() const
    {
        std::uint32_t longest = 0;
        for (const PeerSetup::Push& push : peer_.pushes)
            longest = std::max(longest, push.periodMs);
        return longest;
    }

    const PeerSetup& peer_;
    const int bound_;
    const bool pathHidden_;
    int readsTold_ = 0; // answered by the peer itself, not object 0, and not by a value it also pushes
    std::vector<Request> requests_;
    std::vector<std::uint32_t> pushed_;
    std::set<std::uint32_t> loadSeen_; // the objects whose values came since the peer reached the last load command
    std::size_t head_ = 0;
    bool loadOpen_ = false;
    bool headBegun_ = false; // the request owed first has sent part of its answer (a load)
    bool afterPushedRead_ = false; // the request answered last was a read of an object the peer pushes
    std::optional<Time> pushedHeadAt_; // when a push of the object read first owed last came
    std::optional<Time> readPushAt_;   // when a push of an object read, or one a load may bring, last came
    std::set<std::uint32_t> readKeys_;
    Time headReach_ = 0;
    Time lastTurn_ = 0;
    std::optional<Time> lastAnswer_;
};

std::string Describe(const PeerSetup& peer, const ProgramSetup& program, Time end)
{
    std::ostringstream text;
    const char* kinds[] = {"answering", "hanging", "slowing", "lagging"};
    text << kinds[int(peer.kind)] << " peer, " << peer.paceMs << " ms a packet, " << peer.writePaceMs
         << " ms a write" << (peer.refusesLoads ? ", refusing loads" : "")
         << (peer.ackLoadAfterValues ? ", acknowledging loads after their values" : "");
    if (peer.kind == PeerKind::Hanging)
        text << ", hangs at " << peer.changesAt - kStart << " ms"
             << (peer.hang == HangMode::KeepAliveOnly    ? " answering keep-alives"
                 : peer.hang == HangMode::ObjectZeroOnly ? " answering reads of object 0"
                                                         : "");
    if (peer.kind == PeerKind::Slowing)
        text << ", " << peer.growthMsPerSecond << " ms slower each second from " << peer.changesAt - kStart << " ms";
    if (peer.kind == PeerKind::Lagging)
        text << (peer.quick ? ", quick" : "") << ", its path " << peer.growthMsPerSecond << " ms slower each second from " << peer.changesAt - kStart
             << " ms";
    text << ", loads " << peer.loaded << " + " << peer.extras << " more values, " << peer.errorPercent
         << "% of reads refused, pushes";
    for (const PeerSetup::Push& push : peer.pushes)
        text << " (" << IdOf(push.key) << "," << SidOf(push.key) << ")/" << push.periodMs << "ms";
    text << "; program: live " << program.liveCycle << ", bursts " << program.burstsPerMinute << "/min of up to "
         << program.largestBurst << ", loads " << program.loadsPerMinute << "/min, questions "
         << program.questionsPerMinute << "/min, send now " << program.sendNow << "; " << (end - kStart) / 1000
         << " s";
    return text.str();
}

// The extreme paces: at once, about a live cycle, a keep-alive interval and more.
constexpr std::uint32_t kExtremePaces[] = {1, 200, 1000, 1500, 2500, 5000};

PeerSetup ChoosePeer(Choices& choices, Time end)
{
    PeerSetup peer;
    peer.kind = static_cast<PeerKind>(choices.Below(kPeerKinds));
    // A quarter of the runs take extreme choices: a slow pace, a pushed read of the live cycle.
    const bool extreme = choices.Below(4) == 0;
    peer.paceMs = extreme ? kExtremePaces[choices.Below(std::size(kExtremePaces))] : LogUniform(choices, 1, 5000);
    peer.writePaceMs = choices.Below(2) == 0 ? peer.paceMs : LogUniform(choices, 1, 5000);
    peer.refusesLoads = choices.Below(5) == 0;
    peer.ackLoadAfterValues = choices.Below(3) == 0;
    peer.loaded = static_cast<std::uint16_t>(1 + choices.Below(std::clamp<std::uint32_t>(60000 / peer.paceMs, 1, 300)));
    peer.extras = static_cast<std::uint16_t>(choices.Below(1 + peer.loaded / 2));
    peer.errorPercent = choices.Below(3) == 0 ? 0 : choices.Below(21);
    peer.changesAt = kStart + 3000 + choices.Below((end - kStart) / 2);
    if (peer.kind == PeerKind::Hanging) {
        const HangMode modes[] = {HangMode::Silent, HangMode::Silent, HangMode::KeepAliveOnly, HangMode::ObjectZeroOnly};
        peer.hang = modes[choices.Below(4)];
    }
    if (peer.kind == PeerKind::Slowing) {
        peer.paceMs = std::min<std::uint32_t>(peer.paceMs, 300);
        peer.writePaceMs = std::min<std::uint32_t>(peer.writePaceMs, 300);
        peer.growthMsPerSecond = LogUniform(choices, 20, 2000);
    }
    if (peer.kind == PeerKind::Lagging) {
        peer.growthMsPerSecond = LogUniform(choices, 20, 2000);
        peer.quick = choices.Below(2) == 0;
    }
    if (peer.quick) {
        peer.paceMs = std::min<std::uint32_t>(peer.paceMs, 5);
        peer.writePaceMs = std::min<std::uint32_t>(peer.writePaceMs, 5);
        peer.loaded = std::min<std::uint16_t>(peer.loaded, 20);
        peer.extras = std::min<std::uint16_t>(peer.extras, 5);
    }
    const std::uint32_t candidates[] = {kLiveReads[0], kLiveReads[1], kLiveReads[2], kQuestion, KeyOf(kLoadedId, 1),
                                        KeyOf(kLoadedId, 2), KeyOf(kExtraId, 1), KeyOf(kUndescribedId, 0)};
    // A stream of new objects would make a long run.
    const std::size_t kinds = std::size(candidates) - (peer.quick ? 1 : 0);
    for (std::uint32_t pushes = choices.Below(4); pushes > 0; --pushes)
        peer.pushes.push_back({candidates[choices.Below(static_cast<std::uint32_t>(kinds))], LogUniform(choices, 5, 10000),
                               kStart + choices.Below(50)});
    if (extreme)
        peer.pushes.push_back({kLiveReads[2], 500, kStart + choices.Below(50)});
    return peer;
}

ProgramSetup ChooseProgram(Choices& choices, const PeerSetup& peer)
{
    ProgramSetup program;
    program.liveCycle = choices.Below(4) != 0;
    program.burstsPerMinute = choices.Below(3) == 0 ? 0 : 1 + choices.Below(6);
    program.loadsPerMinute = choices.Below(3) == 0 ? 0 : 1 + choices.Below(2);
    program.questionsPerMinute = choices.Below(2) == 0 ? 0 : 1 + choices.Below(6);
    // A burst the peer works off within half a minute; a short one before a quick peer's path.
    program.largestBurst = std::clamp<std::uint32_t>(30000 / peer.writePaceMs, 1, peer.quick ? 20 : 500);
    program.sendNow = choices.Below(4) == 0;
    return program;
}

// Until a peer that slows down or lags has gone well past the bound.
Time EndOf(const PeerSetup& peer, Time end, int bound)
{
    if (peer.kind == PeerKind::Slowing)
        return std::max(end, peer.changesAt + 1000 * (2 * bound / peer.growthMsPerSecond + 30));
    if (peer.kind == PeerKind::Lagging)
        return std::max(end, peer.changesAt + 1000 * (bound / peer.growthMsPerSecond + 30));
    return end;
}

} // namespace

Result RunOnce(Choices& choices, int maxSeconds)
{
    const iocp::LinkTiming timing; // the program's own
    const int bound = timing.keepAliveIntervalMs * timing.maxUnansweredKeepAlives;
    Time end = kStart + 1000 * (30 + choices.Below(static_cast<std::uint32_t>(std::max(maxSeconds - 30, 1))));
    const PeerSetup peerSetup = ChoosePeer(choices, end);
    end = EndOf(peerSetup, end, bound);
    const ProgramSetup programSetup = ChooseProgram(choices, peerSetup);
    Result result;
    result.peer = peerSetup.kind;
    result.run = Describe(peerSetup, programSetup, end);

    VirtualClock clock(kStart);
    Account account(peerSetup, bound);
    Peer peer(peerSetup, choices);
    iocp::IOCPPool pool(0);
    iocp::test::RecordingConnector connector(pool);
    int emptyFrames = 0;
    // (e): when the live block each live batch asks for was last pushed.
    std::optional<Time> livePushedAt;
    Wire wire(connector, [&](const Bytes& frame) {
        emptyFrames += frame.size() <= static_cast<std::size_t>(iocp::kAspMinFrameSize);
        iocp::AspForEachPacket(frame.data(), [&](const iocp::ASPPacket& packet) {
            const SentRequest request{clock.Now(), packet.Kind() == iocp::AspKindRead, KeyOf(packet.Id(), packet.Sid())};
            account.Sent(request);
            peer.Take(account.SentCount() - 1, request);
        });
    });
    iocp::ASPPacketBuilder builder(wire, timing, clock);
    std::optional<Time> lostAt;
    builder.SetPacketFunction([&](iocp::ASPPacketBuilder&, const iocp::ASPPacket& packet) {
        if (packet.Type() == 0 && packet.Id() == 0 && packet.Sid() == 0 && packet.PayloadLength() == 0 && !lostAt)
            lostAt = clock.Now();
    });
    Program program(programSetup, choices, builder);

    const auto deliver = [&](const Emission& emission) {
        iocp::AspFrameWriter writer;
        writer.AddPacket(emission.type, IdOf(emission.key), SidOf(emission.key), Bytes{1, 0, 0, 0});
        const Bytes frame = writer.Finish();
        account.Arrived(emission);
        if (!emission.answers && emission.key == kLiveReads[0])
            livePushedAt = clock.Now();
        iocp::BufferStream in;
        in.Put(frame.data(), frame.size());
        in.SetSize(frame.size());
        in.Seek(0);
        builder.Receive(in);
    };
    const auto violate = [&](const std::string& text) {
        if (result.violation.empty())
            result.violation = text;
    };
    // (b), (c): a request the peer has been owing the bound and the slack, and the link still up.
    const auto look = [&](Time now) {
        const std::optional<Time> since = account.OwedSince();
        if (since && now > *since + bound + kSlackMs && !lostAt) {
            std::ostringstream text;
            text << "not lost " << now - *since << " ms after the peer owed its answer from " << *since - kStart
                 << " ms on";
            violate(text.str());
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
        look(now); // what was owed before anything happens at now
        clock.SetNow(now);
        for (const Emission& emission : peer.Emit(now))
            if (!lostAt)
                deliver(emission);
        if (now == nextTick && !lostAt) {
            program.Tick();
            nextTick += kTickMs;
            // (e): a live batch leaves out the live block it asks for only while the peer pushed it
            // within the bound and a tick; a bound more where a push was taken for a read's answer
            // and that read's own answer for a push.
            if (program.LiveBlockLeftOut() && (!livePushedAt || now > *livePushedAt + 2 * bound + kTickMs))
                violate("the live batch at " + std::to_string(now - kStart)
                        + " ms left out (48,100), which the peer had not pushed for the bound");
        }
        clock.RunDue();
        look(now);
    }
    result.lost = lostAt.has_value();
    // (g): no frame without a request.
    if (emptyFrames > 0)
        violate(std::to_string(emptyFrames) + " frames without a request");
    // (d): a load's outcome is what the peer answered to its command.
    for (const Program::Load& load : program.Loads()) {
        const std::uint8_t answer = account.AnswerTo(load.request);
        const iocp::AnswerWatch::LoadOutcome outcome = builder.LoadOutcomeOf(load.number);
        const bool refused = outcome == iocp::AnswerWatch::LoadOutcome::Refused;
        const bool answered = outcome == iocp::AnswerWatch::LoadOutcome::Answered;
        if (outcome != iocp::AnswerWatch::LoadOutcome::Unknown
            && ((answer == kError && !refused) || (answer == kAck && !answered))) {
            std::ostringstream text;
            text << "the load at request " << load.request << " answered with " << (answer == kError ? "an error" : "an acknowledge")
                 << " has the outcome " << int(outcome);
            violate(text.str());
        }
    }
    if (!lostAt) {
        look(end);
        return result;
    }
    // (a): lost though it answered every request in time, or before it changed; (b): sooner than a
    // bound after its last answer, less the keep-alives' own count.
    std::ostringstream text;
    text << "lost at " << *lostAt - kStart << " ms";
    if (peerSetup.kind == PeerKind::Answering || *lostAt < peerSetup.changesAt) {
        text << " though it answered every request in order, each a pace after it reached it";
        violate(text.str());
    } else if (peerSetup.kind == PeerKind::Hanging && account.LastAnswer()
               && *lostAt + timing.keepAliveIntervalMs + kMarginMs < *account.LastAnswer() + bound) {
        text << ", its last answer at " << *account.LastAnswer() - kStart << " ms";
        violate(text.str());
    }
    return result;
}

} // namespace linkmodel
