/*
 * Keeps the skin's colours in an array parallel to kSkinColourKeys, derives a whole set from one
 * tint, and moves the set to and from XML elements. Every access by key goes through IndexOf, so a
 * key's place in the list is also its colour's place in the array. ApplySkinTint builds on
 * SkinBlend and the class's Get and Set; the two set-wide XML functions loop over the same key
 * list and leave each element to XmlizeStyleValue.
 */
#include "shell/SkinColors.h"

#include "base/NumberText.h"
#include "base/XmlWriter.h"

#include <pugixml.hpp>

#include <algorithm>

namespace shell {

namespace {

// An unknown key gives the number of keys, one past the last index; Get and Set test for that
// before touching the array.
std::size_t IndexOf(std::string_view key)
{
    return std::size_t(std::find(kSkinColourKeys.begin(), kSkinColourKeys.end(), key) - kSkinColourKeys.begin());
}

// Right shifts of negative values round towards minus infinity, as the blend wants.
int BlendChannel(int from, int to, int strength)
{
    // Adds 1 from strength 128 on, so that 255 becomes 256 and the shift by 8 reaches "to"
    // exactly. From 200 to 100 at 128, the weight is 129, -12900 >> 8 is -51 and the result 149.
    const int weight = strength + (strength >> 7);
    return std::clamp(from + (((to - from) * weight) >> 8), 0, 255);
}

std::uint8_t Channel(const pugi::xml_attribute& attribute)
{
    if (!attribute)
        return 0;
    // Clamped before narrowing: 300 becomes 255, where a bare cast would wrap to 44.
    return std::uint8_t(std::clamp(base::ScanInt(attribute.value()), 0, 255));
}

} // namespace

SkinColour SkinColors::Get(std::string_view key) const
{
    const std::size_t index = IndexOf(key);
    return index < colours_.size() ? colours_[index] : SkinColour();
}

bool SkinColors::Set(std::string_view key, SkinColour colour)
{
    const std::size_t index = IndexOf(key);
    if (index >= colours_.size())
        return false;
    colours_[index] = colour;
    return true;
}

Rgb SkinBlend(const SkinColour& from, const SkinColour& to, int strength)
{
    const Rgb a = from.value_or(Rgb{});
    const Rgb b = to.value_or(Rgb{});
    return {std::uint8_t(BlendChannel(a.red, b.red, strength)), std::uint8_t(BlendChannel(a.green, b.green, strength)),
            std::uint8_t(BlendChannel(a.blue, b.blue, strength))};
}

void ApplySkinTint(SkinColors& colours, Rgb tint, int strength, Rgb light, Rgb dark)
{
    // Each step is capped on its own, so strong tints lose their gradation: 230 gives 230, 250,
    // 255 and 255.
    const int s1 = std::min(strength, 255);
    const int s2 = std::min(strength + 20, 255);
    const int s3 = std::min(strength + 40, 255);
    const int s4 = std::min(strength + 60, 255);
    colours.Set("face", SkinBlend(tint, light, s1));
    colours.Set("shadow", SkinBlend(tint, dark, s1));
    colours.Set("ltface", SkinBlend(tint, light, s2));
    colours.Set("dkshadow", SkinBlend(tint, dark, s2));
    // The arguments are swapped here: this colour starts at dark and moves towards tint, so a
    // higher strength brings it closer to the tint.
    colours.Set("disabled", SkinBlend(dark, tint, s2));
    colours.Set("paper", SkinBlend(tint, light, s3));
    colours.Set("text", SkinBlend(tint, dark, s3));
    colours.Set("highlighttext", SkinBlend(tint, light, s4));
    // Read after the blends above, because "paper" and "text" must be the new colours; "highlight"
    // is still the one the set came with.
    const SkinColour highlight = colours.Get("highlight");
    const SkinColour paper = colours.Get("paper");
    const SkinColour text = colours.Get("text");
    colours.Set("light", highlight);
    colours.Set("menu", paper);
    colours.Set("menutext", text);
    colours.Set("info", paper);
    colours.Set("infotext", text);
    colours.Set("mark", text);
    colours.Set("label", text);
    colours.Set("labelboxtext", text);
    colours.Set("labelbox", highlight);
}

SkinColour XmlizeStyleValue(pugi::xml_node node, std::string_view key)
{
    // The key is a view without a guaranteed terminator, while child() wants a C string, hence the
    // temporary copy.
    const pugi::xml_node element = node.child(std::string(key).c_str());
    if (!element || !element.attribute("red"))
        return {};
    return Rgb{Channel(element.attribute("red")), Channel(element.attribute("green")), Channel(element.attribute("blue"))};
}

std::string XmlizeStyleValue(std::string_view key, const SkinColour& colour)
{
    base::XmlTag element(key);
    if (colour)
        element.Attr("red", colour->red).Attr("green", colour->green).Attr("blue", colour->blue);
    return element.Empty();
}

void XmlizeSkinColors(pugi::xml_node style, SkinColors& colours)
{
    for (std::string_view key : kSkinColourKeys)
        if (const SkinColour stored = XmlizeStyleValue(style, key))
            colours.Set(key, stored);
}

std::string XmlizeSkinColors(const SkinColors& colours)
{
    std::string elements;
    for (std::string_view key : kSkinColourKeys) {
        // The separator goes before every element but the first, so the text has no trailing line
        // break.
        if (!elements.empty())
            elements += "\r\n";
        elements += XmlizeStyleValue(key, colours.Get(key));
    }
    return elements;
}

} // namespace shell
