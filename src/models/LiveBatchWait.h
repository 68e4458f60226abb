#pragma once

// The reads of the live cycle's last batch whose answers have not all come. A device answers in
// order, so an answer counts only when it names the next read of the batch: a value the device
// sends unasked meanwhile, such as the batch's last object, does not end the wait.
// Thread-safe: a batch begins on the GUI thread, answers arrive on a connection worker.

#include "model/ObjectO.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace models {

class LiveBatchWait {
public:
    // The reads of a batch, in the order they leave; noted before they leave.
    void Begin(std::vector<model::Obj> reads);
    // No batch waits (a new link).
    void Clear();
    // A data or error answer of `read` arrived; true when it was the batch's last.
    bool NoteAnswer(model::Obj read);
    // Sequentially consistent: a waiter that notes its wait before it looks here is seen by the
    // answer that ends the batch.
    bool Waits() const { return waits_.load(); }

private:
    mutable std::mutex lock_;
    std::vector<model::Obj> reads_; // under lock_
    std::size_t answered_ = 0;      // under lock_
    // Answers cost no lock while no batch waits, nor when they name another than the next read.
    std::atomic<bool> waits_{false};
    std::atomic<std::uint32_t> next_{0}; // the key of the next read to be answered
};

} // namespace models
