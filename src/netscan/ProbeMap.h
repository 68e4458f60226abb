#pragma once

// The probes of a scan, each with its open connection, keyed by the connection text of its
// address ("ETHER:a.b.c.d") in insertion order; each key once. Owns the probes.
// Threading: not thread-safe; its owner guards it.

#include "netscan/ScanC.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace netscan {

class ProbeMap {
public:
    ProbeMap() = default;
    ProbeMap(ProbeMap&&) = default;
    ProbeMap& operator=(ProbeMap&&) = default;

    bool Contains(const std::string& key) const { return Find(key) != nullptr; }
    // The probe under the key, or null.
    ScanC* Find(const std::string& key) const;
    // False (and the probe is deleted) when the key is taken.
    bool Add(const std::string& key, std::unique_ptr<ScanC> probe);
    std::size_t Size() const { return entries_.size(); }
    bool Empty() const { return entries_.empty(); }
    std::vector<std::string> Keys() const;
    template <typename Fn>
    void ForEach(Fn fn)
    {
        for (auto& entry : entries_)
            fn(*entry.second);
    }
    // Every probe, in insertion order; the map is left empty.
    std::vector<std::unique_ptr<ScanC>> TakeAll();

private:
    std::vector<std::pair<std::string, std::unique_ptr<ScanC>>> entries_;
};

// The connection text of a dotted address, "Con not set" when it is not one.
std::string ConnectionTextOf(const std::string& address);

} // namespace netscan
