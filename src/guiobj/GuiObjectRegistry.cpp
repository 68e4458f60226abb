/*
 * Keeps the creators in one process-wide map keyed by type id and element type, guarded by a
 * mutex. Registration fills the map, and Create looks a creator up under the lock but calls it
 * after releasing it.
 */
#include "guiobj/GuiObjectRegistry.h"

#include <map>
#include <mutex>
#include <utility>

namespace guiobj {

struct GuiObjectRegistry::Table {
    mutable std::mutex mutex;
    std::map<std::pair<int, ElementType>, GuiObjectCreator> creators;
};

// Defined here because make_unique needs the complete Table, which the header only declares.
GuiObjectRegistry::GuiObjectRegistry() : table_(std::make_unique<Table>()) {}

GuiObjectRegistry& GuiObjectRegistry::Instance()
{
    static GuiObjectRegistry registry;
    return registry;
}

void GuiObjectRegistry::Register(int typeId, ElementType elementType, GuiObjectCreator creator)
{
    std::lock_guard lock(table_->mutex);
    table_->creators[{typeId, elementType}] = std::move(creator);
}

void GuiObjectRegistry::RegisterForAll(int typeId, const GuiObjectCreator& creator)
{
    // Relies on the element types being numbered from 0 without gaps.
    for (int type = 0; type < kElementTypeCount; ++type)
        Register(typeId, static_cast<ElementType>(type), creator);
}

std::unique_ptr<CBase> GuiObjectRegistry::Create(int typeId, ElementType elementType) const
{
    // The creator is copied out so that it runs unlocked: it may use the registry itself without
    // deadlock on the non-recursive mutex, and a concurrent Unregister cannot destroy it while it
    // runs.
    GuiObjectCreator creator;
    {
        std::lock_guard lock(table_->mutex);
        const auto found = table_->creators.find({typeId, elementType});
        if (found == table_->creators.end())
            return nullptr;
        creator = found->second;
    }
    // An empty creator gives null instead of throwing, although IsRegistered reports true for it.
    return creator ? creator() : nullptr;
}

bool GuiObjectRegistry::IsRegistered(int typeId, ElementType elementType) const
{
    std::lock_guard lock(table_->mutex);
    return table_->creators.count({typeId, elementType}) > 0;
}

void GuiObjectRegistry::Unregister(int typeId)
{
    std::lock_guard lock(table_->mutex);
    std::erase_if(table_->creators, [typeId](const auto& entry) { return entry.first.first == typeId; });
}

} // namespace guiobj
