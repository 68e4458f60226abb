#pragma once

// The request an update waits for: one write that must be acknowledged. Its state moves from
// waiting to acknowledged, answered (a value came where an acknowledgement was due) or failed
// (an error answer; the device's code is kept). Answers for other objects, and answers after the
// state left waiting, change nothing.
// Threading: Expect and the readers on the updating thread, the answers on the link's threads;
// one lock keeps state, object and code consistent.

#include "firmware/FirmwareConstants.h"

#include <mutex>

namespace firmware {

class PendingRequest {
public:
    enum State : int { Idle = 0, Waiting = 1, Acknowledged = 2, Answered = 3, Failed = 4 };

    void Expect(FwObj write);
    void Reset();

    // True when the answer belonged to the request.
    bool OnAck(int id, int sid);
    bool OnValue(int id, int sid);
    bool OnError(int id, int sid, int code);

    State GetState() const;
    int ErrorCode() const;
    bool IsWaiting() const { return GetState() == Waiting; }

private:
    // Lock held.
    bool isPending(int id, int sid) const { return state_ == Waiting && object_ == FwObj{id, sid}; }

    mutable std::mutex lock_;
    FwObj object_{0, 0};
    State state_ = Idle;
    int errorCode_ = 0;
};

} // namespace firmware
