#pragma once

// Fixed numbers of the level meters, bars, sliders, time diagrams, bitmap editor, progress bar
// and column list, kept in one place.

#include <cstdint>

namespace widgets {

// Level meter
inline constexpr double kMeterKeyStepUnit = static_cast<double>(0.1f);
inline constexpr int kMeterDefaultMarkSize = 3;
inline constexpr int kMeterWheelUnit = 120;
inline constexpr int kMeterRepeatDelayMs = 300;
inline constexpr int kMeterRepeatIntervalMs = 50;
inline constexpr int kMeterSecondSpeedRepeat = 11;
inline constexpr int kMeterThirdSpeedRepeat = 21;
inline constexpr double kMeterRepeatDivisor = 1000.0;
inline constexpr double kMeterSecondSpeedFactor = 11.0;
inline constexpr double kMeterThirdSpeedFactor = 42.0;
inline constexpr double kMeterLargeStepFactor = 10.0; // Shift, and again for the page keys

// Meter bridge
inline constexpr int kMeterBridgeMeterCount = 7;

// Bar graph
inline constexpr int kBarMaxFrameSize = 10;
inline constexpr int kBarMaxFontSize = 1000;
inline constexpr int kBarDefaultFontSize = 15;

// Bar slider
inline constexpr int kSliderEndMargin = 10;
inline constexpr int kSliderMarkReach = 20;
inline constexpr int kSliderMinPaintWidth = 40;
inline constexpr int kSliderMinPaintHeight = 20;

// Time diagrams
inline constexpr int kTimeDiagramCapacity = 1000;
inline constexpr int kTimeDiagramDefaultMax = 1000;
inline constexpr int kTimeDiagramBorder = 2;
inline constexpr int kTimeDiagramMinTimerMs = 100;
inline constexpr int kTimeDiagramMaxTimerMs = 10000;
inline constexpr int kTimeDiagramDefaultTimerMs = 1000;

// Monochrome bitmap editor and its file
inline constexpr int kBitmapDefaultUnit = 10;
inline constexpr int kBitmapMaxUnit = 20;
// The buttons' size at the standard font; they grow with the user's screen scale.
inline constexpr int kBitmapButtonWidth = 70;
inline constexpr int kBitmapButtonHeight = 20;
inline constexpr int kBitmapMenuButtons = 5;
inline constexpr int kBitmapLoadAlphaMin = 127;
inline constexpr int kBitmapLoadRgbMin = 16;
// A .micon file is a few kilobytes at most; anything far larger is not one.
inline constexpr long long kMiconMaxFileSize = 1 << 20;

// Progress bar
inline constexpr int kProgressRunDivisorMs = 15;
inline constexpr int kProgressBlockGrain = 8;
inline constexpr int kProgressBlockShare = 4;

// Auto scroller
inline constexpr int kScrollerMinReappliedPane = 30;

// Window sizes: layout units are pixels at this standard font height (screen scale 1).
inline constexpr int kLayoutFontHeight = 12;

// Column list
inline constexpr int kColumnListCellMargin = 4;
inline constexpr int kColumnListDefaultCellWidth = 50;
inline constexpr int kColumnListSeparatorGrip = 3;
inline constexpr int kColumnListEmptyDropZone = 4;
inline constexpr int kColumnListPopupLeftInset = 3;
inline constexpr int kColumnListPopupRightInset = 2;

} // namespace widgets
