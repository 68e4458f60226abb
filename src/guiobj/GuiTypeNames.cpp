/*
 * Translates the type names of description files into the numeric ids under which GUI objects are
 * registered. The table is built at the first lookup and only read afterwards, so lookups need no
 * lock.
 */
#include "guiobj/GuiTypeNames.h"

#include <string>
#include <unordered_map>

namespace guiobj {

namespace {
using Table = std::unordered_map<std::string_view, int>;

Table BuildTable()
{
    using namespace GuiType;
    // Some names share an id: "SLIDER" and "SLIDER2" both give 5, "BARGRAPH" and "BARLED" both
    // give 19. "FIRViewer" is in mixed case, so "FIRVIEWER" is not found. The keys are views of
    // string literals, which live as long as the program.
    return Table{
        {"GROUP", Group}, {"GROUPSCROLLER", GroupScroller}, {"SPLIT", Split}, {"SLIDER2", Slider2},
        {"SLIDER", Slider2}, {"METER", Meter}, {"STATICMETER", StaticMeter},
        {"ANALOGMETER", AnalogMeter}, {"TIMEDIAGRAM", TimeDiagram}, {"BUTTON", Button},
        {"TRANSBUTTON", TransButton}, {"DEVICEMETER", DeviceMeter}, {"BUTTONOPTION", ButtonOption},
        {"TEXT", Text}, {"STATIC", Static}, {"LABEL", Label}, {"DROPLIST", DropList},
        {"EDIT", Edit}, {"EDITTEXT", EditText}, {"BARGRAPH", BarGraph}, {"BARLED", BarGraph},
        {"ARRAYCTRL", ArrayCtrl}, {"PRESET", Preset}, {"IIRDIAGRAM", IirDiagram},
        {"FIRDIAGRAM", FirDiagram}, {"XOVDIAGRAM", XovDiagram}, {"LIMEXPDIAGRAM", LimExpDiagram},
        {"TAB", Tab}, {"NSTATEBUTTON", NStateButton}, {"MUX2TO2", Mux2to2}, {"IMAGE", Image},
        {"DELAY", Delay}, {"DELAY2", Delay2}, {"FIRViewer", FirViewer}, {"BEAMV1", BeamV1},
        {"UIPMETER", UipMeter}, {"EDITHEX", EditHex}, {"VALUETABLE", ValueTable},
        {"MONOBITMAP", MonoBitmap},
    };
}
} // namespace

int GuiTypeId(std::string_view name)
{
    static const Table table = BuildTable();
    const auto found = table.find(name);
    // No id in GuiType is 0, so the result for an unknown name cannot be mistaken for a kind.
    return found == table.end() ? 0 : found->second;
}

} // namespace guiobj
