/*
 * Fills the GuiObjectRegistry with the creators that turn a type id and an element type into a GUI
 * object. Class templates go through RegisterTemplate, which stores a separate instantiation per
 * element type; plain classes go through RegisterForAll, which stores one creator under all of
 * them. No object is built here: the creators run later, when GuiObjectRegistry::Create is called.
 * Until an id is registered, Create returns null for it.
 */
#include "guiobj/GuiKinds.h"

#include "guiobj/AnalogMeterKind.h"
#include "guiobj/BarGraphKind.h"
#include "guiobj/ButtonKinds.h"
#include "guiobj/DelayKind.h"
#include "guiobj/EditKind.h"
#include "guiobj/EditTextObj.h"
#include "guiobj/GuiObjectRegistry.h"
#include "guiobj/GuiTypeNames.h"
#include "guiobj/BeamSteeringObj.h"
#include "guiobj/FIRDiagramObj.h"
#include "guiobj/FirViewerObj.h"
#include "guiobj/IIRDiagramObj.h"
#include "guiobj/LimExpDiagramObj.h"
#include "guiobj/XOVDiagramObj.h"
#include "guiobj/MeterKinds.h"
#include "guiobj/MonoBitmapObj.h"
#include "guiobj/MultiStateKinds.h"
#include "guiobj/PageObjectKinds.h"
#include "guiobj/SliderKinds.h"
#include "guiobj/TabKind.h"
#include "guiobj/TableKinds.h"
#include "guiobj/TextKinds.h"
#include "guiobj/TimePlotKinds.h"

namespace guiobj {

namespace {
// Buttons, multi-state buttons, delay fields, tables and tab bars.
void RegisterInputKinds(GuiObjectRegistry& registry)
{
    // Each call adds seven entries. For Button, the Int entry builds CButtonObj<int, int> and the
    // Gain entry CButtonObj<spec_dataobj::gain, int>, so a kind must compile for all seven type
    // pairs.
    registry.RegisterTemplate<CButtonObj>(GuiType::Button);
    registry.RegisterTemplate<CTransparentButtonObj>(GuiType::TransButton);
    registry.RegisterTemplate<CButtonOptionObj>(GuiType::ButtonOption);
    registry.RegisterTemplate<CNStateButtonObj>(GuiType::NStateButton);
    registry.RegisterTemplate<CMux2to2Obj>(GuiType::Mux2to2);
    registry.RegisterTemplate<CDelayObj>(GuiType::Delay);
    registry.RegisterTemplate<CArrayCtrlObj>(GuiType::ArrayCtrl);
    registry.RegisterTemplate<CValueTableCtrlOb>(GuiType::ValueTable);
    registry.RegisterTemplate<CTabControlObj>(GuiType::Tab);
}

// The diagram objects of device pages: one class for every element type of the bound parameter.
void RegisterDiagramKinds(GuiObjectRegistry& registry)
{
    // These classes take no template arguments, so the creator cannot tell which element type was
    // asked for; the object itself has to cope with the parameter it is bound to.
    registry.RegisterForAll(GuiType::IirDiagram, [] { return std::make_unique<CIIRDiagramObj>(); });
    registry.RegisterForAll(GuiType::XovDiagram, [] { return std::make_unique<CXOVDiagramObj>(); });
    registry.RegisterForAll(GuiType::LimExpDiagram, [] { return std::make_unique<CLimExpDiagramObj>(); });
    registry.RegisterForAll(GuiType::FirDiagram, [] { return std::make_unique<CFIRDiagramObj>(); });
    registry.RegisterForAll(GuiType::FirViewer, [] { return std::make_unique<CFirViewerObj>(); });
    registry.RegisterForAll(GuiType::BeamV1, [] { return std::make_unique<CBeamStearingObj>(); });
}

} // namespace

void RegisterGuiKinds()
{
    auto& registry = GuiObjectRegistry::Instance();
    registry.RegisterTemplate<CLabelObj>(GuiType::Label);
    registry.RegisterTemplate<CStaticObj>(GuiType::Static);
    registry.RegisterTemplate<CTextObj>(GuiType::Text);
    registry.RegisterTemplate<CSliderObj>(GuiType::Slider);
    // GuiTypeId gives this id for both "SLIDER" and "SLIDER2", so descriptions using either name
    // get this kind; the id of CSliderObj has no name in that table.
    registry.RegisterTemplate<CSlider2Obj>(GuiType::Slider2);
    registry.RegisterTemplate<CAnalogMeterObj>(GuiType::AnalogMeter);
    registry.RegisterTemplate<CMeterObj>(GuiType::Meter);
    registry.RegisterTemplate<CStaticMeterObj>(GuiType::StaticMeter);
    registry.RegisterTemplate<CMeterBridgeObj>(GuiType::DeviceMeter);
    registry.RegisterTemplate<CBarGraphObj>(GuiType::BarGraph);
    registry.RegisterTemplate<CEditObj>(GuiType::Edit);
    registry.RegisterTemplate<CTimeDiagramObj>(GuiType::TimeDiagram);
    registry.RegisterTemplate<CUIPMeterObj>(GuiType::UipMeter);
    registry.RegisterForAll(GuiType::MonoBitmap, [] { return std::make_unique<CMonoBitmapObj>(); });
    registry.RegisterForAll(GuiType::EditText, [] { return std::make_unique<CEditTextObj>(); });
    RegisterInputKinds(registry);
    RegisterDiagramKinds(registry);
    // Runs last, and a later registration replaces an earlier one, so an id registered both here
    // and above would end up with the creator from this call.
    RegisterPageObjectKinds(registry);
}

} // namespace guiobj
