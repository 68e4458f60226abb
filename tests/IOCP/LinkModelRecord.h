#pragma once

// The peer's own account of the run: what reached it and when, what it answered and when each
// answer reached the program, what it pushed. It knows nothing of the link's record: the
// properties are stated on this account alone.
//
// Terms (times are the program's: a request reaches the peer as it leaves, an answer counts when
// it reaches the program):
// - A request needs an answer when it is a read (the keep-alive and the end marker among them) or
//   a load command; a write needs none (its acknowledge is optional).
// - A request is held while it needs an answer and none came for it, from the peer or its
//   network side; a load command is held until its last value or acknowledge.
// - A load is under way from its command leaving until the answer of the end marker read sent
//   after it, unless that answer came from the network side while the peer held something before
//   the load: then the load stays under way. Reads sent within it are dealt with at that answer.
// - A value of X is ambiguous when it comes while the first request held and not yet taken for
//   answered is a read of X (a push, or the late answer of an earlier read of X): the link may
//   take it for that read's answer. A request is taken for answered so, or when the network side
//   answers the end marker of its load in order.

#include "LinkModelPeer.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace linkmodel {

class PeerRecord {
public:
    // cycleKeys: the objects the program's live cycle reads; slackMs: LateSince's.
    PeerRecord(const std::vector<std::uint32_t>& cycleKeys, std::uint32_t slackMs);

    // A request reached the peer; it will send `packets` itself for it; `dropped`: it meant to
    // send more but hung first.
    void Sent(const Request& request, int packets, bool dropped);
    void Arrived(const Emission& emission);

    // (a)'s premise: the first moment by `now` when an answer of the peer's own was later than
    // the slack after the later of its request leaving and its previous answer reaching the
    // program (a load's values and acknowledge each count); none while it never was.
    std::optional<Time> LateSince(Time now) const;
    // (b): since when the peer has held a request that needs an answer with nothing the link may
    // take for an answer since: the later of that request leaving and the last packet the link
    // may count (the peer's own answers; its network side's answer when nothing before it is held;
    // an ambiguous value, which the link may take for the first held read's answer; any value
    // while a load is under way). None while nothing is held so.
    std::optional<Time> OwedSince() const;
    // The request OwedSince speaks of.
    std::optional<std::size_t> OwedRequest() const
    {
        return open_ < requests_.size() ? std::optional(open_) : std::nullopt;
    }

    // Requests that need an answer held now, and since when none is (none: one is).
    int Held() const { return held_; }
    std::optional<Time> FreeSince() const { return held_ == 0 ? std::optional(freeSince_) : std::nullopt; }
    // Held but for those an ambiguous value may have answered for the link.
    bool HoldsUncredited() const { return OwedSince().has_value(); }
    int KeepAlivesHeld() const { return keepAlivesHeld_; }

    // (e), (f): the reads of one object of the cycle.
    struct ObjectReads {
        int held = 0;
        int inLoads = 0; // reads sent within loads not ended yet
        std::optional<Time> lastLeft;
        std::optional<Time> answered;  // the last read's answer reached the program (a read within a
                                       // load: its end marker's answer)
        // Since it was last held by none, the link may have taken a read of it for answered while
        // the peer held it (an ambiguous value, an end marker answered for the peer).
        bool takenAsAnswered = false;
    };
    const ObjectReads& ReadsOf(std::uint32_t key) const { return reads_.at(key); }

    // (d): the peer's own answer to a write (acknowledge, error; none: it sent none).
    std::optional<std::uint8_t> AnswerTo(std::size_t request) const;
    // Whether the peer hung before it answered what it meant to answer of this request.
    bool Dropped(std::size_t request) const { return requests_.at(request).dropped; }
    std::size_t Requests() const { return requests_.size(); }
    const Request& RequestAt(std::size_t request) const { return requests_.at(request).request; }

