/*
 * Converts between toolbar XML and a list of items, with one constant command table as the link in
 * both directions. Reading matches an element's name against the table's tags and keeps the
 * command number; writing goes from the number back to the tag. Both directions skip what the
 * table does not know, so a round trip keeps the known commands in their order.
 */
#include "shell/ToolbarDescription.h"

#include "base/XmlReading.h"
#include "base/XmlWriter.h"

#include <cstring>

namespace shell {

const std::vector<ToolbarCommandInfo>& ToolbarCommands()
{
    // A row's position must equal its command number, because FindToolbarCommand indexes the table
    // instead of searching it.
    static const std::vector<ToolbarCommandInfo> commands{
        {"TB_IMPORTSYS", 0, "Import System", 88},
        {"TB_EXPORTSYS", 1, "Export System", 86},
        {"TB_RFN", 2, "Receive Config from Network", 52},
        {"TB_SCAN", 3, "Scan Network", 54},
        {"TB_STN", 4, "Send Config to Network", 50},
        {"TB_METER", 5, "Meter Bridge", 63},
        {"TB_DEFAULT", 6, "Default Layout", 51},
        {"TB_IMPORTSYS1", 7, "Import System 1", 84},
        {"TB_IMPORTSYS2", 8, "Import System 2", 82},
        {"TB_IMPORTSYS3", 9, "Import System 3", 80},
        {"TB_IMPORTSYS4", 10, "Import System 4", 78},
        {"TB_IMPORTSYS5", 11, "Import System 5", 76},
        {"TB_IMPORTSYS6", 12, "Import System 6", 74},
        {"TB_IMPORTSYS7", 13, "Import System 7", 70},
        {"TB_IMPORTSYS8", 14, "Import System 8", 68},
        {"TB_MUTE", 15, "Mute", 55},
        {"TB_UNMUTE", 16, "UnMute", 56},
        {"TB_STOREDEVICE", 17, "Store Device Param", 66},
        {"TB_SEPARATOR", 18, "", -1},
        {"TB_EXIT", 19, "Exit", 104},
    };
    return commands;
}

const ToolbarCommandInfo* FindToolbarCommand(int command)
{
    const auto& commands = ToolbarCommands();
    // With 20 rows, 0 to 19 are found, while -1 and 20 give null. The range is checked before the
    // cast, which would turn a negative number into a huge index.
    return command >= 0 && command < static_cast<int>(commands.size()) ? &commands[static_cast<std::size_t>(command)]
                                                                        : nullptr;
}

ToolbarParseResult ParseXMLToolbar(std::string_view text)
{
    ToolbarParseResult parsed;
    pugi::xml_document document;
    const auto loaded = base::LoadXml(document, text);
    if (!loaded) {
        parsed.error = loaded.error;
        return parsed;
    }
    const pugi::xml_node root = document.document_element();
    // A null root has an empty name, so a document without an element also ends here, with result
    // still -1.
    if (std::strcmp(root.name(), "toolbar_user") != 0) {
        parsed.error = std::string("unexpected element '") + root.name() + "', toolbar_user expected";
        return parsed;
    }
    for (const pugi::xml_node entry : root.children()) {
        if (entry.type() != pugi::node_element)
            continue;
        for (const auto& info : ToolbarCommands()) {
            if (info.tag != entry.name())
                continue;
            ToolbarItem item;
            item.command = info.command;
            item.label = entry.attribute("label").value();
            // A separator's image attribute is ignored. For other commands a missing attribute
            // reads as an empty string, which stands for the default picture.
            if (info.command != TB_SEPARATOR)
                item.image = entry.attribute("image").value();
            parsed.items.push_back(std::move(item));
            break;
        }
    }
    // Two known tags and one unknown give 2; a toolbar_user without known children gives 0, which
    // is not an error.
    parsed.result = static_cast<int>(parsed.items.size());
    return parsed;
}

std::string ToolbarToXml(const std::vector<ToolbarItem>& items)
{
    std::string content;
    for (const auto& item : items) {
        const ToolbarCommandInfo* info = FindToolbarCommand(item.command);
        if (info == nullptr)
            continue;
        base::XmlTag tag(info->tag);
        tag.Attr("label", item.label);
        if (!item.image.empty())
            tag.Attr("image", item.image);
        // The break goes before each element but the first, so three items get two breaks and none
        // trails.
        content += (content.empty() ? "" : "\r\n") + tag.Empty();
    }
    return base::XmlHeader() + base::XmlTag("toolbar_user").Nested(content);
}

} // namespace shell
