#include "guiobj/GuiKinds.h"

#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/SliderKinds.h"
#include "guiobj/TextKinds.h"

namespace guiobj {

void RegisterGuiKinds()
{
    auto& registry = GuiObjectRegistry::Instance();
    registry.RegisterTemplate<CLabelObj>(GuiType::Label);
    registry.RegisterTemplate<CStaticObj>(GuiType::Static);
    registry.RegisterTemplate<CTextObj>(GuiType::Text);
    registry.RegisterTemplate<CSliderObj>(GuiType::Slider);
    registry.RegisterTemplate<CSlider2Obj>(GuiType::Slider2);
}

} // namespace guiobj
