#pragma once

// The subscribers of one object, of one device or of every device, in the order they
// subscribed, each at most once. A SubscriberSet is an immutable snapshot: the hub replaces a
// set when it changes, so a notification walks the entries it started with while other threads
// subscribe and unsubscribe. Entries are weak: a destroyed subscriber reads as null.
// Thread-safe to copy and read.

#include "base/WeakPtr.h"

#include <memory>
#include <vector>

namespace model {

class CDispatchObject0;

class SubscriberSet {
public:
    using Entry = base::WeakPtr<CDispatchObject0>;

    SubscriberSet() = default;

    int GetCount() const { return entries_ ? static_cast<int>(entries_->size()) : 0; }
    bool IsEmpty() const { return GetCount() == 0; }
    // True when this set exists at the hub (it may be empty).
    bool Exists() const { return entries_ != nullptr; }
    const Entry& operator[](int position) const { return (*entries_)[position]; }
    // Whether the set holds an entry made from subscriber (a live one after any change).
    bool Contains(const CDispatchObject0* subscriber) const;

    std::vector<Entry>::const_iterator begin() const;
    std::vector<Entry>::const_iterator end() const;

    // Copies without dead entries, with subscriber added at the end (once) or removed.
    SubscriberSet With(CDispatchObject0* subscriber) const;
    SubscriberSet Without(const CDispatchObject0* subscriber) const;

private:
    explicit SubscriberSet(std::shared_ptr<const std::vector<Entry>> entries);
    std::vector<Entry> liveEntries() const;

    std::shared_ptr<const std::vector<Entry>> entries_;
};

} // namespace model
