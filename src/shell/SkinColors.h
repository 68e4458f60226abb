#pragma once

// The skin's system colour set: nineteen colours known by key ("face", "text", ...), each an RGB
// colour or Null; the tint that derives them from one colour between a light and a dark one; and
// their elements in a "style" node of an XML file. Plain values; the running program shows them
// through its palette (app/SkinPalette).

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace shell {

struct Rgb {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Rgb&) const = default;
};

// A colour of the set; empty is Null.
using SkinColour = std::optional<Rgb>;

// The keys of the set, in the order the set is read and written.
inline constexpr std::array<std::string_view, 19> kSkinColourKeys = {
    "face",          "shadow", "ltface", "dkshadow", "highlight", "disabled", "paper",
    "text",          "highlighttext", "light", "menu", "menutext", "menumark", "info",
    "infotext",      "mark",   "label",  "labelboxtext", "labelbox"};

class SkinColors {
public:
    // Null for a key outside the set.
    SkinColour Get(std::string_view key) const;
    // False (nothing changed) for a key outside the set.
    bool Set(std::string_view key, SkinColour colour);

    bool operator==(const SkinColors&) const = default;

private:
    std::array<SkinColour, kSkinColourKeys.size()> colours_{};
};

// Per channel from + ((to - from) * (s + s / 128)) / 256 in integer arithmetic, the divisions
// rounding towards minus infinity; a Null colour counts as black. 0 gives from, 255 gives to.
// A channel stays within 0..255 whatever the strength.
Rgb SkinBlend(const SkinColour& from, const SkinColour& to, int strength);

// Derives the set from tint: faces and paper towards light, shadows and text towards dark, the
// stronger the further. "highlight" and "menumark" keep their colours; "light" and "labelbox"
// take "highlight". A strength above 255 counts as 255.
void ApplySkinTint(SkinColors& colours, Rgb tint, int strength, Rgb light, Rgb dark);

// One colour element `<key red=".." green=".." blue=".."/>` of node. Reading gives Null when the
// element or its "red" is missing; a missing "green" or "blue", or a channel that is not a
// number, counts as 0. Writing a Null colour gives the element without channels.
SkinColour XmlizeStyleValue(pugi::xml_node node, std::string_view key);
std::string XmlizeStyleValue(std::string_view key, const SkinColour& colour);

// Reads the set from a "style" node: a stored colour replaces the set's, a missing or Null one
// leaves it.
void XmlizeSkinColors(pugi::xml_node style, SkinColors& colours);
// Every colour of the set as its element, one per line, for the inside of a "style" node.
std::string XmlizeSkinColors(const SkinColors& colours);

} // namespace shell
