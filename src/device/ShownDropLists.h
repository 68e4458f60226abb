#pragma once

// The entries a handler last gave each of its drop lists (element counts, presets, speakers),
// kept so that a page built after they came shows them too: a page is built when its tab is
// first shown, which may be long after the device has sent its lists. GUI thread only.

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace device {

class ShownDropLists {
public:
    using Entries = std::vector<std::pair<int, std::string>>;

    // key: the list's parameter key; select: whether showing the entries selects the shown one.
    void Remember(uint32_t key, const Entries& entries, bool select);
    void ForEach(const std::function<void(uint32_t key, const Entries& entries, bool select)>& show) const;

private:
    struct Shown {
        Entries entries;
        bool select = false;
    };
    std::map<uint32_t, Shown> lists_;
};

} // namespace device
