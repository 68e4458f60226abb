#pragma once

// A model of a device link, run in a time of its own through the real packet builder over a fake
// connection and a virtual clock.
//
// The peer (LinkModelPeer.h) answers every request in order, each at its own pace (1 ms to 5 s a
// packet, writes of their own pace, 1 s ones in bursts), and may: answer reads or writes with
// errors (a Repush refused write by write), leave write acknowledges out, refuse loads, acknowledge
// a load before or after its values, hold objects the program's reads between a load command and
// its marker ask for or not, answer the keep-alive with a value; push values of any object (once,
// in bursts that start and stop, every object the program reads, each value it was read again
// after its answer, from a load's start, during writes); hang (silent, its network side answering
// the keep-alive or every read of object 0, pushing objects the program does not read or those
// it reads), grow slower, or answer over a path whose delay grows.
// The program (LinkModelProgram.h) connects with a load or a Repush, runs the live cycle (live
// blocks and status objects, each read only while no read of it is owed), writes in bursts, loads
// again, writes its values again, asks its questions.
//
// Every run keeps, on the peer's own account (LinkModelRecord.h, LinkModelProperties.h):
// (a) a peer whose every answer comes within the bound of the later of its request leaving and its
//     previous answer (half the bound for a peer pushing an object the program reads) is never
//     lost;
// (b) a peer that owes an answer and sends nothing the link may take for one is lost within the
//     bound, a keep-alive interval and a tick of the later of that request leaving and its last
//     such packet (a hung peer, silent, answering keep-alives, object 0 or pushing, and a slow one);
// (d) a load's or Repush's outcome, read when its end marker is answered, is what the peer
//     answered its command or writes;
// (e) every object of the live cycle is read as often as the cycle asks (or as the peer answers,
//     when it is slower), whatever the peer pushes, and never while the peer holds a read of it;
// (f) every packet reaches the program as the peer sent it, so each reading is as old as its own
//     last value;
// (g) no frame leaves without a request;
// (h) a run whose peer acknowledges its loads after their values ends as the same run with the
//     acknowledges first: same loss, same outcomes;
// (k) no keep-alive leaves while the peer owes an answer, so the peer never holds two; one leaves
//     a keep-alive interval after the last frame, or as soon as nothing is owed after that.
// What the link may take for an answer that the peer did not send as one (its stated limits): a
// push that comes while a read of its object is the first owed request, any value while a load is
// under way, an answer of the network side while nothing before it is owed. (b) and (e) count them
// so; nothing else is left out of a property.
// Used by the model test (fixed seeds and written scenarios) and the fuzz target.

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
    bool pushesReadObjects = false;
    // The loads and Repushes whose end marker was answered, by what the program read of them then.
    int answeredLoads = 0;
    int refusedLoads = 0;
    // (b): how long before the latest moment the bound allowed the loss came.
    std::optional<std::int64_t> lossMarginMs;
};

// The scenario twice, its loads acknowledged before and after their values (h); what the first
// run sent and received goes to `trace` when one is given.
Result Run(const Scenario& scenario, std::ostream* trace = nullptr);
// One scenario chosen from `choices`, run as Run does.
Result RunOnce(Choices& choices, int maxSeconds = 240);

} // namespace linkmodel
