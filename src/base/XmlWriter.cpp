/*
 * Builds XML as plain strings, with no tree behind it. Text and attribute values pass through one
 * escaping loop, which is what lets the indenting code find tags by looking for '<' and '>' alone.
 * XmlTag collects its attributes as ready-made text, then wraps content either in a new string or,
 * through AppendNested, directly in the caller's buffer. The settings helpers at the end are thin
 * layers over XmlTag, and their lists and maps get their layout from Nested.
 */
#include "base/XmlWriter.h"

#include "base/NumberText.h"

#include <charconv>

namespace base {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

void AppendHexReference(std::string& out, unsigned char c)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "&#x";
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ';';
}

// Unchanged bytes are copied in runs, not singly. For "a<b" the loop stops at index 1, appends "a"
// and "&lt;", sets plainStart to 2, and the final append adds "b".
void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative, fail the 0x20 test
        // below and come out as references.
        const auto c = static_cast<unsigned char>(text[i]);
        const char* entity = nullptr;
        switch (c) {
        case '&': entity = "&amp;"; break;
        case '<': entity = "&lt;"; break;
        case '>': entity = "&gt;"; break;
        case '"': entity = "&quot;"; break;
        case '\'': entity = "&apos;"; break;
        default:
            // A parser turns a literal TAB, LF or CR in an attribute value into a blank, so there
            // they must be references. The continue goes on with the for loop, leaving the byte in
            // the current run.
            if (c >= 0x20 || (!attribute && (c == '\t' || c == '\n' || c == '\r')))
                continue;
        }
        out.append(text, plainStart, i - plainStart);
        if (entity)
            out += entity;
        else
            AppendHexReference(out, c);
        plainStart = i + 1;
    }
    out.append(text, plainStart, text.size() - plainStart);
}

bool IsXmlSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Returns a view into the caller's text. For all-blank input first reaches the end, last cannot go
// below it, and the result is empty.
std::string_view TrimXmlSpace(std::string_view text)
{
    std::size_t first = 0;
    while (first < text.size() && IsXmlSpace(text[first]))
        ++first;
    std::size_t last = text.size();
    while (last > first && IsXmlSpace(text[last - 1]))
        --last;
    return text.substr(first, last - first);
}

std::string NumberText(long long value)
{
    // The longest value, -9223372036854775808, takes 20 characters, so the conversion always fits
    // and its error code needs no test.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

// Copies content levels deeper: the blank runs between tags that hold a line end become CR LF,
// levels TABs and the run's old indent. Text runs (any run with a non-blank byte, which cannot
// hold '<' since text is escaped) are copied unchanged. Indenting k times one level deeper
// gives the same bytes as indenting once k levels deeper.
void AppendIndented(std::string& out, std::string_view content, int levels = 1)
{
    std::size_t i = 0;
    const std::size_t n = content.size();
    while (i < n) {
        if (content[i] == '<') {
            // The first '>' ends the tag because Attr escapes that character in values.
            const std::size_t close = content.find('>', i);
            const std::size_t end = close == std::string_view::npos ? n : close + 1;
            out.append(content, i, end - i);
            i = end;
            continue;
        }
        std::size_t end = content.find('<', i);
        if (end == std::string_view::npos)
            end = n;
        const std::string_view run = content.substr(i, end - i);
        bool blank = true;
        for (char c : run)
            blank = blank && IsXmlSpace(c);
        if (!blank) {
            out += run;
        } else if (i != 0 && end != n) {
            // Only what follows the run's last line end is kept as old indent, so blank lines
            // vanish: "\n\n\t" at one level becomes CR LF and two TABs.
            const std::size_t lastBreak = run.rfind('\n');
            if (lastBreak == std::string_view::npos) {
                out += run;
            } else {
                out += kLineEnd;
                out.append(std::size_t(levels), '\t');
                out += run.substr(lastBreak + 1);
            }
        }
        i = end;
    }
}

} // namespace

