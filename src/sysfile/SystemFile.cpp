/*
 * Turns the devices, groups and rack layout into one system text and reads such a text back. On
 * saving, the handlers supply their own elements, the elements kept from earlier loads follow
 * them, and the designer's layout comes after the root element. On loading, a Reader made for that
 * one call walks the parsed document, adds a device or group for an element, hands the element to
 * the new handler and notes failures in the report. Groups with member devices are not written, so
 * ReadSystem has to rebuild the groups once the devices exist.
 */
#include "sysfile/SystemFile.h"

#include "base/Log.h"
#include "base/XmlReading.h"
#include "base/XmlWriter.h"
#include "device/CDeviceHandler.h"
#include "device/ConnInfoXml.h"
#include "device/CGroupHandler2.h"
#include "sysfile/GroupRebuild.h"
#include "sysfile/SystemDevices.h"

#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <sstream>
#include <unordered_set>

namespace sysfile {

namespace {

// The leading decimal digits of text; 0 when it does not begin with one or overflows.
int LeadingNumber(const char* text)
{
    long long value = 0;
    const char* p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value cannot overflow long long however many digits follow.
        // "12abc" gives 12, "2147483648" gives 0.
        if (value > INT_MAX)
            return 0;
    }
    return int(value);
}

// Room for the head lines and a layout whose size the designer does not tell.
constexpr std::size_t kLayoutSlack = 64 * 1024;

// Feeds only the reserve in SaveSystemFile: a total that is too small costs a reallocation but
// does not change the text. Parts of 10 and 20 bytes give 38.
std::size_t TotalSize(const std::vector<std::string>& parts)
{
    std::size_t size = 0;
    for (const std::string& part : parts)
        size += part.size() + 4;
    return size;
}

// `<name>` around the parts, which follow each other without a separator, each line one level
// deeper than the container at depth; `<name></name>` when there is no part.
void AppendContainer(std::string& out, std::string_view name, const std::vector<std::string>& parts, int depth)
{
    base::XmlTag tag(name);
    tag.AppendNested(out, depth, [&parts, depth](std::string& content) {
        for (const std::string& part : parts)
            base::AppendIndentedXml(content, part, depth + 1);
    });
}

// The "root" element: "devices", a line end, "groups".
void AppendRoot(std::string& out, const std::vector<std::string>& deviceParts, const std::vector<std::string>& groupParts)
{
    base::XmlTag("root").AppendNested(out, 0, [&](std::string& content) {
        AppendContainer(content, "devices", deviceParts, 1);
        // Level 1 is the depth of both containers, so "groups" starts on its own line in step with
        // "devices".
        base::AppendXmlLineBreak(content, 1);
        AppendContainer(content, "groups", groupParts, 1);
    });
}

// The element as raw XML, without added indentation or line breaks. The string is a copy of its
// own, so it can be kept after the parsed document is gone.
std::string ElementText(pugi::xml_node node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// A null node has the type node_null, so it gives false and callers need no check of their own.
bool IsElement(pugi::xml_node node, const char* name)
{
    return node.type() == pugi::node_element && std::string_view(node.name()) == name;
}

} // namespace

// Reads nothing ahead: SystemText::LayoutAhead() is then null, and ReadDesigner passes that null
// on to the designer's ParseXML.
std::unique_ptr<LayoutReadAhead> SystemDesigner::ReadAhead(pugi::xml_node) const { return nullptr; }

// A failed result hides the skipped lines, as nothing was read in that case. Layout losses alone
// do not make a load incomplete, so they give no message here.
std::string SystemLoadReport::Message() const
{
    if (IsComplete())
        return {};
    if (result != 0)
        return "Error on loading system file";
    std::string text = "Parts of the system file could not be loaded:";
    // With 30 skipped parts, 25 are listed and the last line reads "... and 5 more".
    const std::size_t shown = std::min(skipped.size(), kMaxMessageLines);
    for (std::size_t i = 0; i < shown; ++i)
        text += "\n" + skipped[i];
    if (skipped.size() > shown)
        text += "\n... and " + std::to_string(skipped.size() - shown) + " more";
    return text;
}

// ---------------------------------------------------------------------------------------------
// Writing

// The texts of a system are large (a device's parameters take a few hundred kilobytes, the
// layout's pictures up to hundreds of megabytes), so the file is put together in one buffer.

std::string SystemFile::SaveSystemFile(bool withGroups)
{
    // The designer first hands each device its tile's place, which the device's part holds.
    designer.HandTilePlaces();
    const std::vector<std::string> deviceParts = DeviceElements();
    const std::vector<std::string> groupParts = withGroups ? GroupElements() : std::vector<std::string>();
    std::string text;
    // Reserved once for all parts and the designer's own bound, so that a large text is not copied
    // again and again while it grows.
    text.reserve(TotalSize(deviceParts) + TotalSize(groupParts) + static_cast<std::size_t>(designer.XmlBytesBound()) +
                 kLayoutSlack);
    text += base::XmlHeader();
    text += base::XmlDocType("root");
    AppendRoot(text, deviceParts, groupParts);
    text += '\n';
    // The layout is a sibling right after the root element, the one place where
    // SystemText::Layout() looks for it.
    designer.AppendXML(text);
    return text;
}

// Hands out no tile places, unlike SaveSystemFile: each device writes whatever it holds at the
// time of the call.
std::string SystemFile::SystemToXML(bool withGroups)
{
    std::string text;
    AppendRoot(text, DeviceElements(), withGroups ? GroupElements() : std::vector<std::string>());
    return text;
}

std::string SystemFile::DevicesToXML()
{
    std::string text;
    for (const std::string& part : DeviceElements())
        text += part;
    return text;
}

std::vector<std::string> SystemFile::DeviceElements()
{
    std::vector<std::string> parts;
    for (device::CDeviceHandler* handler : devices.GetDeviceHandlers())
        if (handler->IsPlacedInRack())
            parts.push_back(handler->SystemToXML());
    // Kept elements go out as the text they were read as, so the next load tries to add them
    // again.
    parts.insert(parts.end(), keptDevices.begin(), keptDevices.end());
    return parts;
}

std::vector<std::string> SystemFile::GroupElements()
{
    std::vector<std::string> parts;
    for (device::CGroupHandler2* group : devices.GetGroupHandlers()) {
        std::vector<int> members;
        group->GetDevices(members);
        // A group with members is left out because ReadSystem rebuilds it from the group tables
        // stored with its devices. Only an empty group would otherwise be lost.
        if (members.empty())
            parts.push_back(group->SystemToXML());
    }
    parts.insert(parts.end(), keptGroups.begin(), keptGroups.end());
    return parts;
}

// ---------------------------------------------------------------------------------------------
// Reading

bool IsSystemText(std::string_view text) { return SystemText(std::string(text)).IsSystem(); }

// Reads one parsed text into the file's devices, groups and designer. It holds references and node
// addresses only, so the SystemText, the SystemFile and the report must outlive it.
class SystemFile::Reader {
public:
    Reader(SystemFile& file, SystemLoadReport& report) : file(file), report(report) {}

