#pragma once

// The `conninfo` element of a device in a system file: the serial number and the connection a
// device was given (a planned device gets them in its settings), so that a loaded system can
// still be paired with the real devices by serial number or address. Readers that do not know
// it skip it. Pure functions; any thread.

#include "device/DeviceInfo.h"

#include <string>

namespace pugi {
class xml_node;
}

namespace device {

// `<conninfo serial=".." connection=".."/>`; empty when the record holds neither.
std::string ConnInfoXml(const DeviceInfo& info);
// Takes the serial number and connection of the device element's `conninfo` child into info;
// missing or unreadable parts leave their fields as they were (logged).
void ReadConnInfo(const pugi::xml_node& device, DeviceInfo& info);
// A connection from its text ("ETHER:a.b.c.d", "COM:port_address"); false and con unchanged for
// any other text.
bool ConnectionFromText(const std::string& text, ConnString& con);

} // namespace device
