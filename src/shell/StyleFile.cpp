/*
 * Overlays what a style text names on settings that already hold values. ReadStyle parses the text
 * and finds the style element before it writes anything, then fills the colour set, the table, the
 * button and the logo in turn. Missing or empty image and logo entries leave the earlier value
 * alone, while button offsets fall back to 0.
 */
#include "shell/StyleFile.h"

#include "base/NumberText.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstdlib>

namespace shell {

namespace {

void ReadButton(pugi::xml_node style, ButtonStyle& button)
{
    const pugi::xml_node node = style.child("Button");
    if (!node)
        return;
    for (int i = 0; i < 4; ++i) {
        // Attributes count from 1 and the arrays from 0, so im1 fills images[0].
        const std::string suffix = std::to_string(i + 1);
        if (const std::string image = node.attribute(("im" + suffix).c_str()).value(); !image.empty())
            button.images[std::size_t(i)] = image;
        // The mask drops bits above the 24 colour bits: 0x1FF8000 is kept as 0xFF8000.
        if (const std::string colour = node.attribute(("color" + suffix).c_str()).value(); !colour.empty())
            button.colours[std::size_t(i)] = ScanCInteger(colour) & 0xFFFFFF;
    }
    // Read whenever the element is there; a missing offset is no offset.
    const auto offset = [&](const char* name) {
        const int value = base::ScanInt(node.attribute(name).value());
        return base::IsNull(value) ? 0 : value;
    };
    button.offsetX = offset("OffsetX");
    button.offsetY = offset("OffsetY");
}

} // namespace

std::uint32_t ScanCInteger(std::string_view text)
{
    // strtoul needs a terminated string, which a view does not promise.
    const std::string copy(text);
    return std::uint32_t(std::strtoul(copy.c_str(), nullptr, 0));
}

bool ReadStyle(std::string_view text, StyleSettings& settings)
{
    pugi::xml_document document;
    if (!document.load_buffer(text.data(), text.size()))
        return false;
    pugi::xml_node style;
    // The assignment inside the condition keeps the child found, so style stays null when no
    // element has one.
    for (const pugi::xml_node top : document.children())
        if (top.type() == pugi::node_element && (style = top.child("style")))
            break;
    if (!style)
        return false;
    XmlizeSkinColors(style, settings.colours);
    // A colour element without "red" leaves its colour as it was.
    for (std::size_t i = 0; i < kStyleTableNames.size(); ++i)
        if (const SkinColour stored = XmlizeStyleValue(style, kStyleTableNames[i]))
            settings.table[i] = *stored;
    ReadButton(style, settings.button);
    if (const std::string logo = style.child("Logo").attribute("image").value(); !logo.empty())
        settings.logoImage = logo;
    return true;
}

} // namespace shell
