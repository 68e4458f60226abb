/*
 * Keeps the peer's side of a run: which requests it still holds, since when, and which of them a
 * link could already have taken for answered. Sent adds each request as it leaves and Arrived
 * works in each packet that comes, after which both move two cursors over requests_, open_ and
 * awaited_. A request is closed once its real answer came, but only credited when some other
 * packet may have passed for it; the peer goes on holding a credited one. Packets find their
 * request by its index, so requests must be added in order from 0.
 */
#include "LinkModelRecord.h"

#include <algorithm>

namespace linkmodel {

PeerRecord::PeerRecord(const std::vector<std::uint32_t>& cycleKeys, std::uint32_t slackMs) : slackMs_(slackMs)
{
    // Only objects of the live cycle get an entry; reads of others are still held and closed, but
    // have no counts here.
    for (const std::uint32_t key : cycleKeys)
        reads_[key] = {};
}

void PeerRecord::Sent(const Request& request, int packets, bool dropped)
{
    State state;
    state.request = request;
    // Other writes may be acknowledged too, but are not counted as held; their packets matter only
    // to awaited_.
    state.needsAnswer = request.read || request.key == objects::kLoadCommand;
    state.planned = packets;
    state.dropped = dropped;
    state.partOfLoad = request.key == objects::kLoadCommand && !request.read;
    if (state.needsAnswer)
        ++held_;
    if (request.read)
        NoteRead(state);
    else if (request.key == objects::kLoadCommand)
        NoteLoadCommand(request);
    requests_.push_back(state);
    AdvanceOpen();
    AdvanceAwaited();
}

void PeerRecord::NoteLoadCommand(const Request& request)
{
    commandsWithoutMarker_.push_back(request.index);
    ++loadsUnderWay_;
}

void PeerRecord::NoteRead(State& state)
{
    const Request& request = state.request;
    // An end marker closes a load only when a command went before it. The one behind a Repush
    // finds none and counts as an ordinary read.
    const bool loadEnd = request.key == objects::kLoadEnd && !commandsWithoutMarker_.empty();
    state.inLoad = !loadEnd && !commandsWithoutMarker_.empty();
    state.partOfLoad = loadEnd || state.inLoad;
    readKeys_.insert(request.key);
    keepAlivesHeld_ += request.key == objects::kKeepAlive;
    if (const auto reads = reads_.find(request.key); reads != reads_.end()) {
        ++reads->second.held;
        // Set when an object is read again while an earlier read of it, taken for answered, is
        // still held; the or keeps it set from then on.
        readsPiledUp_ = readsPiledUp_ || (reads->second.held > 1 && reads->second.takenAsAnswered);
        reads->second.inLoads += state.inLoad;
        reads->second.lastLeft = request.left;
    }
    if (state.inLoad)
        readsInLoad_.push_back(request.index);
    if (!loadEnd)
        return;
    // The end marker of the loads whose commands went since the last one.
    loadsEndedBy_[request.index] = std::move(commandsWithoutMarker_);
    readsEndedBy_[request.index] = std::move(readsInLoad_);
    // A moved-from vector has no promised content, so both are emptied before the next load fills
    // them.
    commandsWithoutMarker_.clear();
    readsInLoad_.clear();
}

void PeerRecord::Arrived(const Emission& emission)
{
    switch (emission.source) {
    case Emission::Source::Answer: OwnPacket(emission); break;
    case Emission::Source::Network: NetworkAnswer(emission); break;
    case Emission::Source::Push: Push(emission); break;
    }
    AdvanceOpen();
    AdvanceAwaited();
}

void PeerRecord::OwnPacket(const Emission& emission)
{
    State& state = requests_.at(emission.request);
    // Counted for every packet, as Awaits compares it with the number planned.
    ++state.arrived;
    // A write's answer is its acknowledge or error, not a load's values.
    if (emission.type != kValue && !state.answer)
        state.answer = emission.type;
    else if (state.request.read)
        state.answer = emission.type;
    // The own value of a read a push was taken for counts as a push where the link takes it for
    // one: the peer's answers are then timed from the push.
    lastOwnPacket_ = emission.arrives;
    const bool takenBefore = state.credited;
    bool counts = true;
    if (emission.type == kValue && IdOf(emission.key) != 0)
        counts = Value(emission.key, emission.arrives, &state) || !takenBefore;
    else
        Credit(emission.arrives); // nobody pushes acknowledges or errors
    if (counts) {
        NoteLateness(state, emission.arrives);
        lastOwn_ = emission.arrives;
    }
    if (emission.last)
        Close(state, emission.arrives);
    AdvanceOpen();
}

// Timed from the later of the request leaving and the last packet that counted. With a slack of
// 8000, a request left at 1000 and a packet before it at 3000, one arriving at 11500 took 8500 and
// was late since 11000. The earliest such moment is kept.
void PeerRecord::NoteLateness(const State& state, Time arrives)
{
    const Time from = std::max(state.request.left, lastOwn_.value_or(0));
    slowestPacketMs_ = std::max(slowestPacketMs_, arrives > from ? arrives - from : 0);
    const Time due = from + slackMs_;
    if (arrives > due)
        lateSince_ = std::min(lateSince_.value_or(due), due);
}

void PeerRecord::NetworkAnswer(const Emission& emission)
{
    AdvanceOpen();
    // It answers its own request only, and tells nothing of what the peer held before it; an end
    // marker's answer ends its load and passes all of it, when the peer held nothing before the
    // load. Out of order, the load looks under way to the link, whose values may still come.
    std::size_t from = emission.request;
    const auto ends = loadsEndedBy_.find(emission.request);
    if (ends != loadsEndedBy_.end() && !ends->second.empty())
        from = ends->second.front();
    // For marker #5 of a load begun by command #3, open_ must have reached 3. Then #3 and #4 are
    // credited and the load ends; with open_ at 2 only the marker is closed, and loadsUnderWay_
    // stays raised.
    const bool inOrder = open_ >= from;
    if (inOrder) {
        Credit(emission.arrives);
        for (std::size_t request = from; request < emission.request; ++request)
            TakenAsAnswered(requests_[request]);
    }
    if (emission.type == kValue && loadsUnderWay_ > 0)
        Credit(emission.arrives);
    Close(requests_.at(emission.request), emission.arrives, inOrder);
}

void PeerRecord::TakenAsAnswered(State& state)
{
    if (!state.needsAnswer || state.closed)
        return;
    // Credited, not closed: held_ and the object's held count stay up until the peer's real answer
    // arrives.
    state.credited = true;
    if (const auto reads = reads_.find(state.request.key); state.request.read && reads != reads_.end()) {
        reads->second.takenAsAnswered = true;
        pushTakenForARead_ = true;
    }
}

void PeerRecord::Push(const Emission& emission)
{
    if (IdOf(emission.key) != objects::kUnreadId) {
        pushedKeys_.insert(emission.key);
        // A push counts here only if its object was read before it came or a load is under way;
        // LossDue in PropertyCheck puts off its deadline by this time once reads piled up.
        if (readKeys_.contains(emission.key) || loadsUnderWay_ > 0)
            lastOwnPacket_ = emission.arrives;
        if (emission.outpacesAnswers)
            outpacedKeys_.insert(emission.key);
    }
    Value(emission.key, emission.arrives, nullptr);
}

// Tells whether the link could take a value for an answer, trying the first open request, then a
// load under way, then a value still expected. `own` is the request the value really answers, null
// for a push. If a push of an object meets its open read, that read is credited, and the read's
// own value may later count once through ownValueAwaited_.
bool PeerRecord::Value(std::uint32_t key, Time at, const State* own)
{
    AdvanceOpen();
    State* first = open_ < requests_.size() ? &requests_[open_] : nullptr;
    if (first && first->request.read && first->request.key == key) {
        // Its answer, or one the link may take for it; a read within a load is the load's.
        if (first != own)
            TakenAsAnswered(*first);
        if (!first->inLoad)
            ownValueAwaited_.insert(key);
        Credit(at);
        AdvanceOpen();
    } else if (loadsUnderWay_ > 0 && (!first || first->partOfLoad)) {
        Credit(at); // the load's
    } else if (first && ownValueAwaited_.erase(key) > 0) {
        Credit(at); // answers nothing: the own answer of a read a value was taken for
    } else {
        return false;
    }
    return true;
}

void PeerRecord::Close(State& state, Time at, bool endsLoads)
{
    // A second call must change nothing, or held_ would be lowered twice for one request.
    if (state.closed)
        return;
    state.closed = true;
    if (!state.needsAnswer)
        return;
    if (--held_ == 0)
        freeSince_ = at;
    if (state.request.read)
        ReadAnswered(state, at);
    if (endsLoads)
        EndLoadsBy(state.request.index, at);
}

void PeerRecord::ReadAnswered(const State& state, Time at)
{
    keepAlivesHeld_ -= state.request.key == objects::kKeepAlive;
    const auto reads = reads_.find(state.request.key);
    if (reads == reads_.end())
        return;
    // A read inside a load gets its time from EndLoadsBy, when the end marker is answered.
    if (!state.inLoad)
        reads->second.answered = at;
    // The mark covers all reads of the object held together, so it falls only with the last of
    // them.
    if (--reads->second.held == 0)
        reads->second.takenAsAnswered = false;
}

// Does nothing for a request that ends no load, such as an ordinary read or the load command
// itself.
void PeerRecord::EndLoadsBy(std::size_t marker, Time at)
{
    if (const auto ends = loadsEndedBy_.find(marker); ends != loadsEndedBy_.end()) {
        loadsUnderWay_ -= static_cast<int>(ends->second.size());
        loadsEndedBy_.erase(ends);
    }
    const auto ends = readsEndedBy_.find(marker);
    if (ends == readsEndedBy_.end())
        return;
    // What was read within them is dealt with now, for the program and the link.
    for (const std::size_t read : ends->second)
        if (const auto reads = reads_.find(requests_[read].request.key); reads != reads_.end()) {
            // Never moves an answer back in time. Once inLoads is down to zero, ReadDue in
            // PropertyCheck can set a deadline for the object again.
            reads->second.answered = std::max(reads->second.answered.value_or(at), at);
            --reads->second.inLoads;
        }
    readsEndedBy_.erase(ends);
}

// Wider than being held: a plain write with one packet planned and none arrived is awaited too.
bool PeerRecord::Awaits(const State& state) const
{
    return (state.needsAnswer && !state.closed) || state.arrived < state.planned;
}

void PeerRecord::AdvanceAwaited()
{
    // The cursor never has to go back, since a closed request stays closed and arrived only grows.
    while (awaited_ < requests_.size() && !Awaits(requests_[awaited_]))
        ++awaited_;
}

void PeerRecord::AdvanceOpen()
{
    while (open_ < requests_.size() && !Open(requests_[open_]))
        ++open_;
}

std::optional<Time> PeerRecord::LateSince(Time now) const
{
    // Joins lateness already seen with that of the first request still awaited. With a slack of
    // 8000, that request left at 2000 and the last counted packet at 5000, it is due at 13000 and
    // late from 13001 on, reported as 13000.
    std::optional<Time> since = lateSince_;
    if (awaited_ < requests_.size()) {
        const Time due = std::max(requests_[awaited_].request.left, lastOwn_.value_or(0)) + slackMs_;
        if (now > due)
            since = std::min(since.value_or(due), due);
    }
    return since;
}

std::optional<Time> PeerRecord::OwedSince() const
{
    if (open_ >= requests_.size())
        return std::nullopt;
    // A credit restarts the clock: a request that left at 1000 is owed from 4000 if the last
    // credit came then.
    return std::max(requests_[open_].request.left, lastCredit_.value_or(0));
}

// Takes the index from 0, so PropertyCheck passes the link's number less one. Empty both for an
// index not reached and for a request without an answer so far.
std::optional<std::uint8_t> PeerRecord::AnswerTo(std::size_t request) const
{
    return request < requests_.size() ? requests_[request].answer : std::nullopt;
}

bool PeerRecord::PushesFasterThanItAnswers(std::uint32_t key) const
{
    return outpacedKeys_.contains(key);
}

bool PeerRecord::PushesAReadObjectFasterThanItAnswers() const
{
    return std::any_of(outpacedKeys_.begin(), outpacedKeys_.end(), [&](std::uint32_t key) { return readKeys_.contains(key); });
}

bool PeerRecord::PushedReadObject() const
{
    // The order does not matter: an object pushed first and read only later counts as well.
    return std::any_of(pushedKeys_.begin(), pushedKeys_.end(), [&](std::uint32_t key) { return readKeys_.contains(key); });
}

} // namespace linkmodel