std::string XmlHeader() { return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\r\n"; }

std::string XmlDocType(std::string_view name) { return "<!DOCTYPE " + std::string(name) + ">\r\n"; }

void AppendXmlText(std::string& out, std::string_view text) { AppendEscaped(out, text, false); }

std::string XmlEscapeText(std::string_view text)
{
    std::string out;
    AppendEscaped(out, text, false);
    return out;
}

std::string XmlEscapeAttribute(std::string_view value)
{
    std::string out;
    AppendEscaped(out, value, true);
    return out;
}

XmlTag::XmlTag(std::string_view tagName)
    : name(tagName)
{
}

// The name is written unescaped, and attributes appear in call order; setting one twice writes it
// twice.
XmlTag& XmlTag::Attr(std::string_view attributeName, std::string_view value)
{
    attributes += ' ';
    attributes += attributeName;
    attributes += "=\"";
    AppendEscaped(attributes, value, true);
    attributes += '"';
    return *this;
}

XmlTag& XmlTag::Attr(std::string_view attributeName, long long value) { return Attr(attributeName, NumberText(value)); }

std::string XmlTag::Empty() const { return '<' + name + attributes + "/>"; }

std::string XmlTag::Text(std::string_view text) const
{
    std::string escaped;
    escaped.reserve(text.size());
    AppendEscaped(escaped, text, false);
    return Inline(escaped);
}

std::string XmlTag::Inline(std::string_view content) const
{
    std::string out;
    // The 5 counts the characters '<', '>', '<', '/' and '>' around the two names.
    out.reserve(name.size() * 2 + attributes.size() + content.size() + 5);
    out += '<';
    out += name;
    out += attributes;
    out += '>';
    out += content;
    out += "</";
    out += name;
    out += '>';
    return out;
}

// "<a/>\n<b/>" inside x becomes "<x>", "<a/>" and "<b/>" after one TAB each, then "</x>", joined
// by CR LF. Every enclosing level copies the content again.
std::string XmlTag::Nested(std::string_view content) const
{
    const std::string_view trimmed = TrimXmlSpace(content);
    if (trimmed.empty())
        return Inline({});
    std::string out;
    out.reserve(content.size() + content.size() / 16 + name.size() * 2 + attributes.size() + 16);
    out += '<';
    out += name;
    out += attributes;
    out += '>';
    out += kLineEnd;
    out += '\t';
    AppendIndented(out, trimmed);
    out += kLineEnd;
    out += "</";
    out += name;
    out += '>';
    return out;
}

void XmlTag::AppendNested(std::string& out, int depth, const std::function<void(std::string&)>& writeContent) const
{
    // Remembered so that the opening tag can be taken back if no content follows.
    const std::size_t start = out.size();
    out += '<';
    out += name;
    out += attributes;
    out += '>';
    AppendXmlLineBreak(out, depth + 1);
    const std::size_t contentStart = out.size();
    writeContent(out);
    // Emptiness is judged by length alone, so writeContent must only append and leave the earlier
    // bytes in place.
    if (out.size() == contentStart) {
        out.resize(start);
        out += Inline({});
        return;
    }
    AppendXmlLineBreak(out, depth);
    out += "</";
    out += name;
    out += '>';
}

void AppendXmlLineBreak(std::string& out, int depth)
{
    out += kLineEnd;
    // depth must not be negative: the cast would turn it into a huge count.
    out.append(std::size_t(depth), '\t');
}

// The first element gets no indent here, since trimming removes any blanks before it; the caller
// writes that line break first.
void AppendIndentedXml(std::string& out, std::string_view content, int depth)
{
    AppendIndented(out, TrimXmlSpace(content), depth);
}

std::string XmlSettingValue(std::string_view name, std::string_view valueText)
{
    return XmlTag(name).Attr("value", valueText).Empty();
}

std::string XmlSettingValue(std::string_view name, long long value) { return XmlSettingValue(name, NumberText(value)); }

std::string XmlSettingReal(std::string_view name, double value) { return XmlSettingValue(name, FormatDouble(value)); }

std::string XmlSettingList(std::string_view name, const std::vector<std::string>& items)
{
    std::string content;
    for (const auto& item : items) {
        content += item;
        // Nested turns this into CR LF and a TAB, and trims the last one.
        content += '\n';
    }
    return XmlTag(name).Nested(content);
}

// Keys and values must already be XML elements; entries keep their order, and repeated keys are
// all written.
std::string XmlSettingMap(std::string_view name, const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string content;
    for (const auto& [key, value] : entries) {
        content += key;
        content += '\n';
        content += value;
        content += '\n';
    }
    return XmlTag(name).Nested(content);
}

std::string XmlSettingBool(std::string_view name, bool value) { return XmlSettingValue(name, value ? "1" : "0"); }

// An empty text gives an element with neither children nor attributes, which settings-style
// reading treats like a missing one.
std::string XmlSettingText(std::string_view name, std::string_view text) { return XmlTag(name).Text(text); }

} // namespace base
