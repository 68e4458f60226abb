#pragma once

// A model of a device link, run in a time of its own through the real packet builder over a fake
// connection and a virtual clock: a peer, a program, the peer's own account, and the properties
// checked on that account alone (never on the link's record).
//
// The peer (LinkModelPeer.h) works off the requests in the order they reach it, each at its own
// pace (1 ms to 5 s a packet; writes at a pace of their own, 1 s ones in bursts). It may answer
// reads or writes with errors (a Repush refused write by write), leave write acknowledges out,
// refuse loads, acknowledge a load before or after its values, hold or not the objects the
// program reads between a load command and its marker, answer the keep-alive with a value; push
// values of any object (once, in bursts that start and stop, every object the program reads, each
// value again after it answered a read of it, from a load's start, during writes); hang (silent,
// its network side answering the keep-alive or every read of object 0, pushing objects the
// program does not read or those it reads), grow slower, or answer over a path whose delay grows.
// The program (LinkModelProgram.h) connects with a load or a Repush, runs the live cycle (live
// blocks every tick or second, status objects every second and ten, each read only while no read
// of it is owed), writes in bursts, loads again, writes its values again, asks its questions.
//
// Every run keeps, on the peer's own account (LinkModelRecord.h, LinkModelProperties.h); the
// bound is the link's 8 s, a tick the cycle's 100 ms:
// (a) a peer whose every answer comes within the bound of the later of its request leaving and its
//     previous answer is never lost, unless it pushes an object the program reads more often than
//     it answers a packet (below);
// (b) a peer that owes an answer and sends nothing the link may take for one is lost within the
//     bound, a keep-alive interval and a tick of the later of that request leaving and its last
//     packet the link may count: a peer that stops answering (silent, answering keep-alives or
//     object 0, pushing), or one slower than the bound;
// (d) a load's or Repush's outcome, read when its end marker is answered, is what the peer
//     answered its command or writes;
// (e) every object of the cycle is read as often as the cycle asks, or as the peer answers when
//     it is slower, whatever the peer pushes, and the peer never holds two reads of it (below);
// (f) every packet reaches the program as the peer sent it, so that each reading is as old as
//     its own last value (push, answer or load value);
// (g) no frame leaves without a request;
// (h) a run whose peer acknowledges its loads after their values ends as the same run with the
//     acknowledges first: the same loss, the same outcomes;
// (k) no keep-alive leaves while the peer holds a request that needs an answer which the link
//     could not have taken for answered under its stated limits (those an ambiguous value or the
//     network side's answer of an end marker may have answered do not count), so that it never
//     holds two; while nothing is owed one leaves, within a keep-alive interval and a tick of the
//     later of a keep-alive interval after the last frame and the last answer owed.
// What the link may take for an answer though the peer did not send it as one, the limits the
// link states: a value of an object whose read is the first request owed that needs an answer (a
// push, or the late answer of a read a push was taken for: an ambiguous value); any value while
// the first request owed belongs to a load; after a value of an object was taken for the first
// held read of it, the next value of it that answers nothing (the own answer the link then looks
// for: it counts, and takes nothing for answered); an answer of the network side while nothing
// before it is owed, an end marker's ending its load (a peer that hangs inside a load looks
// loading). The own error the link looks for after such a value counts as every acknowledge and
// error does, the peer sending those only as answers. (b) counts these as the link may; (e) lets
// the peer hold one read more of an object an ambiguous value may have answered, as the program
// then reads it again; a read sent within a load is dealt with when the load's end marker is
// answered, whose values its answer cannot be told from.
// A peer pushes an object more often than it answers a packet when a push of it comes sooner after
// the push of it before (for a value pushed again after it answered a read, after that value)
// than the peer then takes to answer a packet: the pace of what it works at then (a read, a
// write, a load's values), a read's while it works at nothing, and none once it hung. The link
// may take its own answers for pushes and the program then reads the object again before the
// peer answered its last read: such a peer is left out of (a), and such an object out of (e).
// Nothing else is left out of a property.
// Used by the model test (written devices, fixed seeds, the fuzz inputs) and the fuzz target.

#include "LinkModelScenario.h"

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

namespace linkmodel {

struct Result {
    PeerKind peer = PeerKind::Answering;
    std::string run;       // what the run was
    std::string violation; // empty when every property held, else the first break of each
    std::string broken;    // the letters of the properties broken
    bool lost = false;
    std::optional<Time> lostAt;
    // Lost where (a) allows it of a peer that answers: a push was taken for a read's answer.
    bool lossExcused = false;
    bool pushesReadObjects = false;
    // (b): how long before the latest moment the bound allowed the loss came.
    std::optional<std::int64_t> lossMarginMs;
    // The loads and Repushes whose end marker was answered, by what the program read of them then.
    int answeredLoads = 0;
    int refusedLoads = 0;
};

// The scenario twice, its loads acknowledged before and after their values (h); what the first
// run sent and received, and where the link then stood, goes to `trace` when one is given.
Result Run(const Scenario& scenario, std::ostream* trace = nullptr);
// One scenario chosen from `choices`, run as Run does.
Result RunOnce(Choices& choices, int maxSeconds = 240);

} // namespace linkmodel
