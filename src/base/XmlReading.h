#pragma once

// Reading conventions for every XML file of the program, on pugixml: a UTF-8 BOM, junk text
// before the root and raw bytes that are not valid UTF-8 are accepted and kept as bytes;
// whitespace-only text is dropped, other text kept exactly; the five standard entities and
// numeric character references are decoded. Children are found by name, first match wins.

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

struct XmlLoadResult {
    bool ok = false;
    std::string error; // pugixml's description and the byte offset, empty when ok

    explicit operator bool() const { return ok; }
};

// Parses a copy of bytes. A document without an element is an error.
XmlLoadResult LoadXml(pugi::xml_document& document, std::string_view bytes);
// Parses in place: the buffer is changed and must outlive the document. Saves a copy of
// large files.
XmlLoadResult LoadXmlInPlace(pugi::xml_document& document, std::string& buffer);

// How many elements the tail of a cut-off document closes. tail starts at the "<" of the
// document's last start tag and ends where the parser stopped; it counts that tag when it closes
// itself ("/>") and every complete end tag after it, skipping text, comments, CDATA sections and
// processing instructions. Each closing ends the innermost element still open, so the elements
// closed are the last start tag's element and as many of its ancestors as the count goes on.
// The count stops at anything the parser cannot have taken (an unfinished tag, a start tag).
std::size_t CountClosingsInTail(std::string_view tail);

// Exact test of an element or attribute name against a literal; inlined, as names are tested
// for every element of large files.
template <std::size_t N>
inline bool NameIs(const char* name, const char (&literal)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        if (name[i] != literal[i])
            return false;
    return true;
}

// The element's text when it holds a byte above the blank, else null.
const char* NonBlankText(pugi::xml_node node);

// The element's text (its first text child), empty when it has none.
inline std::string_view XmlText(pugi::xml_node node) { return node.text().get(); }
// True when the text holds a byte above the blank.
bool HasNonBlankText(pugi::xml_node node);

// Settings-style reading: an element that is missing, or has neither children nor attributes,
// leaves the field at its default.
bool HasSettingContent(pugi::xml_node node);
// The `value` attribute of the child `name` when that child has setting content.
bool ReadSettingValue(pugi::xml_node parent, const char* name, std::string& valueText);
// The text of the child `name` when that child has setting content.
bool ReadSettingText(pugi::xml_node parent, const char* name, std::string& text);
// The `item` elements of the list `name`, in order.
std::vector<pugi::xml_node> ReadSettingList(pugi::xml_node parent, const char* name);
// The `key` and `value` elements of the map `name`, paired in order; a key without a value
// element after it is dropped.
std::vector<std::pair<pugi::xml_node, pugi::xml_node>> ReadSettingMap(pugi::xml_node parent, const char* name);

} // namespace base
