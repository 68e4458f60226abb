/*
 * Simulates the device at the far end of the link, computing ahead of time what it sends for each
 * request. Take works a request off behind the ones before it and queues the answers, with their
 * sending and arrival times, in outbox_; repeating pushes are kept as streams and produced only
 * when due. NextArrival tells the caller when to come back, and Arrivals merges both sources in
 * sending order and marks pushes that outpace the answers. Requests must be taken in the order
 * they leave, because workEnd_ and work_ build on the previous one. Random choices derive from the
 * seed, so a setup given the same requests behaves the same again.
 */
#include "LinkModelPeer.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <random>

namespace linkmodel {

namespace {

// Used as the end of a stream that has none.
constexpr Time kNever = std::numeric_limits<Time>::max();

// Scatters neighbouring inputs, such as consecutive request indexes, over the whole range. Each
// step can be undone, so different inputs never give the same result.
std::uint64_t Mix(std::uint64_t x)
{
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Salts of the peer's choices per request.
enum Salt : std::uint32_t { kReadError = 1, kWriteAnswer, kLoadRefused, kPushDuringWrite, kLoadOrder };

} // namespace

Peer::Peer(const PeerSetup& setup, Time start) : setup_(setup), start_(start), workEnd_(start)
{
    // Only burst sources run from the beginning; the other kinds are looked up when a read, a
    // write or a load is taken. The period is at least 1, since with 0 Advance would not move the
    // stream and Arrivals would never finish.
    for (const PushSource& source : setup_.pushes)
        if (source.kind == PushSource::Kind::Bursts)
            streams_.push_back({source.key, std::max<std::uint32_t>(source.periodMs, 1), At(source.startMs), kNever,
                                At(source.startMs), source.onMs, source.offMs, source.afterHang});
}

// The time one packet takes when begun at this moment. With a pace of 50 and a growth of 200 ms
// per second, a packet begun 3000 ms after the change takes 50 + 600 = 650 ms. The cap keeps the
// packet's end from passing kFar.
std::uint32_t Peer::PaceAt(Time at, std::uint32_t pace) const
{
    const Time from = At(setup_.changesAtMs);
    if (setup_.kind != PeerKind::Slowing || at < from)
        return pace;
    // A peer slowing without end would overflow the clock: its packets after kFar come never.
    const std::uint64_t grown = pace + std::uint64_t(at - from) * setup_.growthMsPerSecond / 1000;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, kFar - std::min(at, kFar)));
}

// The delay grows with the sending time: with the change at 10000 and a growth of 500 ms per
// second, a packet sent at 12000 arrives at 13000. A later packet never arrives before an earlier
// one, which Arrivals relies on when it stops at the first that is not due.
Time Peer::Arrival(Time sent) const
{
    const Time from = At(setup_.changesAtMs);
    if (setup_.kind != PeerKind::Lagging || sent < from)
        return sent;
    return static_cast<Time>(std::min<std::uint64_t>(sent + std::uint64_t(sent - from) * setup_.growthMsPerSecond / 1000, kFar));
}

// A number from 0 to 99 fixed by seed, request and salt, so comparing it with a percentage of 0
// never hits and with 100 always does. It keeps no state: asking twice, as Take and TakeLoad do
// about a refusal, gives the same answer. Salts must stay below 256 to keep clear of the shifted
// index.
std::uint32_t Peer::Percentile(std::size_t index, std::uint32_t salt) const
{
    return static_cast<std::uint32_t>(Mix(Mix(setup_.seed) ^ (std::uint64_t(index) << 8 | salt)) % 100);
}

bool Peer::RefusesLoad(std::size_t index) const
{
    return Percentile(index, kLoadRefused) < setup_.refusedLoadPercent;
}

