#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace iocp {

// The loads a link expects and what the peer answered to each: a load command, after which the
// peer sends its values, or the program's values written into the peer, refused when the peer
// answered each of those writes with an error. Requests are the link's numbers. Not thread-safe.
class LoadLedger {
public:
    // Loads whose outcome is kept for their owner.
    static constexpr std::size_t kKept = 16;

    enum class Outcome {
        Unknown,  // not expected, or forgotten
        Pending,  // the peer has not dealt with it yet
        Answered, // acknowledged, or passed without an error
        Refused,  // its command was answered with an error; or each of its writes was
    };

    // The next write of key to leave is a load command. Returns the load's number.
    std::uint32_t ExpectCommand(std::uint32_t key);
    // The writes from request first on make one load, until WritesEnd names its last request.
    std::uint32_t ExpectWrites(std::uint64_t first);
    void WritesEnd(std::uint32_t load, std::uint64_t last);

    // A write of key leaves as request: true when it is an expected load's command.
    bool WriteLeaves(std::uint32_t key, std::uint64_t request);
    // The peer acknowledged or passed the command at request, or answered it with an error.
    void CommandAnswered(std::uint64_t request, bool error);
    // The peer was taken past the command at request without its answer: an error of the command's
    // object that comes later is still its answer.
    void CommandPassed(std::uint64_t request);
    // An error of key that no request owed takes: the refusal of the last command of key passed
    // without its answer.
    bool LateError(std::uint32_t key);
    void WriteRefused(std::uint64_t request);

    // With the peer's position: writes it passed are dealt with.
    Outcome OutcomeOf(std::uint32_t load, std::uint64_t position) const;

private:
    struct Load {
        std::uint32_t number = 0;
        std::uint32_t commandKey = 0;
        bool writes = false;        // the program's writes, not a command
        std::uint64_t first = 0;    // the command's request (0 until it leaves), or the first write's
        std::uint64_t last = 0;     // the last write's, the largest while they go on
        std::uint32_t written = 0;  // writes that left, and those answered with an error
        std::uint32_t refused = 0;
        Outcome outcome = Outcome::Pending;
        bool passed = false;        // its command taken as answered, no answer seen

        // A write of these writes.
        bool Covers(std::uint64_t request) const { return writes && first <= request && request <= last; }
    };

    std::uint32_t Add(const Load& load);

    std::deque<Load> loads_; // the latest, oldest first
    std::uint32_t expected_ = 0;
};

} // namespace iocp
