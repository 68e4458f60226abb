#include "guiobj/GuiDescriptionWriter.h"

#include "base/NumberText.h"
#include "base/XmlWriter.h"

namespace guiobj {

namespace {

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

std::string ParamsXml(const CInit& init)
{
    std::string text;
    for (const auto& [name, value] : init.params)
        text += base::XmlTag(name).Text(value);
    if (init.key != 0)
        text += base::XmlTag("key").Text(base::FormatInt(init.key));
    return text;
}

void DropTrailingLineEnd(std::string& text)
{
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
}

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
    std::string body = PositionXml(init.hpos, true) + '\n' + PositionXml(init.vpos, false) + '\n';
    const std::string params = ParamsXml(init);
    if (!params.empty()) {
        body += base::XmlTag("param").Nested(params);
        if (!childrenText.empty())
            body += '\n';
    }
    body += childrenText;
    DropTrailingLineEnd(body);
    base::XmlTag control("control");
    control.Attr("name", init.name).Attr("id", init.id).Attr("sid", init.sid).Attr("type", typeName);
    return control.Nested(body) + '\n';
}

std::string WritePageXml(const model::listinfo& head, std::string_view controlsText)
{
    std::string controls(controlsText);
    DropTrailingLineEnd(controls);
    const std::string deviceinfo = base::XmlTag("deviceinfo").Nested(Joined({
        base::XmlTag("type").Text(base::FormatInt(head.type)),
        base::XmlTag("uid").Text(base::FormatInt(head.uid)),
        base::XmlTag("name").Text(head.name),
        base::XmlTag("swrev").Text(head.swver),
        base::XmlTag("hwrev").Text(head.hwver),
        base::XmlTag("guityp").Text(head.guityp),
        base::XmlTag("usermode").Text(head.usermode),
    }));
    const std::string headText = base::XmlTag("head").Nested(Joined({
        deviceinfo,
        base::XmlTag("version").Text(head.version),
        base::XmlTag("author").Text(head.author),
        base::XmlTag("comment").Text(head.comment),
    }));
    return base::XmlTag("guilist").Nested(Joined({
               base::XmlTag("desc").Text("Automatically generated"),
               headText,
               base::XmlTag("body").Nested(controls),
           }))
           + '\n';
}

std::string WriteFileXml(std::string_view pageText)
{
    return base::XmlHeader() + base::XmlDocType("root") + base::XmlTag("root").Nested(pageText);
}

} // namespace guiobj
