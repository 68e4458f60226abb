/*
 * Builds dense int lists in which a wrongly touched neighbour shows.
 */
#include "ModelTestLists.h"

#include "model/ObjectT.h"

#include <memory>

namespace modeltests {

void AddIntRange(model::ObjectList& list, int firstId, int lastId, int firstSub, int lastSub, int value)
{
    for (int id = firstId; id <= lastId; ++id)
        for (int sub = firstSub; sub <= lastSub; ++sub) {
            // Existing objects keep their value and limits, so ranges may overlap objects already
            // in the list.
            if (list.FindObject(model::Obj(uint16_t(id), uint16_t(sub)).Key()))
                continue;
            auto object = std::make_unique<model::ObjectT<int>>(uint16_t(id), uint16_t(sub));
            object->data.assign(1, value);
            // Differs from the usual value 7, so a reset to the default is a visible change from 7
            // to 0.
            object->def = 0;
            object->min = -100000;
            object->max = 100000;
            object->flags = model::ObjectFlag::readable | model::ObjectFlag::writeable;
            list.Add(std::move(object));
        }
}

model::ObjectList WideList()
{
    model::ObjectList list;
    AddIntRange(list, 40, 110, 0, 70);
    for (int id : {6, 22, 24, 26, 28, 29, 34, 37})
        AddIntRange(list, id, id, 0, 260);
    return list;
}

} // namespace modeltests
