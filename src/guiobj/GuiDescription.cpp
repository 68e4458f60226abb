/*
 * Parses the bytes with pugixml and copies pages, settings and controls into plain structs.
 * ReadGuiDescription loads the document, OpenElements works out from the raw bytes which elements
 * were still unclosed where the parser stopped, and Reader walks down from the root, asking IsOpen
 * which items to mark as broken. The window position values live outside the tree and carry over
 * from one read to the next.
 */
#include "guiobj/GuiDescription.h"

#include "base/NumberText.h"
#include "base/XmlReading.h"
#include "guiobj/GuiTypeNames.h"

#include <pugixml.hpp>

#include <algorithm>

namespace guiobj {

namespace {

using base::NameIs;

// Elements on the path to the parser's stopping point that were never closed. They are the
// document's last elements, one inside the other; the text after the deepest of them tells how
// many of them, from the deepest up, were closed before the stop, so the document is read once.
class OpenElements {
public:
    // A clean parse leaves the list empty, so IsOpen then answers false for each node. After a
    // fault, the chain of last elements is collected from the root down, and the ones closed
    // before the stop are cut off its lower end.
    OpenElements(const pugi::xml_document& document, std::string_view bytes, const pugi::xml_parse_result& result)
    {
        if (result)
            return;
        // A negative offset is taken as the end of the bytes, and a larger one is cut to it, so
        // the substr below stays in range.
        const std::size_t stop = result.offset < 0 ? bytes.size() : std::min<std::size_t>(result.offset, bytes.size());
        std::size_t depth = 0;
        pugi::xml_node deepest;
        for (pugi::xml_node node = LastElement(document); node; node = LastElement(node)) {
            // Below the deepest control the reader takes nothing is read or asked about.
            if (open_.size() < kMaxOpenPath)
                open_.push_back(node);
            deepest = node;
            ++depth;
        }
        if (!deepest)
            return;
        const std::ptrdiff_t nameOffset = deepest.offset_debug();
        std::size_t closed = 0;
        if (nameOffset > 0 && static_cast<std::size_t>(nameOffset) <= stop) {
            // The node's offset points at its name, so one step back lands on the opening bracket
            // and the tail starts with the deepest element's own tag.
            const std::size_t start = static_cast<std::size_t>(nameOffset) - 1;
            closed = std::min(depth, base::CountClosingsInTail(bytes.substr(start, stop - start)));
        }
        // For a chain of root, guilist, body and control with two closings in the tail, depth is 4
        // and the first two, root and guilist, stay open. The depth counts elements beyond the
        // stored ones, so closings among those do not shorten the stored path too early.
        open_.resize(std::min(open_.size(), depth - closed));
    }

    bool IsOpen(pugi::xml_node node) const
    {
        for (const pugi::xml_node& candidate : open_)
            if (candidate == node)
                return true;
        return false;
    }

private:
    // root, guilist, body, controlgroup and the controls the reader takes.
    static constexpr std::size_t kMaxOpenPath = kMaxControlDepth + 4;

    // Goes backwards over trailing text and other non-element nodes; an empty node ends the
    // caller's loop.
    static pugi::xml_node LastElement(pugi::xml_node node)
    {
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            if (child.type() == pugi::node_element)
                return child;
        return {};
    }

    std::vector<pugi::xml_node> open_;
};

// An absent attribute counts as 0, so callers cannot tell it from a written 0.
int AttrInt(pugi::xml_node node, const char* name)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    return attribute ? base::ScanInt(attribute.value()) : 0;
}

// Walks the parsed tree from the root and fills the description. It keeps only a reference to the
// OpenElements it is given, which must therefore outlive it.
class Reader {
public:
    explicit Reader(const OpenElements& open) : open_(open) {}

    int ControlsTooDeep() const { return tooDeep_; }

    void ReadRoot(pugi::xml_node root, GuiFileDesc& file)
    {
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (NameIs(child.name(), "guilist")) {
                GuiFileItem& item = file.items.emplace_back();
                item.kind = GuiFileItem::Kind::Page;
                ReadPage(child, item.page);
                // A page that ends in a broken control is not marked itself and does not stop this
                // loop. None is needed: an open element's ancestors are open too, and each is the
                // last element of its parent, so no further page can follow.
                if (item.page.broken)
                    return;
            } else if (NameIs(child.name(), "settings")) {
                GuiFileItem& item = file.items.emplace_back();
                item.kind = GuiFileItem::Kind::Settings;
                ReadSettings(child, item.settings, IsOpen(child));
                if (item.settings.broken)
                    return;
            }
        }
    }

private:
    bool IsOpen(pugi::xml_node node) const { return open_.IsOpen(node); }

