/*
 * Parses a system text inside its own buffer and finds the two elements the loader needs, the root
 * and the layout behind it. The nodes point into that buffer, so they are valid only as long as
 * the SystemText. ReadSystemText does the file reading and deciphering first and passes the text
 * on without a copy.
 */
#include "sysfile/SystemText.h"

#include "sysfile/SystemDevices.h"

namespace sysfile {

namespace {

pugi::xml_node NextElement(pugi::xml_node node)
{
    while (node && node.type() != pugi::node_element)
        node = node.next_sibling();
    return node;
}

bool IsElement(pugi::xml_node node, const char* name)
{
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

} // namespace

SystemText::SystemText(std::string text, const SystemDesigner* designer) : text_(std::move(text))
{
    parsed_ = document_.load_buffer_inplace(text_.data(), text_.size(), pugi::parse_default, pugi::encoding_utf8);
    if (const pugi::xml_node first = NextElement(document_.first_child()); IsElement(first, "root"))
        root_ = first;
    // A damaged file's layout is not read.
    if (designer && parsed_ && Layout())
        layoutAhead_ = designer->ReadAhead(Layout());
}

SystemText::~SystemText() = default;

pugi::xml_node SystemText::Layout() const
{
    // Only the very next element counts: with another element between "root" and "GUI-Objects",
    // the layout is null.
    const pugi::xml_node next = root_ ? NextElement(root_.next_sibling()) : pugi::xml_node();
    return IsElement(next, "GUI-Objects") ? next : pugi::xml_node();
}

std::unique_ptr<SystemText> ReadSystemText(const std::string& path, const SystemFileKeys& keys, std::string& error,
                                           const SystemDesigner* designer)
{
    std::string text;
    if (!ReadSystemFile(path, keys, text, error))
        return nullptr;
    return std::make_unique<SystemText>(std::move(text), designer);
}

} // namespace sysfile
