#pragma once

// What the designer's elements hold besides their widgets: the common state of every element
// (device key, metre rectangle, slave and locked flags) and the fields of the text label, the
// rack and the bitmap, as the designer document stores them. Plain values.

#include "rack/Geometry.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace rack {

// The element kinds' type texts, which are also their tags in the designer document.
inline constexpr std::string_view kTextType = "TextCtrl";
inline constexpr std::string_view kRackType = "RackCtrl";
inline constexpr std::string_view kBitmapType = "BitmapCtrl";
inline constexpr std::string_view kSlotType = "SlotCtrl";
inline constexpr std::string_view kGroupType = "GroupCtrl";
inline constexpr std::string_view kAmpType = "T_Amp";
inline constexpr std::string_view kControllerType = "T_Controller";
inline constexpr std::string_view kSelfpoweredType = "T_Selfpowered";
inline constexpr std::string_view kCanvasType = "DParentCtrl";

// A colour as the old framework held it: red in the low byte, then green, then blue.
using Colour = std::uint32_t;
// Each part cut to one byte (300 becomes 44).
constexpr Colour MakeColour(int r, int g, int b)
{
    return static_cast<Colour>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}
constexpr int Red(Colour c) { return static_cast<int>(c & 0xFF); }
constexpr int Green(Colour c) { return static_cast<int>(c >> 8 & 0xFF); }
constexpr int Blue(Colour c) { return static_cast<int>(c >> 16 & 0xFF); }

inline constexpr Colour kBlack = MakeColour(0, 0, 0);
inline constexpr Colour kWhite = MakeColour(255, 255, 255);
inline constexpr Colour kGrey = MakeColour(128, 128, 128);
inline constexpr Colour kLightGrey = MakeColour(192, 192, 192);

// Element positions and sizes read from a file are held within this bound (metres).
inline constexpr float kMaxMetres = 1000.0f;
inline constexpr float kMinElementSize = 0.01f;

struct ElementState {
    int deviceKey = -1;
    MetreRect rect;
    bool slave = false;
    bool locked = false;
};

// Alignments: 1 left (top), 2 right (bottom), 3 centre.
inline constexpr int kAlignNear = 1;
inline constexpr int kAlignFar = 2;
inline constexpr int kAlignCentre = 3;

// The whole numbers a property takes, least to most.
struct WholeRange {
    int least = 0;
    int most = 0;
    bool Holds(int value) const { return least <= value && value <= most; }
};

// What a text takes: its text size (pixels high at 100 pixels per metre) and its frame's width in
// pixels; a layout's frame size outside these is not read.
inline constexpr WholeRange kTextSizes{6, 99};
inline constexpr WholeRange kFrameSizes{0, 10};

struct TextLabelData {
    std::string text;
    Colour textColour = kBlack;
    Colour backColour = kLightGrey;
    Colour frameColour = kBlack;
    int textSize = 15; // pixels at 100 pixels per metre
    int frameSize = 1;
    int alignH = kAlignCentre;
    int alignV = kAlignCentre;
};

// 19-inch rack dimensions in metres.
inline constexpr double kRackUnit = 0.04445;
inline constexpr double kRackWidth = 0.4826;
inline constexpr double kRailWidth = 0.015875;
inline constexpr int kMinRackUnits = 1;
inline constexpr int kMaxRackUnits = 20;
inline constexpr int kDefaultRackUnits = 2;

struct RackData {
    std::string name;
    int units = kDefaultRackUnits;
};

struct BitmapData {
    std::string name;
    std::string fileName;
    std::string imageBytes; // the picture as an encoded image file (PNG when the designer made it)
};

} // namespace rack
