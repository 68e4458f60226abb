// Feeds arbitrary bytes to the GUI description reader. A file that reads without a fault must
// write out and read again to a file that then writes the same bytes each time; the attribute
// texts go through the value and colour readers.

#include "guiobj/ColorText.h"
#include "guiobj/GuiDescription.h"
#include "guiobj/GuiDescriptionWriter.h"
#include "guiobj/StrTo.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using guiobj::GuiControlDesc;

std::string ControlXml(const GuiControlDesc& control)
{
    std::string children;
    for (const GuiControlDesc& child : control.children)
        children += ControlXml(child);
    return guiobj::WriteControlXml(control.init, control.typeName, children);
}

std::string FileXml(const guiobj::GuiFileDesc& file)
{
    std::string pages;
    for (const guiobj::GuiFileItem& item : file.items) {
        if (item.kind != guiobj::GuiFileItem::Kind::Page)
            continue;
        std::string controls;
        for (const guiobj::GuiBodyEntry& entry : item.page.controls)
            controls += ControlXml(entry.control);
        pages += guiobj::WritePageXml(item.page.head, controls);
    }
    return guiobj::WriteFileXml(pages);
}

void ReadValues(const GuiControlDesc& control)
{
    for (const auto& [name, value] : control.init.params) {
        int raw = 0;
        float real = 0;
        guiobj::StrTo<spec_dataobj::quali>(value, raw);
        guiobj::StrTo<float>(value, real);
        guiobj::ParseColorText(value);
        for (const auto& [valueText, text] : guiobj::SplitValueList(value))
            guiobj::StrTo<spec_dataobj::gain>(valueText, raw);
    }
    for (const GuiControlDesc& child : control.children)
        ReadValues(child);
}

// Written text that reads without a fault and writes the same way again.
std::string Rewritten(const std::string& text)
{
    const guiobj::GuiFileDesc file = guiobj::ReadGuiDescription(text);
    if (file.malformed)
        std::abort();
    return FileXml(file);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const guiobj::GuiFileDesc file = guiobj::ReadGuiDescription(input);
    for (const guiobj::GuiFileItem& item : file.items)
        for (const guiobj::GuiBodyEntry& entry : item.page.controls)
            ReadValues(entry.control);
    if (file.malformed)
        return 0;
    const std::string once = Rewritten(FileXml(file));
    if (Rewritten(once) != once)
        std::abort();
    return 0;
}
