#pragma once

// Fixed values of the graph control, the response diagrams, the coverage map and the FFT
// helper, in one place.

namespace widgets {

// Graph control.
inline constexpr int kMaxGraphWidth = 10;           // line widths accepted by the add operations
inline constexpr float kLogFloor = 1e-12f;          // stands in for values <= 0 on a log axis
inline constexpr double kPrintDotsPerInch = 600.0;  // unit of the print rectangle
inline constexpr int kAxesDialogWidth = 456;         // dialog sizes in layout units
inline constexpr int kAxesDialogHeight = 192;
inline constexpr int kGraphsDialogWidth = 600;
inline constexpr int kGraphsDialogHeight = 200;
inline constexpr int kGraphsTableHeight = 184;
inline constexpr int kGraphsRowHeight = 22;

// Filter diagrams.
inline constexpr int kInterpPoints = 256;           // points of a new free curve
inline constexpr float kInterpLow = 20;
inline constexpr float kInterpHigh = 20020;
inline constexpr int kReductionPoints = 256;        // points of a new reduction curve
inline constexpr float kReductionSpan = 24000;
inline constexpr int kEditableHandleWidth = 12;
inline constexpr int kSumLineWidth = 3;
inline constexpr int kResponseLineWidth = 2;
inline constexpr float kBandFMin = 10.0f;
inline constexpr float kBandFMax = 80000.0f;
inline constexpr float kBandGMin = -25.0f;
inline constexpr float kBandGMax = 25.0f;
inline constexpr float kBandQMin = 0.5f;
inline constexpr float kBandQMax = 100.0f;
inline constexpr float kCurveInMin = -70.0f;
inline constexpr float kCurveInMax = 10.0f;
inline constexpr float kCurveRatioMin = 0.0f;
inline constexpr float kCurveRatioMax = 1000000000.0f;
inline constexpr float kQuarterPiF = 0.7853982f;

// Beam coverage map.
inline constexpr float kBeamDefaultAimDeg = -25.0f;
inline constexpr float kBeamDefaultOpeningDeg = 40.0f;
inline constexpr int kBeamDefaultElements = 8;
inline constexpr int kBeamMinEnabledElements = 4;
inline constexpr int kBeamLabelWidth = 180;
inline constexpr int kBeamLabelHeight = 20;
inline constexpr int kBeamLabelFontPixels = 10;
inline constexpr int kBeamLabelX[] = {10, 200, 390};
inline constexpr int kBeamLabelBandWidth = 550;
inline constexpr int kBeamCursorArm = 10;

} // namespace widgets
