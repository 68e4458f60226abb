#pragma once

// The style file ("style.xml" in the GUI folder, or its enciphered twin): the program's colour
// set, the style colour table, the button look and the logo. The first top-level element that
// has a child "style" is read; a text that is not well-formed XML is dropped. The colour set is
// read afresh by every ReadStyle; the table, the button and the logo keep what an earlier style
// gave them where the new text is silent.
// Plain values; no shared state.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace shell {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// The framework colours a style may set, by element name ("face", "text", ...).
inline constexpr std::array<std::string_view, 19> kFrameworkColourNames = {
    "face",          "shadow", "ltface", "dkshadow", "highlight", "disabled", "paper",
    "text",          "highlighttext", "light", "menu", "menutext", "menumark", "info",
    "infotext",      "mark",   "label",  "labelboxtext", "labelbox"};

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
    std::map<std::string, Rgb> frameworkColours;  // the colours the last text set
    std::array<Rgb, 12> table{{{255, 0, 0}, {255, 255, 0}, {255, 255, 0}, {0, 0, 128}, {255, 0, 0}, {0, 0, 128},
                               {255, 0, 0}, {255, 255, 255}, {0, 0, 255}, {255, 255, 192}, {0, 0, 0}, {255, 255, 255}}};
    ButtonStyle button;
    std::string logoImage;  // empty: no logo
};

// Applies the style text to settings; false (settings' colour set emptied, the rest kept) when
// the text is not well-formed or holds no "style" element.
bool ReadStyle(std::string_view text, StyleSettings& settings);

// An integer in C notation: "0x" hexadecimal, a leading "0" octal, else decimal; 0 when no digits.
std::uint32_t ScanCInteger(std::string_view text);

} // namespace shell
