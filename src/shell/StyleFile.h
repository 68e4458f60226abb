#pragma once

// The style file ("style.xml" in the GUI folder, or its enciphered twin): the program's colour
// set, the style colour table, the button look and the logo. The first top-level element that
// has a child "style" is read; a text that is not well-formed XML is dropped. The colours,
// the table, the button and the logo keep what they held where the text is silent; the style
// loader sets the colour set from its tint before every reading.
// Plain values; no shared state.

#include "shell/SkinColors.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

// The style colour table, in reading order.
inline constexpr std::array<std::string_view, 12> kStyleTableNames = {
    "editpaper",           "edittext",            "edithighlight",        "edithighlighttext",
    "buttonface",          "buttontext",          "spinbuttonmonocolor",  "spinbuttonmonocolorh",
    "spinbuttonmonocolorp", "spinbuttonmonocolord", "diagrampaper",        "diagramtext"};

struct ButtonStyle {
    std::array<std::string, 4> images;                 // normal, hot, pressed, disabled
    std::array<std::optional<std::uint32_t>, 4> colours; // 0xRRGGBB; wins over the image
    int offsetX = 0, offsetY = 0;
};

struct StyleSettings {
    SkinColors colours;
    std::array<Rgb, 12> table{{{255, 0, 0}, {255, 255, 0}, {255, 255, 0}, {0, 0, 128}, {255, 0, 0}, {0, 0, 128},
                               {255, 0, 0}, {255, 255, 255}, {0, 0, 255}, {255, 255, 192}, {0, 0, 0}, {255, 255, 255}}};
    ButtonStyle button;
    std::string logoImage;  // empty: no logo
};

// Applies the style text to settings; false (settings unchanged) when the text is not
// well-formed or holds no "style" element.
bool ReadStyle(std::string_view text, StyleSettings& settings);

// An integer in C notation: "0x" hexadecimal, a leading "0" octal, else decimal; 0 when no digits.
std::uint32_t ScanCInteger(std::string_view text);

} // namespace shell
