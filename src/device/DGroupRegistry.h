#pragma once

// The registry of the group tiles placed in the rack designer, keyed by group DUID: the tile's
// layout words and the group values shown on it (two value words and EQ band word pairs in the
// group table format). The designer fills it; the group code reads it.
// Thread-safe: one lock guards the tiles.

#include "device/DUID.h"

#include <array>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace device {

class DGroupRegistry {
public:
    struct Tile {
        std::vector<int> layout;       // four words
        std::array<int, 2> values{};   // group value words 0 and 1
        std::vector<int> bandWords;    // two words per band
    };

    void SetTile(const DUID& duid, Tile tile);
    void RemoveTile(const DUID& duid);
    void Clear();

    // The tile's layout words; empty when there is no tile.
    std::vector<int> GetGUIParameter(const DUID& duid) const;
    // The two value words ({0, 0} without a tile); bandWords gets up to n band pairs.
    std::array<int, 2> GetGroupValues(const DUID& duid, std::vector<int>& bandWords, int n) const;

    // The lock the group engines of this registry take turns on (see GroupEngine). Recursive: an
    // engine's publication may reach another engine on the same thread.
    std::recursive_mutex& EngineLock() const { return engineLock; }

private:
    mutable std::mutex lock;
    mutable std::recursive_mutex engineLock;
    std::unordered_map<DUID, Tile, DUIDHash> tiles;
};

// The program's one registry, made on first use.
DGroupRegistry& GetGroupIdRegistry();

} // namespace device
