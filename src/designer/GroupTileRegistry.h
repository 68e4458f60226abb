#pragma once

// The registry of the designer's group tiles: every tile with a copy of its description, found
// by tile or by group id (DUID). It keeps the group code's registry (the tiles' layout words and
// group values, which the device handlers write into their group tables) in step. One for the
// program, made on first use. GUI thread only.

#include "rack/GroupDescription.h"

#include <array>
#include <vector>

namespace designer {

class DGroup;

class GroupTileRegistry {
public:
    static GroupTileRegistry& Instance();

    int Add(DGroup* tile, const rack::GroupDescription& group);
    // 0, -1 when the tile is not registered.
    int Remove(DGroup* tile);
    // The index of the first entry with this id, -1 when none.
    int FindByDUID(const device::DUID& id) const;
    // A copy of the tile's description; when it is not registered a new one (no names, not
    // enabled, the default mode, no id, type 1103, no group id).
    rack::GroupDescription GetInfo(const DGroup* tile) const;
    int SetMode(DGroup* tile, int mode);
    void SetName(DGroup* tile, const std::string& name);
    // The layout words of the first tile with this id; empty when none.
    std::vector<int> GetGUIParameter(const device::DUID& id) const;
    // Tells the group code's registry the tile's words and values again.
    void Publish(DGroup* tile);

private:
    struct Entry {
        DGroup* tile;
        rack::GroupDescription group;
    };
    Entry* find(const DGroup* tile);
    const Entry* find(const DGroup* tile) const;

    std::vector<Entry> entries_;
};

} // namespace designer
