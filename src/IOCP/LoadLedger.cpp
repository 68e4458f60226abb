#include "IOCP/LoadLedger.h"

#include <limits>

namespace iocp {

std::uint32_t LoadLedger::ExpectCommand(std::uint32_t key) { return Add({.commandKey = key}); }

std::uint32_t LoadLedger::ExpectWrites(std::uint64_t first)
{
    return Add({.writes = true, .first = first, .last = std::numeric_limits<std::uint64_t>::max()});
}

std::uint32_t LoadLedger::Add(const Load& load)
{
    loads_.push_back(load);
    loads_.back().number = ++expected_;
    if (loads_.size() > kKept)
        loads_.pop_front();
    return expected_;
}

void LoadLedger::WritesEnd(std::uint32_t load, std::uint64_t last)
{
    for (Load& entry : loads_)
        if (entry.number == load && entry.writes) {
            entry.last = last;
            if (last < entry.first) // nothing written
                entry.outcome = Outcome::Answered;
        }
}

bool LoadLedger::WriteLeaves(std::uint32_t key, std::uint64_t request)
{
    for (Load& load : loads_)
        if (!load.writes && load.first == 0 && load.commandKey == key) {
            load.first = request;
            return true;
        }
    for (Load& load : loads_)
        if (load.Covers(request))
            ++load.written;
    return false;
}

void LoadLedger::CommandAnswered(std::uint64_t request, bool error)
{
    for (Load& load : loads_)
        if (!load.writes && load.first == request && (error || load.outcome == Outcome::Pending)) {
            load.outcome = error ? Outcome::Refused : Outcome::Answered;
            load.passed = false;
        }
}

void LoadLedger::CommandPassed(std::uint64_t request)
{
    for (Load& load : loads_)
        if (!load.writes && load.first == request && load.outcome == Outcome::Pending) {
            load.outcome = Outcome::Answered;
            load.passed = true;
        }
}

bool LoadLedger::LateError(std::uint32_t key)
{
    for (auto load = loads_.rbegin(); load != loads_.rend(); ++load)
        if (!load->writes && load->commandKey == key && load->passed) {
            load->outcome = Outcome::Refused;
            load->passed = false;
            return true;
        }
    return false;
}

void LoadLedger::WriteRefused(std::uint64_t request)
{
    for (Load& load : loads_)
        if (load.Covers(request))
            ++load.refused;
}

LoadLedger::Outcome LoadLedger::OutcomeOf(std::uint32_t number, std::uint64_t position) const
{
    for (const Load& load : loads_) {
        if (load.number != number)
            continue;
        // Writes are dealt with once the peer passed the last of them.
        if (!load.writes || load.outcome != Outcome::Pending || position <= load.last)
            return load.outcome;
        return load.written > 0 && load.refused == load.written ? Outcome::Refused : Outcome::Answered;
    }
    return Outcome::Unknown;
}

} // namespace iocp
