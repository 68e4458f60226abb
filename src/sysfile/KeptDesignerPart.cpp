/*
 * Holds one layout element as text between loading and saving. Keep prefers the file's own bytes
 * after parsing them again as a check, and otherwise prints the parsed node.
 */
#include "sysfile/KeptDesignerPart.h"

#include "base/XmlWriter.h"

#include <pugixml.hpp>

#include <sstream>

namespace sysfile {

namespace {
constexpr const char* kElement = "GUI-Objects";

// Whether text is exactly one well-formed element of that name, with nothing around it.
bool IsWholeElement(std::string_view text, const char* name)
{
    // The parser would skip blanks around the element, so the first and last characters are tested
    // here.
    if (text.empty() || text.front() != '<' || text.back() != '>')
        return false;
    pugi::xml_document document;
    // By default pugixml drops comments; parsed as nodes, one beside the element shows up as a
    // sibling and fails the test.
    constexpr unsigned kEveryNode = pugi::parse_default | pugi::parse_comments | pugi::parse_pi | pugi::parse_doctype;
    if (!document.load_buffer(text.data(), text.size(), kEveryNode, pugi::encoding_utf8))
        return false;
    const pugi::xml_node first = document.first_child();
    return first && !first.next_sibling() && std::string_view(first.name()) == name;
}

std::string Printed(pugi::xml_node element)
{
    std::ostringstream out;
    element.print(out, "", pugi::format_raw);
    return out.str();
}
} // namespace

std::string KeptDesignerPart::GetXML() const
{
    return kept_.empty() ? base::XmlTag(kElement).Inline({}) : kept_;
}

bool KeptDesignerPart::Keep(pugi::xml_node element, std::string_view elementText)
{
    // Cleared first, so an empty element also drops an earlier layout.
    kept_.clear();
    if (!element.first_child() && !element.first_attribute())
        return false;
    kept_ = IsWholeElement(elementText, kElement) ? std::string(elementText) : Printed(element);
    return true;
}

} // namespace sysfile
