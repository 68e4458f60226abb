/*
 * Maps page numbers to protocol objects and shortens the update's waits.
 */
#include "firmware/FirmwareConstants.h"

#include <algorithm>

namespace firmware {

FwObj PageObject(int page)
{
    // Sub-ids below 10 of object 2 carry the header, erase and end commands, so page must not be
    // negative: -1 would give (2, 9), the erase object.
    constexpr int kFirstPageSid = 10;
    constexpr int kSecondBlockPage = 246;
    constexpr int kThirdBlockPage = 502;
    if (page < kSecondBlockPage)
        return {2, page + kFirstPageSid};
    if (page < kThirdBlockPage)
        return {3, page - kSecondBlockPage};
    return {4, page - kThirdBlockPage};
}

FirmwareTimings FirmwareTimings::Scaled(int divisor) const
{
    FirmwareTimings t = *this;
    // A new wait has to be added to this list to be scaled. With divisor 100, 3000 becomes 30 and
    // 10 becomes 1; a divisor below 1 counts as 1.
    for (int* wait : {&t.connectWait, &t.connectPoll, &t.infoWait, &t.infoPoll, &t.settle, &t.headerWait,
                      &t.headerPoll, &t.eraseWait, &t.eraseBothWait, &t.erasePoll, &t.pageWait, &t.pagePoll,
                      &t.endWait, &t.endPoll, &t.endPause})
        *wait = std::max(1, *wait / std::max(1, divisor));
    return t;
}

} // namespace firmware