    // Returns -1 only when the text has no leading "root" element. A damaged system file still
    // gives 0, and its line in skipped is what makes the load incomplete.
    int Read(const SystemText& text)
    {
        const pugi::xml_parse_result& parsed = text.Parsed();
        if (!text.IsSystem()) {
            SV_LOG(base::LogWarning, "Sonvard3::ParseXML: Error reading the input file! ",
                   parsed ? "no root element" : parsed.description());
            report.result = -1;
            return -1;
        }
        if (!parsed) {
            // Must come before ReadRoot, as ReadEach asks IsCutOff for each element it is about to
            // read.
            MarkOpenElements(text.Document());
            SV_LOG(base::LogWarning, "Sonvard3::ParseXML: Error reading the input file! ", parsed.description(),
                   " at offset ", parsed.offset);
            // Held back until the root has been read, so that this line follows those of the parts
            // before the damage and the report stays in file order.
            damage = "The file is damaged at byte " + std::to_string(parsed.offset) + " (" + parsed.description() +
                     "): the rest of the file was not read";
        }
        ReadRoot(text.Root());
        // A non-empty damage text also means that the layout is not read: it stands after the
        // root, in the part that the parser did not finish.
        if (!damage.empty()) {
            report.skipped.push_back(damage);
            return 0;
        }
        ReadDesigner(text);
        return 0;
    }

private:
    // After a parse error, the elements still open where the text broke off: each is the last
    // child of the one before. Every other element was read up to its end tag.
    void MarkOpenElements(const pugi::xml_document& document)
    {
        // If the text breaks off inside the third device, "root", "devices" and that device are
        // marked. The first two devices are still read, because the mark is tested on the elements
        // inside a container and not on the container.
        for (pugi::xml_node node = document.last_child(); node; node = node.last_child())
            open.insert(node.internal_object());
    }

