#pragma once

// The one XML writer of the program. Its layout: the declaration with a blank before "?>",
// CR LF line ends, one TAB of indent per level, no BOM, no trailing line end. Text and
// attribute values are escaped (& < > " ' and control bytes); other bytes, UTF-8 or not, are
// written as they are. Elements are built as strings and nested, as the file writers need.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace base {

// `<?xml version="1.0" encoding="UTF-8" ?>` and CR LF.
std::string XmlHeader();
// `<!DOCTYPE name>` and CR LF.
std::string XmlDocType(std::string_view name);

// Element text: & < > " ' as entities, bytes below 0x20 other than TAB, LF and CR as &#xhh;.
void AppendXmlText(std::string& out, std::string_view text);
std::string XmlEscapeText(std::string_view text);
// Attribute values: as text, and TAB, LF and CR as &#xhh; too.
std::string XmlEscapeAttribute(std::string_view value);

class XmlTag {
public:
    explicit XmlTag(std::string_view name);

    XmlTag& Attr(std::string_view name, std::string_view value);
    XmlTag& Attr(std::string_view name, const char* value) { return Attr(name, std::string_view(value)); }
    XmlTag& Attr(std::string_view name, long long value);

    // `<name .../>`: an element without content (flags, attribute-only elements).
    std::string Empty() const;
    // `<name ...>escaped text</name>`; an empty text gives `<name ...></name>`.
    std::string Text(std::string_view text) const;
    // `<name ...>content</name>` with content that is already XML, on one line.
    std::string Inline(std::string_view content) const;
    // The element around content that is already XML (elements joined by line ends): each
    // element of the content on its own line, one TAB deeper. Line ends inside element text
    // are kept as they are. Blank content gives `<name ...></name>`.
    std::string Nested(std::string_view content) const;

    // Large nested documents are written into one buffer instead: the element as Nested would
    // write it and as it reads once it sits depth levels deep inside other Nested elements.
    // writeContent appends the content at depth + 1: elements placed by AppendIndentedXml
    // with depth + 1, joined by AppendXmlLineBreak with depth + 1, no blank first or last.
    // Content that writes nothing gives `<name ...></name>`.
    void AppendNested(std::string& out, int depth, const std::function<void(std::string&)>& writeContent) const;

private:
    std::string name;
    std::string attributes;
};

// CR LF and depth TABs.
void AppendXmlLineBreak(std::string& out, int depth);
// Content as Nested takes it (elements joined by line ends, blanks around it ignored), its
// line breaks between elements indented to depth.
void AppendIndentedXml(std::string& out, std::string_view content, int depth);

// Settings-style elements: a number or bool as `<name value="..."/>`, a text as
// `<name>text</name>`. Lists and maps are Nested() elements of `item` or alternating
// `key`/`value` children made by these helpers.
std::string XmlSettingValue(std::string_view name, std::string_view valueText);
std::string XmlSettingValue(std::string_view name, long long value);
// A real with 15 significant digits; a null (NaN) or infinite value gives value="".
std::string XmlSettingReal(std::string_view name, double value);
std::string XmlSettingBool(std::string_view name, bool value);
std::string XmlSettingText(std::string_view name, std::string_view text);
// A list: the given `item` elements inside name.
std::string XmlSettingList(std::string_view name, const std::vector<std::string>& items);
// A map: for every entry its `key` element, then its `value` element, inside name.
std::string XmlSettingMap(std::string_view name, const std::vector<std::pair<std::string, std::string>>& entries);

} // namespace base
