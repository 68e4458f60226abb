/*
 * Stores designer tiles by group DUID and hands out copies made under the lock, so a caller's data
 * stays intact when a tile is replaced or removed.
 */
#include "device/DGroupRegistry.h"

#include <algorithm>

namespace device {

void DGroupRegistry::SetTile(const DUID& duid, Tile tile)
{
    std::lock_guard guard(lock);
    tiles[duid] = std::move(tile);
}

void DGroupRegistry::RemoveTile(const DUID& duid)
{
    std::lock_guard guard(lock);
    tiles.erase(duid);
}

void DGroupRegistry::Clear()
{
    std::lock_guard guard(lock);
    tiles.clear();
}

std::vector<int> DGroupRegistry::GetGUIParameter(const DUID& duid) const
{
    std::lock_guard guard(lock);
    auto tile = tiles.find(duid);
    return tile == tiles.end() ? std::vector<int>{} : tile->second.layout;
}

std::array<int, 2> DGroupRegistry::GetGroupValues(const DUID& duid, std::vector<int>& bandWords, int n) const
{
    bandWords.clear();
    std::lock_guard guard(lock);
    auto tile = tiles.find(duid);
    if (tile == tiles.end())
        return {0, 0};
    // Counts whole pairs only: six stored words are three pairs, so n = 2 copies four words and n
    // = 7 copies all six. A negative n copies none.
    const int pairs = std::min(n, int(tile->second.bandWords.size() / 2));
    bandWords.assign(tile->second.bandWords.begin(), tile->second.bandWords.begin() + 2 * std::max(pairs, 0));
    return tile->second.values;
}

DGroupRegistry& GetGroupIdRegistry()
{
    static DGroupRegistry registry;
    return registry;
}

} // namespace device
