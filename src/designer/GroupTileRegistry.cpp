/*
 * Keeps one entry per tile in a plain list and passes each tile's layout and values on to the
 * group code under its group id. Add and Publish send a snapshot, and Remove withdraws it. SetMode
 * and SetName change just the copy held here, so Publish has to follow where the group code should
 * hear of a change.
 */
#include "designer/GroupTileRegistry.h"

#include "designer/DGroup.h"
#include "device/DGroupRegistry.h"
#include "device/GroupTableEntry.h"

#include <algorithm>

namespace designer {

GroupTileRegistry& GroupTileRegistry::Instance()
{
    static GroupTileRegistry registry;
    return registry;
}

// The pointer leads into entries_ and is valid only until an entry is added or erased.
GroupTileRegistry::Entry* GroupTileRegistry::find(const DGroup* tile)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [tile](const Entry& e) { return e.tile == tile; });
    return found == entries_.end() ? nullptr : &*found;
}

const GroupTileRegistry::Entry* GroupTileRegistry::find(const DGroup* tile) const
{
    return const_cast<GroupTileRegistry*>(this)->find(tile);
}

int GroupTileRegistry::Add(DGroup* tile, const rack::GroupDescription& group)
{
    // A tile added again gets its description replaced, so it never has two entries.
    if (Entry* known = find(tile))
        known->group = group;
    else
        entries_.push_back({tile, group});
    Publish(tile);
    return 0;
}

int GroupTileRegistry::Remove(DGroup* tile)
{
    const auto found = std::find_if(entries_.begin(), entries_.end(), [tile](const Entry& e) { return e.tile == tile; });
    if (found == entries_.end())
        return -1;
    // The id is copied because erase destroys the entry. The search after it sees just the
    // remaining tiles: if two share an id, removing one keeps the group code's record.
    const device::DUID uid = found->group.uid;
    entries_.erase(found);
    if (!uid.IsEmpty() && FindByDUID(uid) < 0)
        device::GetGroupIdRegistry().RemoveTile(uid);
    return 0;
}

int GroupTileRegistry::FindByDUID(const device::DUID& id) const
{
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].group.uid == id)
            return static_cast<int>(i);
    return -1;
}

rack::GroupDescription GroupTileRegistry::GetInfo(const DGroup* tile) const
{
    if (const Entry* entry = find(tile))
        return entry->group;
    rack::GroupDescription fresh;
    fresh.enable = false;
    return fresh;
}

int GroupTileRegistry::SetMode(DGroup* tile, int mode)
{
    Entry* entry = find(tile);
    if (!entry)
        return -1;
    entry->group.mode = mode;
    return 0;
}

void GroupTileRegistry::SetName(DGroup* tile, const std::string& name)
{
    if (Entry* entry = find(tile))
        entry->group.name = name;
}

std::vector<int> GroupTileRegistry::GetGUIParameter(const device::DUID& id) const
{
    const int index = FindByDUID(id);
    return index < 0 ? std::vector<int>{} : entries_[static_cast<size_t>(index)].tile->GetGUIParameter();
}

void GroupTileRegistry::Publish(DGroup* tile)
{
    Entry* entry = find(tile);
    if (!entry)
        return;
    // The id is taken afresh from the tile, which may have received one since Add; while it is
    // empty there is no key to publish under.
    entry->group.uid = tile->Description().uid;
    if (entry->group.uid.IsEmpty())
        return;
    device::DGroupRegistry::Tile snapshot;
    snapshot.layout = tile->GetGUIParameter();
    snapshot.values = tile->GetGroupValues(&snapshot.bandWords, device::GroupTableEntry::kBandCount);
    device::GetGroupIdRegistry().SetTile(entry->group.uid, std::move(snapshot));
}

} // namespace designer
