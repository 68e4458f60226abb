#pragma once

// The live cycle's batch of reads that it follows, until the device has dealt with it. The link's
// record of what the device owes decides what an answer answers: the batch is answered once the
// device has dealt with the batch's last read there, whatever values it sends unasked meanwhile.
// Thread-safe: a batch begins on the GUI thread, answers arrive on a connection worker.

#include "comm/ComClass.h"

#include <atomic>

namespace models {

class LiveBatchWait {
public:
    // The batch's reads are queued on the link, the last of them as `last` (0: none).
    void Begin(comm::ComClass::Request last) { last_.store(last); }
    // No batch waits (a new link).
    void Clear() { last_.store(0); }
    // Whether a batch was sent that the cycle has not yet found dealt with (answers to it still
    // count as its own).
    bool Open() const { return last_.load() != 0; }
    // Whether the batch still waits: the device has neither dealt with it nor lost its link.
    bool Waits(const comm::ComClass& link) const;
    // True once, for the first call that finds the device has dealt with the batch.
    bool EndIfAnswered(const comm::ComClass& link);

private:
    // Sequentially consistent, as the link's position: a waiter that notes its wait before it
    // looks here is seen by the answer that ends the batch.
    std::atomic<comm::ComClass::Request> last_{0};
};

} // namespace models