std::uint32_t Peer::PushedKey(std::uint32_t key)
{
    if (IdOf(key) != objects::kUnreadId)
        return key;
    // Each such push gets a key of its own, the counter's low 16 bits as sid and the rest added to
    // the id: push 1 has sid 1, push 65536 has the next id and sid 0. NotePush thus finds no
    // earlier push of the same object.
    ++unread_;
    return KeyOf(static_cast<std::uint16_t>(objects::kUnreadId + (unread_ >> 16)), static_cast<std::uint16_t>(unread_));
}

// Returns whether the packet goes out, so callers can count packets; a refusal also sets dropped_,
// which Take reports for the whole request.
bool Peer::Send(std::uint8_t type, std::uint32_t key, const Request& request, Time at, bool last)
{
    if (HungAt(at)) {
        dropped_ = true; // it hung before: nothing it had not sent goes out
        return false;
    }
    outbox_.push({type, key, Emission::Source::Answer, request.index, last, at, Arrival(at), order_++});
    return true;
}

void Peer::Push(std::uint32_t key, Time at, bool afterHang, std::optional<Time> echoes)
{
    if (HungAt(at) && !afterHang)
        return;
    if (echoes)
        echoed_[order_] = *echoes;
    outbox_.push({kValue, PushedKey(key), Emission::Source::Push, 0, true, at, Arrival(at), order_++});
}

// The pace of the work under way at that time, or the read pace when idle. Work never overlaps and
// is stored by rising start, so the last item started by then is the only candidate. A hung peer
// gets the largest value, which makes a repeated push count as outpacing.
std::uint32_t Peer::AnswerPaceAt(Time at) const
{
    if (HungAt(at))
        return std::numeric_limits<std::uint32_t>::max();
    const auto after = std::upper_bound(work_.begin(), work_.end(), at,
                                        [](Time time, const Work& work) { return time < work.start; });
    if (after != work_.begin() && at < std::prev(after)->end)
        return PaceAt(at, std::prev(after)->paceMs);
    return PaceAt(at, setup_.paceMs);
}

// Measures from the answer the push repeats, if there is one, else from the object's previous
// push. Pushes at 1000 and 1040 with a pace of 50 are 40 apart, so the second outpaces the
// answers; a first push with nothing to measure from does not.
void Peer::NotePush(Emission& push, std::optional<Time> echoes)
{
    const auto last = lastPush_.find(push.key);
    std::optional<Time> since = echoes;
    if (!since && last != lastPush_.end())
        since = last->second;
    push.outpacesAnswers = since && push.sent - *since < AnswerPaceAt(push.sent);
    lastPush_[push.key] = push.sent;
}

Peer::Taken Peer::Take(const Request& request)
{
    // StreamLive already rejects ended streams; removing them only keeps the list short.
    std::erase_if(streams_, [](const Stream& stream) { return stream.next >= stream.end; });
    if (HungAt(request.left)) {
        TakeAsNetwork(request);
        return {0, true};
    }
    // One request at a time: a request that left at 100 while the peer is busy until 250 is begun
    // at 250.
    const Time start = std::max(request.left, workEnd_);
    int packets = 0;
    dropped_ = false;
    std::uint32_t pace = setup_.paceMs;
    if (request.read) {
        workEnd_ = TakeRead(request, start, packets);
    } else if (request.key == objects::kLoadCommand) {
        // Has to match the pace TakeLoad uses for a refusal, since AnswerPaceAt later judges
        // pushes by what is stored in work_.
        pace = RefusesLoad(request.index) ? setup_.writePaceMs : pace;
        workEnd_ = TakeLoad(request, start, packets);
    } else {
        pace = setup_.writePaceMs;
        workEnd_ = TakeWrite(request, start, packets);
    }
    work_.push_back({start, workEnd_, pace});
    return {packets, dropped_};
}