    static void ReadSettings(pugi::xml_node settings, GuiSettingsDesc& out, bool broken)
    {
        // Absent attributes below leave their optionals empty, so a missing width differs from a
        // width of 0.
        out.broken = broken;
        for (pugi::xml_node child : settings.children()) {
            if (NameIs(child.name(), "dimension")) {
                if (auto w = child.attribute("w"))
                    out.width = base::ScanInt(w.value());
                if (auto h = child.attribute("h"))
                    out.height = base::ScanInt(h.value());
            } else if (NameIs(child.name(), "columns")) {
                if (auto c = child.attribute("c"))
                    out.columns = base::ScanInt(c.value());
            }
        }
    }

    void ReadPage(pugi::xml_node guilist, GuiPageDesc& page)
    {
        for (pugi::xml_node child : guilist.children()) {
            if (NameIs(child.name(), "desc"))
                page.desc = base::XmlText(child);
            else if (NameIs(child.name(), "head"))
                ReadHead(child, page);
            else if (NameIs(child.name(), "body") && ReadBody(child, page))
                return;
        }
        page.broken = IsOpen(guilist);
    }

    // An empty element keeps the value the field already had; a repeated element with text
    // replaces it.
    static void TakeText(pugi::xml_node node, std::string& field)
    {
        const std::string_view text = base::XmlText(node);
        if (!text.empty())
            field = text;
    }

    static void TakeInt(pugi::xml_node node, int32_t& field)
    {
        const std::string_view text = base::XmlText(node);
        if (!text.empty())
            field = base::ScanInt(text);
    }

    static void ReadDeviceInfo(pugi::xml_node info, model::listinfo& head)
    {
        for (pugi::xml_node child : info.children()) {
            const char* name = child.name();
            if (NameIs(name, "type"))
                TakeInt(child, head.type);
            else if (NameIs(name, "name"))
                TakeText(child, head.name);
            else if (NameIs(name, "swrev"))
                TakeText(child, head.swver);
            else if (NameIs(name, "hwrev"))
                TakeText(child, head.hwver);
            else if (NameIs(name, "guityp"))
                TakeText(child, head.guityp);
            else if (NameIs(name, "uid"))
                TakeInt(child, head.uid);
            else if (NameIs(name, "usermode"))
                TakeText(child, head.usermode);
        }
    }

    static void ReadHead(pugi::xml_node headNode, GuiPageDesc& page)
    {
        for (pugi::xml_node child : headNode.children()) {
            const char* name = child.name();
            if (NameIs(name, "deviceinfo"))
                ReadDeviceInfo(child, page.head);
            else if (NameIs(name, "comment"))
                TakeText(child, page.head.comment);
            else if (NameIs(name, "author"))
                TakeText(child, page.head.author);
            else if (NameIs(name, "version"))
                TakeText(child, page.head.version);
            else if (NameIs(name, "design"))
                page.design = true;
        }
    }

    // True when the body ends in a broken control: nothing after it is read.
    bool ReadBody(pugi::xml_node body, GuiPageDesc& page)
    {
        for (pugi::xml_node child : body.children()) {
            const bool group = NameIs(child.name(), "controlgroup");
            if (!group && !NameIs(child.name(), "control"))
                continue;
            if (!group) {
                if (AddEntry(child, false, page))
                    return true;
                continue;
            }
            // Only controls directly inside the group are taken; a group within a group is passed
            // over.
            for (pugi::xml_node member : child.children("control"))
                if (AddEntry(member, true, page))
                    return true;
        }
        return false;
    }

    bool AddEntry(pugi::xml_node node, bool inGroup, GuiPageDesc& page)
    {
        GuiBodyEntry& entry = page.controls.emplace_back();
        entry.inGroup = inGroup;
        // Taken from the head as read so far: a body standing before its head gets the -1 set by
        // the GuiPageDesc constructor.
        entry.deviceType = page.head.type;
        // The reference to entry stays valid during the recursion, which adds only to the
        // control's own children and never to page.controls.
        ParseXMLControl(node, entry.control, 1);
        return entry.control.broken;
    }

    // depth: 1 for a control of the body, one more for each control it lies in.
    void ParseXMLControl(pugi::xml_node node, GuiControlDesc& control, int depth)
    {
        control.typeName = node.attribute("type").value();
        control.init.type = GuiTypeId(control.typeName);
        control.idRead = AttrInt(node, "id");
        control.sidRead = AttrInt(node, "sid");
        // Only the low 16 bits go into init: an id of 65537 becomes 1 there, while idRead keeps
        // 65537.
        control.init.id = static_cast<uint16_t>(control.idRead);
        control.init.sid = static_cast<uint16_t>(control.sidRead);
        control.init.name = node.attribute("name").value();
        for (pugi::xml_node child : node.children()) {
            if (child.type() != pugi::node_element)
                continue;
            ReadControlChild(child, control, depth);
            if (!control.children.empty() && control.children.back().broken)
                break;
        }
        // The mark depends on this element alone, yet a fault deep down also marks the controls
        // around it, as they are unclosed too.
        control.broken = IsOpen(node);
    }

