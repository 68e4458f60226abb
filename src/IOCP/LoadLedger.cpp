/*
 * Follows each load from its announcement to its outcome. Expecting a load gives it a number, and
 * WriteLeaves ties requests to it as they go out. Answers and passed requests then find it by
 * number, request or key. A command's outcome is stored when it settles, while that of a Repush is
 * worked out from its counts whenever OutcomeOf is asked.
 */
#include "IOCP/LoadLedger.h"

#include <limits>
#include <utility>

namespace iocp {

std::uint32_t LoadLedger::ExpectCommand(std::uint32_t commandKey, std::uint32_t endKey)
{
    Load load;
    load.commandKey = commandKey;
    load.endKey = endKey;
    return Add(std::move(load));
}

std::uint32_t LoadLedger::EndOf(std::uint32_t number) const
{
    const Load* load = Find(number);
    return load ? load->endKey : 0;
}

std::uint32_t LoadLedger::ExpectWrites(std::uint64_t first)
{
    Load load;
    load.writes = true;
    load.first = first;
    // Until WritesEnd sets the real end, every request from first on is covered.
    load.last = std::numeric_limits<std::uint64_t>::max();
    return Add(std::move(load));
}

std::uint32_t LoadLedger::Add(Load load)
{
    // Numbers start at 1, which leaves 0 to mean no load in WriteLeaves.
    load.number = ++expected_;
    loads_.push_back(std::move(load));
    // The 17th load pushes out the first, whose outcome is Unknown from then on.
    if (loads_.size() > kKept)
        loads_.pop_front();
    return expected_;
}

LoadLedger::Load* LoadLedger::Find(std::uint32_t number)
{
    return const_cast<Load*>(std::as_const(*this).Find(number));
}

const LoadLedger::Load* LoadLedger::Find(std::uint32_t number) const
{
    for (const Load& load : loads_)
        if (load.number == number)
            return &load;
    return nullptr;
}

void LoadLedger::WritesEnd(std::uint32_t number, std::uint64_t last)
{
    Load* load = Find(number);
    if (!load || !load->writes)
        return;
    load->last = last;
    // With first 10 and last 9 no request belongs to the load, so no answer could ever settle it.
    if (last < load->first) // nothing written
        load->outcome = Outcome::Answered;
}

std::uint32_t LoadLedger::WriteLeaves(std::uint32_t key, std::uint64_t request)
{
    for (Load& load : loads_)
        if (!load.writes && load.first == 0 && load.commandKey == key) {
            // Storing the request marks the command as sent, so a second expected command with the
            // same key waits for the next write.
            load.first = request;
            return load.number;
        }
    for (Load& load : loads_)
        if (load.Covers(request))
            ++load.written;
    return 0;
}

void LoadLedger::CommandAnswered(std::uint32_t number, bool error)
{
    // An error also overrides an earlier Answered, while an acknowledge settles only a pending
    // load.
    if (Load* load = Find(number); load && (error || load->outcome == Outcome::Pending)) {
        load->outcome = error ? Outcome::Refused : Outcome::Answered;
        load->commandPassed = false;
    }
}

void LoadLedger::CommandPassed(std::uint32_t number)
{
    if (Load* load = Find(number); load && load->outcome == Outcome::Pending) {
        load->outcome = Outcome::Answered;
        load->commandPassed = true;
    }
}

void LoadLedger::WriteAnswered(std::uint64_t request, bool error)
{
    for (Load& load : loads_)
        if (load.Covers(request))
            load.refused += error;
}

void LoadLedger::WritePassed(std::uint64_t request, std::uint32_t key)
{
    for (Load& load : loads_)
        if (load.Covers(request))
            ++load.passed[key];
}

void LoadLedger::LateAnswer(std::uint32_t key, bool error)
{
    // The newest passed command with this key takes the answer; failing that, the oldest load with
    // a passed write of the key does.
    for (auto load = loads_.rbegin(); load != loads_.rend(); ++load)
        if (!load->writes && load->commandKey == key && load->commandPassed) {
            CommandAnswered(load->number, error);
            return;
        }
    for (Load& load : loads_) {
        const auto passed = load.passed.find(key);
        if (passed == load.passed.end())
            continue;
        load.refused += error;
        // Each late answer uses up one passed write, and a key with none left is erased so that
        // later answers go to the next load.
        if (--passed->second == 0)
            load.passed.erase(passed);
        return;
    }
}

LoadLedger::Outcome LoadLedger::OutcomeOf(std::uint32_t number, std::uint64_t position) const
{
    const Load* load = Find(number);
    if (!load)
        return Outcome::Unknown;
    // Writes are dealt with once the peer passed the last of them.
    if (!load->writes || load->outcome != Outcome::Pending || position <= load->last)
        return load->outcome;
    // Of 3 writes, 3 errors make the load refused and 2 leave it answered. A late error can still
    // turn the result.
    return load->written > 0 && load->refused == load->written ? Outcome::Refused : Outcome::Answered;
}

} // namespace iocp
