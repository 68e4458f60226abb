/*
 * Counts changes per output under one mutex, leaving out those of a thread inside a StoredWrite.
 * The scope lists its thread's id when it begins and takes it off when it ends; Count looks for
 * the calling thread there first.
 */
#include "device/SpeakerChangeMarks.h"

#include <algorithm>

namespace device {

SpeakerChangeMarks::StoredWrite::StoredWrite(SpeakerChangeMarks& marks) : marks_(marks)
{
    std::lock_guard guard(marks_.lock_);
    marks_.storedWriters_.push_back(std::this_thread::get_id());
}

SpeakerChangeMarks::StoredWrite::~StoredWrite()
{
    std::lock_guard guard(marks_.lock_);
    auto& writers = marks_.storedWriters_;
    // Removes one entry only: after a nested scope ends, the outer one's entry still keeps the
    // thread's changes uncounted.
    if (const auto at = std::find(writers.begin(), writers.end(), std::this_thread::get_id()); at != writers.end())
        writers.erase(at);
}

void SpeakerChangeMarks::Size(int outputs)
{
    std::lock_guard guard(lock_);
    marks_.assign(size_t(std::max(outputs, 0)), 0);
}

void SpeakerChangeMarks::Count(int output)
{
    if (output < 0)
        return;
    std::lock_guard guard(lock_);
    if (std::find(storedWriters_.begin(), storedWriters_.end(), std::this_thread::get_id()) != storedWriters_.end())
        return;
    // Counting output 5 with four marks grows them to six, output 4 starting at 0.
    if (size_t(output) >= marks_.size())
        marks_.resize(size_t(output) + 1, 0);
    ++marks_[size_t(output)];
}

void SpeakerChangeMarks::Clear(int output)
{
    std::lock_guard guard(lock_);
    if (output >= 0 && size_t(output) < marks_.size())
        marks_[size_t(output)] = 0;
}

int SpeakerChangeMarks::Get(int output) const
{
    std::lock_guard guard(lock_);
    return output >= 0 && size_t(output) < marks_.size() ? marks_[size_t(output)] : 0;
}

} // namespace device