    bool IsCutOff(pugi::xml_node node) const { return open.count(node.internal_object()) != 0; }

    // Children are taken in file order, and a container that occurs twice is read twice. "system"
    // is passed over without a log entry.
    void ReadRoot(pugi::xml_node root)
    {
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string_view name = child.name();
            if (name == "devices")
                ReadEach(child, "device", [this](pugi::xml_node node) { ReadDevice(node); });
            else if (name == "groups")
                ReadEach(child, "group", [this](pugi::xml_node node) { ReadGroup(node); });
            else if (name != "system")
                SV_LOG(base::LogNote, "Sonvard3::ParseXML0:  skipping unknown tag '", name, "'");
        }
    }

    // The elements called name inside a "devices" or "groups" container, each read whole.
    template <typename Read>
    void ReadEach(pugi::xml_node container, const char* name, Read read)
    {
        for (pugi::xml_node child : container.children()) {
            if (child.type() != pugi::node_element)
                continue;
            if (!IsElement(child, name)) {
                SV_LOG(base::LogNote, "Sonvard3::ParseXML0: skipping unknown tag '", child.name(), "'");
                continue;
            }
            // A cut-off element gets no line of its own: the damage line speaks for everything
            // from there on.
            if (!IsCutOff(child))
                read(child);
        }
    }

    // Adds the device first and lets its handler read the settings second, as the handler exists
    // only after the add. A missing attribute reads as an empty text, which makes the type 0.
    void ReadDevice(pugi::xml_node node)
    {
        device::DeviceInfo info;
        info.DevName = node.attribute("DeviceTypeName").value();
        info.UserName = node.attribute("DeviceName").value();
        info.Type = LeadingNumber(node.attribute("type").value());
        device::ReadConnInfo(node, info);
        const std::string shown = "device '" + info.UserName + "' (" + info.DevName + ")";
        if (file.devices.GUI_AddDevice(info, true) != 0) {
            SV_LOG(base::LogNote, "Sonvard3::ParseXML0: BUG: recently added device is gone");
            report.skipped.push_back(shown + ": the device could not be added; it is kept for the next save");
            // Only a device that was not added is kept. It is not counted in devicesAdded.
            file.keptDevices.push_back(ElementText(node));
            return;
        }
        ++report.devicesAdded;
        device::CDeviceHandler* handler = file.devices.FindDeviceHandler(info.devid);
        // A device whose settings fail stays in the system and stays counted. Its element is not
        // kept, since a later save could then write the device twice, once from its handler and
        // once from the kept text.
        if (handler && handler->ParseSystemXML(node) < 0) {
            SV_LOG(base::LogWarning, "Sonvard3::ParseXML: Could not parse ", shown);
            report.skipped.push_back(shown + ": its settings could not be read");
        }
    }

