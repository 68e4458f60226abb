/*
 * Answers membership queries and builds changed copies of a subscriber list. With and Without both
 * start from liveEntries, so each change also clears out entries whose subscriber has died, while
 * sets already handed out keep their own vector.
 */
#include "model/SubscriberSet.h"

#include "model/CDispatchObject0.h"

#include <algorithm>
#include <iterator>

namespace model {

namespace {
// Stands in when entries_ is null, so that begin and end come from the same vector and can be
// compared.
const std::vector<SubscriberSet::Entry> kNoEntries;
}

bool SubscriberSet::Contains(const CDispatchObject0* subscriber) const
{
    return std::any_of(begin(), end(), [&](const Entry& entry) { return entry.WasMadeFrom(subscriber); });
}

std::vector<SubscriberSet::Entry>::const_iterator SubscriberSet::begin() const
{
    return entries_ ? entries_->begin() : kNoEntries.begin();
}

std::vector<SubscriberSet::Entry>::const_iterator SubscriberSet::end() const
{
    return entries_ ? entries_->end() : kNoEntries.end();
}

SubscriberSet::SubscriberSet(std::shared_ptr<const std::vector<Entry>> entries)
    : entries_(std::move(entries))
{
}

std::vector<SubscriberSet::Entry> SubscriberSet::liveEntries() const
{
    std::vector<Entry> live;
    // The extra place is for the subscriber With may append.
    live.reserve(GetCount() + 1);
    std::copy_if(begin(), end(), std::back_inserter(live), [](const Entry& entry) { return bool(entry); });
    return live;
}

SubscriberSet SubscriberSet::With(CDispatchObject0* subscriber) const
{
    std::vector<Entry> entries = liveEntries();
    // A repeated subscription keeps its original place in the order.
    if (std::none_of(entries.begin(), entries.end(),
                     [&](const Entry& entry) { return entry.WasMadeFrom(subscriber); }))
        entries.emplace_back(subscriber);
    return SubscriberSet(std::make_shared<const std::vector<Entry>>(std::move(entries)));
}

SubscriberSet SubscriberSet::Without(const CDispatchObject0* subscriber) const
{
    std::vector<Entry> entries = liveEntries();
    std::erase_if(entries, [&](const Entry& entry) { return entry.WasMadeFrom(subscriber); });
    // Removing the last subscriber still yields a set with a vector, so Exists stays true while
    // IsEmpty becomes true.
    return SubscriberSet(std::make_shared<const std::vector<Entry>>(std::move(entries)));
}

} // namespace model
