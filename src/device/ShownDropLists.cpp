/*
 * Keeps the latest entries per list key, replacing earlier ones, and replays them to a callback in
 * ascending key order.
 */
#include "device/ShownDropLists.h"

namespace device {

void ShownDropLists::Remember(uint32_t key, const Entries& entries, bool select) { lists_[key] = {entries, select}; }

void ShownDropLists::ForEach(const std::function<void(uint32_t key, const Entries& entries, bool select)>& show) const
{
    for (const auto& [key, shown] : lists_)
        show(key, shown.entries, shown.select);
}

} // namespace device
