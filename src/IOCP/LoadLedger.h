#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_map>

namespace iocp {

// What a peer answered to the loads a link expects: a load command, after which the peer sends
// its values, or the program's values written into the peer (a Repush). A command's outcome is its
// own acknowledge or error, whenever it comes; with neither by the end of its load it was
// answered. A Repush is refused when each of its writes was answered with an error. An answer
// counts for its load even when the record had passed its request. Requests are the link's
// numbers. Not thread-safe.
class LoadLedger {
public:
    // Loads whose outcome is kept for their owner.
    static constexpr std::size_t kKept = 16;

    enum class Outcome {
        Unknown,  // not expected, or forgotten
        Pending,  // the peer has not dealt with it yet
        Answered, // acknowledged, or ended without an error
        Refused,  // its command was answered with an error; or each of its writes was
    };

    // The next write of commandKey to leave is a load command, whose load ends with a read of
    // endKey. Returns the load's number.
    std::uint32_t ExpectCommand(std::uint32_t commandKey, std::uint32_t endKey);
    std::uint32_t EndOf(std::uint32_t load) const;
    // The writes from request first on make one load, until WritesEnd names its last request.
    std::uint32_t ExpectWrites(std::uint64_t first);
    void WritesEnd(std::uint32_t load, std::uint64_t last);

    // A write of key leaves as request: the number of the load whose command it is, or 0.
    std::uint32_t WriteLeaves(std::uint32_t key, std::uint64_t request);
    // The command of load was answered, or passed without its answer.
    void CommandAnswered(std::uint32_t load, bool error);
    void CommandPassed(std::uint32_t load);
    // The write at request got its own answer, or was passed without it.
    void WriteAnswered(std::uint64_t request, bool error);
    void WritePassed(std::uint64_t request, std::uint32_t key);
    // An acknowledge or error of key that answers no request owed: the answer of a command or write
    // passed before.
    void LateAnswer(std::uint32_t key, bool error);

    // With the peer's position: writes it passed are dealt with.
    Outcome OutcomeOf(std::uint32_t load, std::uint64_t position) const;

private:
    struct Load {
        std::uint32_t number = 0;
        std::uint32_t commandKey = 0;
        std::uint32_t endKey = 0;
        bool writes = false;       // a Repush, not a command
        std::uint64_t first = 0;   // the command's request (0 until it leaves), or the first write's
        std::uint64_t last = 0;    // the last write's, the largest while they go on
        std::uint32_t written = 0; // writes that left, and those answered with an error
        std::uint32_t refused = 0;
        Outcome outcome = Outcome::Pending;
        bool commandPassed = false; // passed without its command's answer, which may still come
        std::unordered_map<std::uint32_t, std::uint32_t> passed; // writes passed unanswered, by key

        bool Covers(std::uint64_t request) const { return writes && first <= request && request <= last; }
    };

    std::uint32_t Add(Load load);
    Load* Find(std::uint32_t number);
    const Load* Find(std::uint32_t number) const;

    std::deque<Load> loads_; // the latest, oldest first
    std::uint32_t expected_ = 0;
};

} // namespace iocp
