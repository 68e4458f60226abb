/*
 * Keeps each element's ordered list of property ids and narrows the lists of a selection to the
 * rows they share. Elements register their ids first; CollectProperties is then called once for
 * each selected element, carrying candidates from call to call.
 */
#include "rack/PropertiesC.h"

#include <algorithm>

namespace rack {

bool PropertiesC::HasProperty(int id) const
{
    return std::any_of(properties_.begin(), properties_.end(), [id](const PropertyEntry& e) { return e.id == id; });
}

void PropertiesC::RegisterProperty(int id, int flags)
{
    for (PropertyEntry& entry : properties_)
        if (entry.id == id) {
            // The entry keeps its place, so an element can change the flags of a common property
            // without moving its row.
            entry.flags = flags;
            return;
        }
    properties_.push_back({id, flags});
}

void PropertiesC::RegisterCommonProperties()
{
    // Only 15 and 14 contain kPropSeveral; ids with 5 or 7 are offered for a single element alone.
    RegisterProperty(Prop::Type, 5);
    RegisterProperty(Prop::TypeName, 5);
    RegisterProperty(Prop::Name, 7);
    RegisterProperty(Prop::Left, 15);
    RegisterProperty(Prop::Top, 15);
    RegisterProperty(7, 7);
    RegisterProperty(8, 7);
    RegisterProperty(Prop::Lock, 15);
    RegisterProperty(Prop::ShowName, 15);
    RegisterProperty(Prop::Signaling, 14);
}

void CollectProperties(std::vector<PropertyEntry>& candidates, const std::vector<PropertyEntry>& element, bool multiple)
{
    if (candidates.empty()) {
        const int wanted = multiple ? kPropSeveral : kPropSingle;
        for (const PropertyEntry& entry : element)
            if (entry.flags & wanted)
                candidates.push_back(entry);
        return;
    }
    if (element.empty())
        return;
    std::erase_if(candidates, [&element](const PropertyEntry& candidate) {
        return std::none_of(element.begin(), element.end(), [&](const PropertyEntry& e) { return e.id == candidate.id; });
    });
}

} // namespace rack
