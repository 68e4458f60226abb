// Packed selector objects of the models: the object callback's part.

#include "models/ModelHandler.h"
#include "models/PackedSelectors.h"

namespace models {

void ModelHandler::UnpackSelector(int sid, int value)
{
    if (selectors)
        selectors->OnPackedChange(sid, value);
}

void ModelHandler::PackSelector(int sid, int value)
{
    if (selectors)
        selectors->OnSelectorChange(sid, value);
}

} // namespace models
