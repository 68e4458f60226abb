/*
 * Asks the link how far the batch's last read has come and from that decides whether the wait goes
 * on or ends.
 */
#include "models/LiveBatchWait.h"

namespace models {

using Progress = comm::ComClass::RequestProgress;

bool LiveBatchWait::Waits(const comm::ComClass& link) const
{
    const comm::ComClass::Request last = last_.load();
    if (last == 0)
        return false;
    const Progress progress = link.Progress(last);
    return progress == Progress::Ahead || progress == Progress::Reached;
}

bool LiveBatchWait::EndIfAnswered(const comm::ComClass& link)
{
    comm::ComClass::Request last = last_.load();
    if (last == 0)
        return false;
    const Progress progress = link.Progress(last);
    if (progress != Progress::Passed && progress != Progress::Gone)
        return false;
    // The exchange fails if a new batch began meanwhile, so that one's wait stays; Gone ends the
    // wait but returns false.
    return last_.compare_exchange_strong(last, 0) && progress == Progress::Passed;
}

} // namespace models