Time Peer::TakeRead(const Request& request, Time start, int& packets)
{
    const Time at = start + PaceAt(start, setup_.paceMs);
    std::uint8_t type = kValue;
    // The keep-alive is tested first, so its answer depends on keepAliveValue alone and never on
    // the error percentage.
    if (request.key == objects::kKeepAlive)
        type = setup_.keepAliveValue ? kValue : kError;
    else if (IdOf(request.key) == 0 || Percentile(request.index, kReadError) < setup_.readErrorPercent)
        type = kError; // an object it does not have, or one it fails to read
    packets = Send(type, request.key, request, at, true) ? 1 : 0;
    // A source key of 0 stands for every object read. An answer at 250 with a delay of 20 is
    // pushed again at 270 and measured from 250: with an idle pace of 50 that push outpaces the
    // answers.
    if (type == kValue && IdOf(request.key) != 0)
        for (const PushSource& source : setup_.pushes)
            if (source.kind == PushSource::Kind::EachValueRead && (source.key == 0 || source.key == request.key))
                Push(request.key, at + source.delayMs, false, at);
    return at;
}

Time Peer::TakeWrite(const Request& request, Time start, int& packets)
{
    const Time at = start + PaceAt(start, setup_.writePaceMs);
    // The same draw picks the writes left out or refused: at 30 percent, those drawing 0 to 29.
    const bool some = Percentile(request.index, kWriteAnswer) < setup_.writePercent;
    std::optional<std::uint8_t> answer;
    switch (setup_.writes) {
    case WriteAnswers::Acknowledge: answer = kAck; break;
    case WriteAnswers::LeaveSomeOut: answer = some ? std::nullopt : std::optional(kAck); break;
    case WriteAnswers::LeaveAllOut: break;
    case WriteAnswers::Refuse: answer = kError; break;
    case WriteAnswers::RefuseSome: answer = some ? kError : kAck; break;
    }
    // An acknowledge left out gives 0 packets with dropped_ still false, which tells it apart from
    // one lost to a hang. The write takes its time either way.
    packets = answer && Send(*answer, request.key, request, at, true) ? 1 : 0;
    for (const PushSource& source : setup_.pushes)
        if (source.kind == PushSource::Kind::DuringWrites && Percentile(request.index, kPushDuringWrite) < source.percent)
            Push(source.key, start + source.delayMs, source.afterHang);
    return at;
}

Time Peer::TakeLoad(const Request& request, Time start, int& packets)
{
    if (RefusesLoad(request.index)) {
        const Time at = start + PaceAt(start, setup_.writePaceMs);
        packets = Send(kError, request.key, request, at, true) ? 1 : 0;
        return at;
    }
    std::vector<std::uint32_t> keys;
    for (std::uint16_t sid = 1; sid <= setup_.loadValues; ++sid)
        keys.push_back(KeyOf(objects::kLoadedId, sid));
    if (setup_.loadBringsLiveBlocks)
        keys.insert(keys.end(), std::begin(objects::kLiveBlocks), std::end(objects::kLiveBlocks));
    if (setup_.loadBringsConnectRead)
        keys.push_back(objects::kConnectRead);
    // Only accepted loads advance loads_, so each gets an order of its own, and moving the
    // acknowledge does not change it.
    std::shuffle(keys.begin(), keys.end(), std::mt19937(static_cast<std::uint32_t>(Mix(setup_.seed ^ ++loads_))));
    // The acknowledge first or last, each packet a pace after the one before: the same times
    // either way.
    const std::size_t ackAt = setup_.ackLoadAfterValues ? keys.size() : 0;
    Time at = start;
    // One pass more than there are values, for the acknowledge. With 3 values, a pace of 10 and a
    // start of 0 the packets go at 10, 20, 30 and 40, the acknowledge being the one at 10 or at
    // 40. The packet at 40 is marked last in both cases.
    for (std::size_t i = 0, value = 0; i <= keys.size(); ++i) {
        at += PaceAt(at, setup_.paceMs);
        const bool last = i == keys.size();
        if (i == ackAt)
            packets += Send(kAck, request.key, request, at, last) ? 1 : 0;
        else
            packets += Send(kValue, keys[value++], request, at, last) ? 1 : 0;
    }
    // Added after the loop because the stream ends with the load's final packet, a time known only
    // now. An onMs of 0 means it has no pauses.
    for (const PushSource& source : setup_.pushes)
        if (source.kind == PushSource::Kind::FromLoadStart)
            streams_.push_back({source.key, std::max<std::uint32_t>(source.periodMs, 1), start + source.delayMs, at,
                                start, 0, 0, source.afterHang});
    return at;
}

