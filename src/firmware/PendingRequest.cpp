#include "firmware/PendingRequest.h"

#include <algorithm>

namespace firmware {

void PendingRequest::Expect(std::vector<FwObj> writes)
{
    std::lock_guard guard(lock_);
    entries_.clear();
    for (const FwObj& object : writes)
        entries_.push_back({object, false});
    state_ = entries_.empty() ? Idle : Waiting;
    errorCode_ = 0;
}

void PendingRequest::Reset() { Expect({}); }

PendingRequest::Entry* PendingRequest::findOpen(int id, int sid)
{
    if (state_ != Waiting)
        return nullptr;
    const FwObj wanted{id, sid};
    for (Entry& entry : entries_)
        if (!entry.acknowledged && entry.object == wanted)
            return &entry;
    return nullptr;
}

bool PendingRequest::OnAck(int id, int sid)
{
    std::lock_guard guard(lock_);
    Entry* entry = findOpen(id, sid);
    if (!entry)
        return false;
    entry->acknowledged = true;
    if (std::all_of(entries_.begin(), entries_.end(), [](const Entry& e) { return e.acknowledged; }))
        state_ = Acknowledged;
    return true;
}

bool PendingRequest::OnValue(int id, int sid)
{
    std::lock_guard guard(lock_);
    if (!findOpen(id, sid))
        return false;
    state_ = Answered;
    return true;
}

bool PendingRequest::OnError(int id, int sid, int code)
{
    std::lock_guard guard(lock_);
    if (!findOpen(id, sid))
        return false;
    state_ = Failed;
    errorCode_ = code;
    return true;
}

PendingRequest::State PendingRequest::GetState() const
{
    std::lock_guard guard(lock_);
    return state_;
}

int PendingRequest::ErrorCode() const
{
    std::lock_guard guard(lock_);
    return errorCode_;
}

} // namespace firmware