    void ReadControlChild(pugi::xml_node child, GuiControlDesc& control, int depth)
    {
        const char* name = child.name();
        if (NameIs(name, "control")) {
            // Set even when the child is left out below for its depth, so hasChildren can be true
            // while children is empty.
            control.init.hasChildren = true;
            // A control at depth 64 is still read, but a control inside it is only counted. The
            // count goes up once for that child, not for the controls further down in it, since
            // they are never visited.
            if (depth >= kMaxControlDepth)
                ++tooDeep_;
            else
                ParseXMLControl(child, control.children.emplace_back(), depth + 1);
        } else if (NameIs(name, "design")) {
            control.design = true;
        } else if (NameIs(name, "param")) {
            ParseXMLParam(child, control.init);
        } else {
            // Any other element name ends up here; one that is neither window nor in the table of
            // forms changes nothing.
            ReadPosition(child, control.init);
        }
    }

    static void ParseXMLParam(pugi::xml_node param, CInit& init)
    {
        for (pugi::xml_node child : param.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view text = base::XmlText(child);
            // A key element without text fails this test and is stored as an ordinary parameter
            // with an empty value.
            if (NameIs(child.name(), "key") && !text.empty())
                init.key = base::ScanInt(text);
            else
                init.AddParam(child.name(), std::string(text));
        }
    }

    static void ReadWindow(pugi::xml_node window, CInit& init)
    {
        // Attributes that are present overwrite the remembered values, and absent ones reuse them.
        // After a window with x 10, y 20, w 300 and h 200, one that gives only x 50 is placed at
        // 50, 20 with size 300 by 200. The order in which windows and files are read therefore
        // matters.
        WindowMemory& memory = RememberedWindow();
        const auto take = [&window](const char* name, int& remembered) {
            if (auto attribute = window.attribute(name))
                remembered = base::ScanInt(attribute.value());
        };
        take("x", memory.x);
        take("y", memory.y);
        take("w", memory.w);
        take("h", memory.h);
        init.hpos = PackLogPos(LogAlign::Begin, memory.x, memory.w);
        init.vpos = PackLogPos(LogAlign::Begin, memory.y, memory.h);
    }

    static void ReadPosition(pugi::xml_node node, CInit& init)
    {
        struct Form {
            const char* name;
            LogAlign align;
            bool horizontal;
            bool fill;
        };
        static constexpr Form kForms[] = {
            {"left", LogAlign::Begin, true, false},    {"right", LogAlign::End, true, false},
            {"hcenter", LogAlign::Center, true, false}, {"hfill", LogAlign::Fill, true, true},
            {"top", LogAlign::Begin, false, false},    {"bottom", LogAlign::End, false, false},
            {"vcenter", LogAlign::Center, false, false}, {"vfill", LogAlign::Fill, false, true},
        };
        const std::string_view name = node.name();
        if (name == "window") {
            ReadWindow(node, init);
            return;
        }
        for (const Form& form : kForms) {
            if (name != form.name)
                continue;
            // Fill forms take their second number from b, the others from size. A right element
            // with a 5 and size 80 packs End, 5, 80 into hpos and leaves vpos alone; when two
            // elements set the same axis, the later one wins.
            const uint32_t word = PackLogPos(form.align, AttrInt(node, "a"), AttrInt(node, form.fill ? "b" : "size"));
            (form.horizontal ? init.hpos : init.vpos) = word;
            return;
        }
    }

    const OpenElements& open_;
    int tooDeep_ = 0;
};

} // namespace

// The type stays -1 until a deviceinfo gives one with text.
GuiPageDesc::GuiPageDesc() { head.type = -1; }

WindowMemory& RememberedWindow()
{
    // One instance serves the whole process and is handed out by reference, so what ReadWindow
    // writes is still there for the next file.
    static WindowMemory memory;
    return memory;
}

GuiFileDesc ReadGuiDescription(std::string_view bytes)
{
    GuiFileDesc file;
    pugi::xml_document document;
    // load_buffer parses a copy, so bytes stays unchanged for the scan in OpenElements. Fixing the
    // encoding to UTF-8 avoids a conversion that would shift the parser's offsets against the
    // positions in bytes.
    const pugi::xml_parse_result result = document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default,
                                                               pugi::encoding_utf8);
    if (!result) {
        // Parsing errors do not end the read, because pugixml keeps the nodes built before the
        // fault.
        file.malformed = true;
        file.errorText = std::string(result.description()) + " at offset " + std::to_string(result.offset);
    }
    const pugi::xml_node root = document.document_element();
    if (!root || !NameIs(root.name(), "root")) {
        file.malformed = true;
        // The parser's message is kept if there is one, as it names the earlier cause of a missing
        // root.
        if (file.errorText.empty())
            file.errorText = root ? "the first element is not root" : "no element";
        return file;
    }
    const OpenElements open(document, bytes, result);
    Reader reader(open);
    reader.ReadRoot(root, file);
    file.controlsTooDeep = reader.ControlsTooDeep();
    return file;
}

} // namespace guiobj