void Peer::TakeAsNetwork(const Request& request)
{
    const bool keepAlive = request.key == objects::kKeepAlive;
    const bool answers = (setup_.network == NetworkSide::KeepAlive && keepAlive)
                         || (setup_.network == NetworkSide::ObjectZero && request.read && IdOf(request.key) == 0);
    if (!answers)
        return;
    const std::uint8_t type = keepAlive && setup_.keepAliveValue ? kValue : kError;
    // Queued directly, since Send drops whatever follows the hang. It is sent the moment the
    // request left, as no work of the peer delays it.
    outbox_.push({type, request.key, Emission::Source::Network, request.index, true, request.left,
                  Arrival(request.left), order_++});
}

bool Peer::StreamLive(const Stream& stream) const
{
    return stream.next < stream.end && (stream.afterHang || !HungAt(stream.next));
}

std::optional<std::size_t> Peer::NextStream() const
{
    std::optional<std::size_t> next;
    // The comparison is strict, so of streams due together the one added first goes first.
    for (std::size_t i = 0; i < streams_.size(); ++i)
        if (StreamLive(streams_[i]) && (!next || streams_[i].next < streams_[*next].next))
            next = i;
    return next;
}

// With a period of 30, 100 ms on and 400 off from 0, pushes fall at 0, 30, 60 and 90; the next
// would be 120, past the window, so the window and the push move to 500.
void Peer::Advance(Stream& stream)
{
    stream.next += stream.periodMs;
    if (stream.onMs > 0 && stream.next >= stream.windowStart + stream.onMs) {
        stream.windowStart += stream.onMs + stream.offMs;
        stream.next = std::max(stream.next, stream.windowStart);
    }
}

std::optional<Time> Peer::NextArrival()
{
    std::optional<Time> next;
    if (!outbox_.empty())
        next = outbox_.top().arrives;
    if (const auto stream = NextStream()) {
        const Time at = Arrival(streams_[*stream].next);
        next = next ? std::min(*next, at) : at;
    }
    return next;
}

// Hands over, and removes, everything that has arrived by now. Of a queued packet and a stream
// push sent at the same time, the queued one goes first.
std::vector<Emission> Peer::Arrivals(Time now)
{
    std::vector<Emission> out;
    for (;;) {
        const auto stream = NextStream();
        // A push due no later than the next queued packet goes first (the queue's packets were
        // sent at least as late).
        if (stream && (outbox_.empty() || streams_[*stream].next < outbox_.top().sent)) {
            Stream& pushing = streams_[*stream];
            // Whatever is queued was sent later than this push and so cannot have arrived either.
            if (Arrival(pushing.next) > now)
                break;
            out.push_back({kValue, PushedKey(pushing.key), Emission::Source::Push, 0, true, pushing.next,
                           Arrival(pushing.next), order_++});
            NotePush(out.back(), std::nullopt);
            Advance(pushing);
            continue;
        }
        if (outbox_.empty() || outbox_.top().arrives > now)
            break;
        out.push_back(outbox_.top());
        outbox_.pop();
        // Queued pushes are judged here rather than in Push: a delayed one is queued before the
        // peer's work at its sending time is known, and lastPush_ has to be updated in sending
        // order.
        if (out.back().source == Emission::Source::Push) {
            const auto echoes = echoed_.find(out.back().order);
            NotePush(out.back(), echoes == echoed_.end() ? std::nullopt : std::optional(echoes->second));
            if (echoes != echoed_.end())
                echoed_.erase(echoes);
        }
    }
    return out;
}

} // namespace linkmodel
