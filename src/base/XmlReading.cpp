/*
 * Loads XML documents with pugixml and reads settings out of them. Both loaders pass the parser's
 * result through Checked, which turns it into a success flag or an error text. The ReadSetting
 * functions look up a named child and treat a missing one like an empty one. CountClosingsInTail
 * works on raw text instead, with two small scanners that find where a tag or skipped markup ends.
 */
#include "base/XmlReading.h"

namespace base {
namespace {

// Forcing UTF-8 keeps every byte as it stands, whatever the declaration names.
constexpr unsigned kParseOptions = pugi::parse_default;

XmlLoadResult Checked(const pugi::xml_document& document, const pugi::xml_parse_result& result)
{
    XmlLoadResult load;
    if (!result) {
        load.error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return load;
    }
    if (!document.document_element()) {
        load.error = "no root element";
        return load;
    }
    load.ok = true;
    return load;
}

// The position just past the end of the start tag that begins at tail[0] ("<name ...>"), and
// whether it closes itself; npos when the tag is unfinished. Quoted attribute values may hold
// ">" and "/".
std::pair<std::size_t, bool> StartTagEnd(std::string_view tail)
{
    // In <a b="x>y"/> the quoted part is jumped over as a whole, so the ">" inside it is not taken
    // for the end; the result is 12 and true.
    for (std::size_t p = 1; p < tail.size(); ++p) {
        const char c = tail[p];
        if (c == '"' || c == '\'') {
            p = tail.find(c, p + 1);
            if (p == std::string_view::npos)
                break;
        } else if (c == '>') {
            return {p + 1, tail[p - 1] == '/'};
        }
    }
    return {std::string_view::npos, false};
}

// The position just past the markup at p that the parser skips (a comment, a CDATA section, a
// processing instruction); npos for other markup or an unfinished one.
std::size_t SkippedMarkupEnd(std::string_view text, std::size_t p)
{
    static constexpr std::pair<std::string_view, std::string_view> kSkipped[] = {
        {"<!--", "-->"}, {"<![CDATA[", "]]>"}, {"<?", "?>"}};
    for (const auto& [open, close] : kSkipped) {
        if (text.substr(p, open.size()) != open)
            continue;
        // The search starts after the opening mark, so that the dashes of "<!-->" do not also
        // count as its end.
        const std::size_t end = text.find(close, p + open.size());
        return end == std::string_view::npos ? end : end + close.size();
    }
    return std::string_view::npos;
}

} // namespace

// Counts the elements that close after the start tag at the front, up to the next start tag or
// unfinished markup. "<a/></b></c>" gives 3, and "<a>x</a></b><c>" gives 2.
std::size_t CountClosingsInTail(std::string_view tail)
{
    if (tail.empty() || tail.front() != '<')
        return 0;
    const auto [afterTag, selfClosed] = StartTagEnd(tail);
    if (afterTag == std::string_view::npos)
        return 0;
    std::size_t closings = selfClosed ? 1 : 0;
    std::size_t p = tail.find('<', afterTag);
    while (p != std::string_view::npos) {
        std::size_t next = std::string_view::npos;
        if (tail.substr(p, 2) == "</") {
            next = tail.find('>', p + 2);
            if (next == std::string_view::npos)
                break;
            ++closings;
            ++next;
        } else if ((next = SkippedMarkupEnd(tail, p)) == std::string_view::npos) {
            // Another start tag, or markup that does not end within the tail, stops the count;
            // what was counted so far is still returned.
            break;
        }
        p = tail.find('<', next);
    }
    return closings;
}

XmlLoadResult LoadXml(pugi::xml_document& document, std::string_view bytes)
{
    const auto result = document.load_buffer(bytes.data(), bytes.size(), kParseOptions, pugi::encoding_utf8);
    return Checked(document, result);
}

XmlLoadResult LoadXmlInPlace(pugi::xml_document& document, std::string& buffer)
{
    // The parser writes into buffer and the document's strings point into it, so buffer must stay
    // unchanged and in place for as long as the document is used.
    const auto result = document.load_buffer_inplace(buffer.data(), buffer.size(), kParseOptions, pugi::encoding_utf8);
    return Checked(document, result);
}

// Returns the whole text, leading blanks included; the pointer belongs to the document.
const char* NonBlankText(pugi::xml_node node)
{
    const char* text = node.text().get();
    for (const char* p = text; *p; ++p)
        if (static_cast<unsigned char>(*p) > ' ')
            return text;
    return nullptr;
}

bool HasNonBlankText(pugi::xml_node node) { return NonBlankText(node) != nullptr; }

// An element with neither children nor attributes counts as absent, and so does a null node.
bool HasSettingContent(pugi::xml_node node) { return node && (node.first_child() || node.first_attribute()); }

bool ReadSettingValue(pugi::xml_node parent, const char* name, std::string& valueText)
{
    const pugi::xml_node node = parent.child(name);
    if (!HasSettingContent(node))
        return false;
    // True does not mean that there was a "value" attribute: an element with other content gives
    // an empty string. When the result is false, valueText keeps what the caller put there.
    valueText = node.attribute("value").value();
    return true;
}

bool ReadSettingText(pugi::xml_node parent, const char* name, std::string& text)
{
    const pugi::xml_node node = parent.child(name);
    if (!HasSettingContent(node))
        return false;
    text = XmlText(node);
    return true;
}

std::vector<pugi::xml_node> ReadSettingList(pugi::xml_node parent, const char* name)
{
    // A missing list and an empty one both give an empty vector. The nodes are handles into the
    // document and are valid only while it lives.
    std::vector<pugi::xml_node> items;
    for (pugi::xml_node item : parent.child(name).children("item"))
        items.push_back(item);
    return items;
}

std::vector<std::pair<pugi::xml_node, pugi::xml_node>> ReadSettingMap(pugi::xml_node parent, const char* name)
{
    std::vector<std::pair<pugi::xml_node, pugi::xml_node>> entries;
    pugi::xml_node key;
    for (pugi::xml_node child : parent.child(name).children()) {
        if (NameIs(child.name(), "key")) {
            // A later key replaces one still waiting for its value: key A, key B, value gives the
            // single entry B.
            key = child;
        } else if (key && NameIs(child.name(), "value")) {
            entries.emplace_back(key, child);
            // Cleared so that a second value in a row does not pair with the same key again.
            key = pugi::xml_node();
        }
    }
    return entries;
}

} // namespace base
