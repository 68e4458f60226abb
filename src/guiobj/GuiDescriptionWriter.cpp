/*
 * Builds the XML of a GUI description bottom up, as plain strings. A caller writes the innermost
 * controls first, joins their texts and passes them as children to the enclosing control, then to
 * the page and at last to the file. Text handed in as children or controls is inserted as it
 * stands, so it must already be XML, while names and values from the descriptors go through
 * TextElement or tag attributes. Nothing is kept between calls.
 */
#include "guiobj/GuiDescriptionWriter.h"

#include "base/NumberText.h"
#include "base/XmlWriter.h"

namespace guiobj {

namespace {

// The numeric value of the alignment indexes the name tables, so their order must follow LogAlign.
// A filled axis writes its second number as "b", the other alignments write it as "size".
std::string PositionXml(uint32_t word, bool horizontal)
{
    static constexpr const char* kHorizontal[] = {"hcenter", "left", "right", "hfill"};
    static constexpr const char* kVertical[] = {"vcenter", "top", "bottom", "vfill"};
    const auto align = static_cast<unsigned>(LogPosAlign(word));
    base::XmlTag tag(horizontal ? kHorizontal[align] : kVertical[align]);
    tag.Attr("a", LogPosA(word));
    tag.Attr(align == static_cast<unsigned>(LogAlign::Fill) ? "b" : "size", LogPosB(word));
    return tag.Empty();
}

// Empty text counts as blank too; WritePageXml relies on this to write a body without controls.
bool IsBlank(std::string_view text)
{
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    return true;
}

// An element holding text that reads back as it was written: a reader drops text of blanks
// and turns CR into LF, so such bytes are written as character references.
std::string TextElement(std::string_view name, std::string_view text)
{
    // Decided for the whole text before the loop: blanks beside other characters stay as they are,
    // but in a text of blanks alone each one becomes a reference. A single space gives "&#x20;",
    // and a CR gives "&#x0d;" in either case.
    const bool blank = IsBlank(text);
    std::string escaped;
    for (char c : text) {
        if (blank || c == '\r') {
            static constexpr char kHex[] = "0123456789abcdef";
            escaped += "&#x";
            escaped += kHex[(c >> 4) & 0xF];
            escaped += kHex[c & 0xF];
            escaped += ';';
        } else {
            base::AppendXmlText(escaped, std::string_view(&c, 1));
        }
    }
    // Pages write an empty text as an element without content, as the sample pages hold it.
    return escaped.empty() ? base::XmlTag(name).Empty() : base::XmlTag(name).Inline(escaped);
}

std::string DecimalElement(std::string_view name, int value) { return TextElement(name, std::to_string(value)); }

std::string ParamsXml(const CInit& init)
{
    std::string text;
    for (const auto& [name, value] : init.params)
        text += TextElement(name, value);
    // A key of 0 means there is none, so no element is written for it.
    if (init.key != 0)
        text += DecimalElement("key", init.key);
    return text;
}

void DropTrailingLineEnd(std::string& text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
}

// Puts a line end between parts but none after the last, the form in which WritePageXml nests
// them: "a" and "b" give "a\nb".
std::string Joined(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts) {
        if (!text.empty())
            text += '\n';
        text += part;
    }
    return text;
}

} // namespace

std::string WriteControlXml(const CInit& init, std::string_view typeName, std::string_view childrenText)
{
    // Both positions end their line here, so a control with neither params nor children leaves a
    // line end over, which DropTrailingLineEnd takes off below.
    std::string body = PositionXml(init.hpos, true) + '\n' + PositionXml(init.vpos, false) + '\n';
    const std::string params = ParamsXml(init);
    if (!params.empty()) {
        body += base::XmlTag("param").Nested(params);
        // The separator is added only when children follow; otherwise the param element is the
        // last thing in the body.
        if (!childrenText.empty())
            body += '\n';
    }
    body += childrenText;
    DropTrailingLineEnd(body);
    base::XmlTag control("control");
    control.Attr("name", init.name).Attr("id", init.id).Attr("sid", init.sid).Attr("type", typeName);
    // The closing line end lets callers append sibling controls directly; the enclosing control or
    // page drops the last one.
    return control.Nested(body) + '\n';
}

std::string WritePageXml(const model::listinfo& head, std::string_view controlsText)
{
    std::string controls(controlsText);
    DropTrailingLineEnd(controls);
    const std::string deviceinfo = base::XmlTag("deviceinfo").Nested(Joined({
        DecimalElement("type", head.type),
        TextElement("uid", base::FormatInt(head.uid)),
        TextElement("name", head.name),
        TextElement("swrev", head.swver),
        TextElement("hwrev", head.hwver),
        TextElement("guityp", head.guityp),
        TextElement("usermode", head.usermode),
    }));
    const std::string headText = base::XmlTag("head").Nested(Joined({
        deviceinfo,
        TextElement("version", head.version),
        TextElement("author", head.author),
        TextElement("comment", head.comment),
    }));
    return base::XmlTag("guilist").Nested(Joined({
               base::XmlTag("desc").Text("Automatically generated"),
               headText,
               IsBlank(controls) ? base::XmlTag("body").Empty() : base::XmlTag("body").Nested(controls),
           }))
           + '\n';
}

std::string WriteFileXml(std::string_view pageText)
{
    // The document type must name the outermost element, so both "root" texts have to change
    // together.
    return base::XmlHeader() + base::XmlDocType("root") + base::XmlTag("root").Nested(pageText);
}

} // namespace guiobj
