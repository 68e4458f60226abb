#include "models/LiveBatchWait.h"

#include <utility>

namespace models {

void LiveBatchWait::Begin(std::vector<model::Obj> reads)
{
    std::lock_guard guard(lock_);
    reads_ = std::move(reads);
    answered_ = 0;
    waits_.store(!reads_.empty(), std::memory_order_release);
}

void LiveBatchWait::Clear() { Begin({}); }

void LiveBatchWait::NoteAnswer(model::Obj read)
{
    if (!Waits())
        return;
    std::lock_guard guard(lock_);
    if (answered_ >= reads_.size() || reads_[answered_] != read)
        return;
    if (++answered_ == reads_.size())
        waits_.store(false, std::memory_order_release);
}

} // namespace models
