#include "models/LiveBatchWait.h"

#include <utility>

namespace models {

void LiveBatchWait::Begin(std::vector<model::Obj> reads)
{
    std::lock_guard guard(lock_);
    reads_ = std::move(reads);
    answered_ = 0;
    next_.store(reads_.empty() ? 0 : reads_.front().Key(), std::memory_order_relaxed);
    waits_.store(!reads_.empty());
}

void LiveBatchWait::Clear() { Begin({}); }

bool LiveBatchWait::NoteAnswer(model::Obj read)
{
    if (!Waits() || next_.load(std::memory_order_relaxed) != read.Key())
        return false;
    std::lock_guard guard(lock_);
    if (answered_ >= reads_.size() || reads_[answered_] != read)
        return false;
    if (++answered_ == reads_.size()) {
        waits_.store(false);
        return true;
    }
    next_.store(reads_[answered_].Key(), std::memory_order_relaxed);
    return false;
}

} // namespace models
