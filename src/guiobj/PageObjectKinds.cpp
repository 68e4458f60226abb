/*
 * Fills the registry with one factory for each of eight GUI types. A factory builds a new
 * default-constructed object on each call and hands its ownership to the caller; it captures
 * nothing, so it does not depend on this function's scope.
 */
#include "guiobj/PageObjectKinds.h"

#include "guiobj/ContainerObjs.h"
#include "guiobj/Delay2Obj.h"
#include "guiobj/DropListObj.h"
#include "guiobj/EditHexObj.h"
#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/ImageObj.h"
#include "guiobj/PresetObj.h"

namespace guiobj {

void RegisterPageObjectKinds(GuiObjectRegistry& registry)
{
    registry.RegisterForAll(GuiType::Group, [] { return std::make_unique<CGroup>(); });
    registry.RegisterForAll(GuiType::GroupScroller, [] { return std::make_unique<CGroupScroller>(); });
    registry.RegisterForAll(GuiType::Split, [] { return std::make_unique<CSplit>(); });
    registry.RegisterForAll(GuiType::Image, [] { return std::make_unique<CImageObj>(); });
    registry.RegisterForAll(GuiType::DropList, [] { return std::make_unique<CDropListObj>(); });
    // The object built here knows no device yet; it subscribes and fills its list in Init.
    registry.RegisterForAll(GuiType::Preset, [] { return std::make_unique<CPresetObj>(); });
    registry.RegisterForAll(GuiType::Delay2, [] { return std::make_unique<CDelay2Obj>(); });
    registry.RegisterForAll(GuiType::EditHex, [] { return std::make_unique<CEditHexObj>(); });
}

} // namespace guiobj
