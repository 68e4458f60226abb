#include "guiobj/PageObjectKinds.h"

#include "guiobj/DropListObj.h"
#include "guiobj/EditHexObj.h"
#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"

namespace guiobj {

void RegisterPageObjectKinds(GuiObjectRegistry& registry)
{
    registry.RegisterForAll(GuiType::DropList, [] { return std::make_unique<CDropListObj>(); });
    registry.RegisterForAll(GuiType::EditHex, [] { return std::make_unique<CEditHexObj>(); });
}

} // namespace guiobj
