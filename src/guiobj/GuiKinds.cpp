#include "guiobj/GuiKinds.h"

#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/TextKinds.h"

namespace guiobj {

void RegisterGuiKinds()
{
    auto& registry = GuiObjectRegistry::Instance();
    registry.RegisterTemplate<CLabelObj>(GuiType::Label);
    registry.RegisterTemplate<CStaticObj>(GuiType::Static);
    registry.RegisterTemplate<CTextObj>(GuiType::Text);
}

} // namespace guiobj
