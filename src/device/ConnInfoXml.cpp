/*
 * Writes a device's serial number and connection as one XML element and reads them back. Reading
 * treats the two attributes separately, so one that cannot be read is logged and does not stop the
 * other.
 */
#include "device/ConnInfoXml.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "base/XmlWriter.h"
#include "model/StringHelpers.h"

#include <pugixml.hpp>

namespace device {

namespace {

constexpr std::string_view kEthernetPrefix = "ETHER:";
constexpr std::string_view kComPrefix = "COM:";

// The whole text as a decimal number; none for anything else.
bool wholeNumber(std::string_view text, int& value)
{
    // The scan must use up the whole text. value is overwritten even on failure, so callers pass a
    // scratch variable and copy it on success.
    std::size_t used = 0;
    value = base::ScanInt(text, &used);
    return !text.empty() && used == text.size() && value != base::kIntNull;
}

} // namespace

std::string ConnInfoXml(const DeviceInfo& info)
{
    // A serial of -1 counts as not given. It is still written when there is a connection, since
    // one of the two is enough for an element.
    const bool hasConnection = info.Con.Kind != ConNotSet;
    if (info.Serial == -1 && !hasConnection)
        return {};
    base::XmlTag tag("conninfo");
    tag.Attr("serial", static_cast<long long>(info.Serial));
    if (hasConnection)
        tag.Attr("connection", info.Con.Text);
    return tag.Empty();
}

bool ConnectionFromText(const std::string& text, ConnString& con)
{
    const std::string_view view(text);
    if (view.starts_with(kEthernetPrefix)) {
        std::vector<int> parts;
        // Ethernet works on a copy, so a text with the wrong number of parts leaves con as it was.
        ConnString read = con;
        if (!model::ParseIPv4(std::string(view.substr(kEthernetPrefix.size())), parts) || read.Ethernet(parts) != 0)
            return false;
        con = read;
        return true;
    }
    if (view.starts_with(kComPrefix)) {
        // For "COM:3_17" the rest is "3_17", giving port 3 and address 17. Both numbers are
        // checked before Com changes con.
        const std::string_view rest = view.substr(kComPrefix.size());
        const std::size_t separator = rest.find('_');
        int port = 0;
        int address = 0;
        if (separator == std::string_view::npos || !wholeNumber(rest.substr(0, separator), port) ||
            !wholeNumber(rest.substr(separator + 1), address))
            return false;
        con.Com(port, address);
        return true;
    }
    return false;
}

void ReadConnInfo(const pugi::xml_node& device, DeviceInfo& info)
{
    const pugi::xml_node conninfo = device.child("conninfo");
    if (!conninfo)
        return;
    int serial = 0;
    if (const pugi::xml_attribute attribute = conninfo.attribute("serial")) {
        if (wholeNumber(attribute.value(), serial))
            info.Serial = serial;
        else
            SV_LOG(base::LogNote, "Sonvard3::ParseXML0: unreadable serial number '", attribute.value(), "'");
    }
    if (const pugi::xml_attribute attribute = conninfo.attribute("connection")) {
        if (!ConnectionFromText(attribute.value(), info.Con))
            SV_LOG(base::LogNote, "Sonvard3::ParseXML0: unreadable connection '", attribute.value(), "'");
    }
}

} // namespace device