    // Whether the peer pushed an object the program reads, by now.
    bool PushedReadObject() const;
    // Whether the peer pushed key (an object the program reads) more often than it answered a
    // packet, by now.
    bool PushesFasterThanItAnswers(std::uint32_t key) const;
    bool PushesAReadObjectFasterThanItAnswers() const;
    // Whether a push came while a read of its object was the first the peer held, and whether the
    // peer once took longer than ms for a packet (from the later of its request leaving and its
    // packet before), by now.
    bool PushTakenForARead() const { return pushTakenForARead_; }
    // Whether the peer once held two reads of an object since a push was taken for one of them.
    bool ReadsPiledUp() const { return readsPiledUp_; }
    // When the peer's last packet of its own arrived, or its last push of an object the program
    // reads or while a load was under way.
    std::optional<Time> LastOwnPacket() const { return lastOwnPacket_; }
    bool TookLongerThan(Time ms) const { return slowestPacketMs_ > ms; }

private:
    struct State {
        Request request;
        bool needsAnswer = false;
        int planned = 0;
        int arrived = 0;
        bool dropped = false;
        bool closed = false;   // its answer came, the peer's last packet for it or the network side's
        bool credited = false; // an ambiguous value may have answered it
        bool inLoad = false;   // a read sent between a load command and its marker
        bool partOfLoad = false; // a load command, a read within its load, or its end marker
        std::optional<std::uint8_t> answer;
    };

    void NoteRead(State& state);
    void NoteLoadCommand(const Request& request);
    bool Awaits(const State& state) const;
    bool Open(const State& state) const { return state.needsAnswer && !state.closed && !state.credited; }
    void AdvanceAwaited();
    void AdvanceOpen();
    // Its answer came; an end marker's ends its loads unless endsLoads is false.
    void Close(State& state, Time at, bool endsLoads = true);
    void ReadAnswered(const State& state, Time at);
    void EndLoadsBy(std::size_t marker, Time at);
    // (a)'s premise: whether an answer that arrives now for state's request came in time.
    void NoteLateness(const State& state, Time arrives);
    void OwnPacket(const Emission& emission);
    void NetworkAnswer(const Emission& emission);
    void Push(const Emission& emission);
    // A value of key reaches the program (own: the request it answers): what the link may count
    // it for, and take it for.
    // Whether the link may count the value as an answer.
    bool Value(std::uint32_t key, Time at, const State* own);
    // The link may take the request for answered though the peer holds it.
    void TakenAsAnswered(State& state);
    void Credit(Time at) { lastCredit_ = lastCredit_ ? std::max(*lastCredit_, at) : at; }

    std::vector<State> requests_;
    // (a)
    std::optional<Time> lastOwn_;
    Time slowestPacketMs_ = 0;
    bool pushTakenForARead_ = false;
    bool readsPiledUp_ = false;
    std::optional<Time> lastOwnPacket_;
    std::size_t awaited_ = 0; // the first request the peer owes a packet of its own
    const std::uint32_t slackMs_;
    std::optional<Time> lateSince_;
    // (b)
    std::optional<Time> lastCredit_;
    std::size_t open_ = 0; // the first request held and not credited
    // Loads: commands waiting for their marker, and loads under way.
    std::vector<std::size_t> commandsWithoutMarker_;
    // Reads sent between a load command and its marker: the link takes their values for the load's
    // and deals with them when the marker is answered.
    std::vector<std::size_t> readsInLoad_;
    std::unordered_map<std::size_t, std::vector<std::size_t>> readsEndedBy_;
    std::unordered_map<std::size_t, std::vector<std::size_t>> loadsEndedBy_; // marker -> the load commands it ends
    int loadsUnderWay_ = 0;
    // Holds.
    int held_ = 0;
    Time freeSince_ = 0;
    int keepAlivesHeld_ = 0;
    std::unordered_map<std::uint32_t, ObjectReads> reads_;
    std::set<std::uint32_t> readKeys_;
    std::set<std::uint32_t> pushedKeys_;
    std::set<std::uint32_t> outpacedKeys_;
    // Objects a value was taken for the first held read of: the link takes the next value of each
    // that answers nothing for that read's own answer.
    std::set<std::uint32_t> ownValueAwaited_;
};

} // namespace linkmodel
