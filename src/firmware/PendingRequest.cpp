/*
 * Keeps the outcome of one write at a time: Expect arms it, and the first matching answer settles
 * it under the lock, so a later one is turned away with false.
 */
#include "firmware/PendingRequest.h"

namespace firmware {

void PendingRequest::Expect(FwObj write)
{
    std::lock_guard guard(lock_);
    object_ = write;
    // Overwrites whatever state the last try left, so a retry needs no Reset in between.
    state_ = Waiting;
    errorCode_ = 0;
}

void PendingRequest::Reset()
{
    std::lock_guard guard(lock_);
    // Idle matches no answer, so a late one is ignored.
    state_ = Idle;
    errorCode_ = 0;
}

bool PendingRequest::OnAck(int id, int sid)
{
    std::lock_guard guard(lock_);
    if (!isPending(id, sid))
        return false;
    state_ = Acknowledged;
    return true;
}

bool PendingRequest::OnValue(int id, int sid)
{
    std::lock_guard guard(lock_);
    if (!isPending(id, sid))
        return false;
    state_ = Answered;
    return true;
}

bool PendingRequest::OnError(int id, int sid, int code)
{
    std::lock_guard guard(lock_);
    if (!isPending(id, sid))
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
