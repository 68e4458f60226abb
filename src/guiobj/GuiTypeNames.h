#pragma once

// The table from the type names of GUI description files to GUI object type ids. Built once on
// first use (safe against concurrent first use) and never changed; lookups are exact and
// case-sensitive. A name that is not in the table gives 0.

#include <string_view>

namespace guiobj {

namespace GuiType {
inline constexpr int Group = 1;
inline constexpr int GroupScroller = 2;
inline constexpr int Split = 3;
inline constexpr int Slider = 4;
inline constexpr int Slider2 = 5;
inline constexpr int AnalogMeter = 6;
inline constexpr int Meter = 7;
inline constexpr int StaticMeter = 8;
inline constexpr int TimeDiagram = 9;
inline constexpr int Button = 10;
inline constexpr int TransButton = 11;
inline constexpr int ButtonOption = 12;
inline constexpr int Text = 13;
inline constexpr int Static = 14;
inline constexpr int Label = 15;
inline constexpr int DropList = 16;
inline constexpr int Edit = 17;
inline constexpr int EditText = 18;
inline constexpr int BarGraph = 19;
inline constexpr int IirDiagram = 22;
inline constexpr int FirDiagram = 23;
inline constexpr int XovDiagram = 24;
inline constexpr int LimExpDiagram = 25;
inline constexpr int Tab = 26;
inline constexpr int NStateButton = 27;
inline constexpr int Mux2to2 = 28;
inline constexpr int Image = 29;
inline constexpr int DeviceMeter = 30;
inline constexpr int Delay = 34;
inline constexpr int Delay2 = 35;
inline constexpr int ArrayCtrl = 36;
inline constexpr int Preset = 37;
inline constexpr int FirViewer = 38;
inline constexpr int BeamV1 = 39;
inline constexpr int UipMeter = 40;
inline constexpr int EditHex = 41;
inline constexpr int ValueTable = 42;
inline constexpr int MonoBitmap = 43;
inline constexpr int Last = 43;
} // namespace GuiType

int GuiTypeId(std::string_view name);

} // namespace guiobj
