#pragma once

// A model of a link and its peer, run in a time of its own through the real packet builder and
// its record of what the peer owes: a program that sends what the device handlers send (the
// connect's question, live batches, bursts of writes, loads of all the peer holds with their end
// marker, questions, the keep-alive), and a peer that answers every request in order, reads and
// writes each at a pace of its own (1 ms to 5 s a packet; a quarter of the runs take extreme paces
// and push a live read each 500 ms), answers some reads with errors, refuses some loads, holds
// objects beyond what its loads are expected to bring, pushes values of any object at any rate
// (those the live cycle reads too, new ones, during its loads), and hangs (silent, or with a
// network side that answers the keep-alive or every read of object 0), slows down, or answers over
// a path that delays its answers ever more (at any pace, or at once in short runs). Every run
// checks, against the peer's own account of what it did (when it turned to each request, when each
// answer reached the program):
// (a) a peer that answers every request in order, each a pace after it reached it, is never lost,
//     whatever it pushes, holds, refuses or answers with errors; a peer that will hang, slow down
//     or lag is not lost before it does;
// (b) a peer that stops answering is lost within the bound and 1.5 s of the request it owes, even
//     while it goes on pushing or its network side answers, but not before the bound less a
//     keep-alive interval after its last answer (the keep-alives' own count);
// (c) a peer is lost within 1.5 s of a request it reached going a bound without its answer
//     reaching the program, whether the peer slowed down or the path delays its answers; behind a
//     path whose delay grows, a peer working without a pause cannot be told from a slower one and
//     is taken for one (AnswerWatch.h): unless it answers at once in short runs, a request counts
//     as reached when the program could see it reached, as it left or as the answer before came;
// (d) a load's outcome is what the peer answered to its command: Refused for an error, Answered
//     for an acknowledge, whether the peer acknowledges it before or after its values (h);
// (e) the live batch leaves out the live block it asks for only while the peer pushed it within the
//     bound and a tick, so that the block is read again once its pushes stop (a bound later where a
//     push was taken for a read's answer, and that read's own answer for a push, AnswerWatch.h);
// (g) no frame leaves without a request.
// The program leaves out of its live batch what the link says the peer pushed within the bound,
// as the handlers do; the peers may acknowledge their loads after the values.
// What the protocol leaves ambiguous, as the record decides it (AnswerWatch.h): a load's value of
// an object the peer pushes cannot be told from a push, so while the peer owes a load the link may
// wait a pace more for each object it pushes, the pace being the peer's or the longest time between
// its pushes (the bound more while no read answer has told the pace); a value of an object the
// load has not brought yet may be the load's, from when the peer reached its command, and is taken
// so as it arrives; a value of an object read may be a push taken for the read's answer; so the
// request after a read of an object the peer pushes, and any request while the peer pushes an
// object the program reads or one a load may bring, may be taken as reached up to a bound later; the keep-alives' answers are all alike, so a network side's
// answer is taken for the oldest keep-alive owed.
// Used by the model test (fixed seeds) and the fuzz target (choices from the fuzzer's input).

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>

namespace linkmodel {

// Where a run takes its choices from.
class Choices {
public:
    virtual ~Choices() = default;
    // A number from 0 to n - 1; n > 0.
    virtual std::uint32_t Below(std::uint32_t n) = 0;
};

class SeededChoices final : public Choices {
public:
    explicit SeededChoices(std::uint32_t seed) : random_(seed) {}
    std::uint32_t Below(std::uint32_t n) override { return static_cast<std::uint32_t>(random_() % n); }

private:
    std::mt19937 random_;
};

// The bytes of an input, four at a time; zeros once they are used up.
class ByteChoices final : public Choices {
public:
    ByteChoices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint32_t Below(std::uint32_t n) override;

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

enum class PeerKind { Answering, Hanging, Slowing, Lagging };
inline constexpr int kPeerKinds = 4;

struct Result {
    PeerKind peer = PeerKind::Answering;
    std::string run;       // what the run was
    std::string violation; // empty when every property held
    bool lost = false;
};

// One run, its every choice taken from `choices`; runs no longer than `maxSeconds` of its own time.
Result RunOnce(Choices& choices, int maxSeconds = 240);

} // namespace linkmodel