    void ReadGroup(pugi::xml_node node)
    {
        device::GroupInfo info;
        info.Type = LeadingNumber(node.attribute("type").value());
        // No valid id yet. The handler lookup further down uses the value that GUI_AddGroup leaves
        // here.
        info.groupid = -1;
        info.ActGroupid = 0;
        info.TypeName = node.attribute("GroupTypeName").value();
        info.UserName = node.attribute("name").value();
        const std::string shown = "group '" + info.UserName + "'";
        if (file.devices.GUI_AddGroup(info) != 0) {
            SV_LOG(base::LogNote, "Sonvard3::ParseXML0: BUG: recently added group is gone");
            report.skipped.push_back(shown + ": the group could not be added; it is kept for the next save");
            // Kept as in ReadDevice, but in the list that GroupElements appends.
            file.keptGroups.push_back(ElementText(node));
            return;
        }
        ++report.groupsAdded;
        device::CGroupHandler2* group = file.devices.FindGroupHandler(info.groupid);
        if (group && group->ParseSystemXML(node) < 0) {
            SV_LOG(base::LogWarning, "Sonvard3::ParseXML: Could not parse ", shown);
            report.skipped.push_back(shown + ": its settings could not be read");
        }
    }

    // Runs after ReadRoot, so the devices are already there when the designer reads its layout. A
    // missing layout is reported but does not undo the devices and groups.
    void ReadDesigner(const SystemText& text)
    {
        const pugi::xml_node layout = text.Layout();
        if (!layout) {
            SV_LOG(base::LogWarning, "Sonvard3::ParseXML: Error reading the input file! no GUI-Objects");
            report.skipped.push_back("The rack layout (GUI-Objects) is missing");
            return;
        }
        if (file.designer.ParseXML(layout, text.LayoutAhead()) < 0)
            report.skipped.push_back("The rack layout (GUI-Objects) could not be read");
        // Fetched even when ParseXML failed, so the designer's detailed lines and losses stand
        // beside the general one.
        for (std::string& line : file.designer.ParseReport())
            report.skipped.push_back(std::move(line));
        report.layoutLosses = file.designer.ParseLosses();
    }

    SystemFile& file;
    SystemLoadReport& report;
    // Node addresses inside the document, filled only after a parse error. For an undamaged text
    // the set is empty and IsCutOff is false throughout.
    std::unordered_set<const void*> open;
    std::string damage;
};

// Copies text, because parsing in place changes its buffer. The temporary SystemText lives until
// the read has returned. Kept elements of earlier calls stay, and new ones are added to them.
int SystemFile::ParseXML(std::string_view text, SystemLoadReport& report)
{
    return ParseXML(SystemText(std::string(text), &designer), report);
}

int SystemFile::ParseXML(const SystemText& text, SystemLoadReport& report) { return Reader(*this, report).Read(text); }

SystemLoadReport SystemFile::ReadSystem(std::string_view text)
{
    return ReadSystem(SystemText(std::string(text), &designer));
}

// The kept lists are emptied first because the Reader only appends to them. The result of ParseXML
// can be ignored, as the report carries the same value.
SystemLoadReport SystemFile::ReadSystem(const SystemText& text)
{
    keptDevices.clear();
    keptGroups.clear();
    SystemLoadReport report;
    ParseXML(text, report);
    RebuildGroupsFromDevices(devices, designer, true);
    return report;
}

// The old system is gone before the text is looked at, so a text that is no system file leaves an
// empty system. A caller that wants to keep the old one has to ask IsSystemText first.
SystemLoadReport SystemFile::LoadSystem(std::string_view text)
{
    ClearSystem();
    return ReadSystem(text);
}

void SystemFile::ClearSystem()
{
    devices.RemoveAllDevices();
    designer.ClearLayout();
    // Otherwise the next save would write elements of a system that is no longer there.
    keptDevices.clear();
    keptGroups.clear();
}

} // namespace sysfile
