#pragma once

// Fixed numbers of the GUI object framework's value converters and unit frames, and the id of
// the pages' caption objects.

namespace guiobj {

inline constexpr float kConvertMinFactor = 1e-7f;
inline constexpr double kConvertMaxFactor = 1e7;
inline constexpr float kConvertMaxDb = 140.0f;
inline constexpr int kConvertDbDecimals = 2;
inline constexpr int kSampleRate48k = 48000;
inline constexpr int kSampleRate96k = 96000;
inline constexpr int kIpPartCount = 4;
inline constexpr int kIpPartMax = 255;

inline constexpr int kDbPatternDecimals = 1;
inline constexpr int kUnitPatternDecimals = 2;

inline constexpr int kEditHexUnitWidth = 40;

// Objects (60009, n) hold the captions of the device pages: program objects whose texts the
// description gives in English.
inline constexpr int kCaptionObjectId = 60009;

} // namespace guiobj
