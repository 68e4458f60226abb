#pragma once

// A model of a link and its peer, run in a time of its own through the real packet builder and
// its record of what the peer owes: a program that sends what the device handlers send (live
// batches, bursts of writes, loads of all the peer holds with their end marker, questions asked
// again while unanswered, the keep-alive), and a peer that answers every request in order at a
// pace of 1 ms to 3 s a packet, holds objects its description lacks, pushes values of any object
// at any rate, and hangs or slows down. Every run checks, against the peer's own account of what
// it did:
// (a) a peer that proves its progress in order, never letting the bound pass between two proofs,
//     is never lost;
// (b) a peer that stops answering is lost within the bound and 1.5 s of its last proof, even while
//     it goes on pushing the values it pushed before;
// (c) a peer that slows down is lost within 1.5 s of a request's answer falling later than the
//     bound after the peer reached it;
// (d) no peer, a hung one too, is lost before the bound has passed since its last proof (less a
//     keep-alive interval for one that is not (a)'s: the keep-alives' own count may end it).
// A proof is what the peer sends that shows where it is: an answer to the request it is at, an
// acknowledge, an error, a value of its load. What the link cannot tell from a push, an answer
// of an object the peer pushes, is no proof to (a) and a proof to (b) and (c).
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

enum class PeerKind { Answering, Hanging, Slowing };

struct Result {
    PeerKind peer = PeerKind::Answering;
    std::string run;       // what the run was
    std::string violation; // empty when every property held
    // An answering peer never let the bound pass between two proofs: (a) was checked.
    bool premiseHeld = false;
    bool lost = false;
};

// One run, its every choice taken from `choices`; runs no longer than `maxSeconds` of its own time.
Result RunOnce(Choices& choices, int maxSeconds = 240);

} // namespace linkmodel
