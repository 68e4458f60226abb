#pragma once

// The frame of a system file: the head lines, the "root" element with the devices that stand in
// the rack designer and the groups without member devices, and the designer's "GUI-Objects"
// element. Writing asks each device and group handler for its own element; reading adds every
// stored device as a planned (virtual) device and every stored group, and hands each element to
// its new handler. Damaged files load as far as they can and the report names what was left.
// Device and group elements that could not be added are kept as they were read and written
// again by the next save, so that saving never drops what the program could not load.
// Threading: GUI thread.

#include "sysfile/SystemLoadReport.h"
#include "sysfile/SystemText.h"

#include <string>
#include <string_view>
#include <vector>

namespace pugi {
class xml_node;
}

namespace sysfile {

class SystemDesigner;
class SystemDevices;

// Whether text is a system file at all: its first element is "root", even when the text
// breaks off or is damaged later on (such a file loads as far as it can be read).
bool IsSystemText(std::string_view text);

class SystemFile {
public:
    SystemFile(SystemDevices& devices, SystemDesigner& designer) : devices(devices), designer(designer) {}

    // The whole text of a system file.
    std::string SaveSystemFile(bool withGroups);
    // The "root" element: "devices", a line end, "groups" (empty without groups).
    std::string SystemToXML(bool withGroups);
    // The "device" elements of the devices placed in the rack designer, in device order, then
    // those kept from the last load.
    std::string DevicesToXML();

    // Reads a system file into the current system (which it does not clear first).
    int ParseXML(std::string_view text, SystemLoadReport& report);
    int ParseXML(const SystemText& text, SystemLoadReport& report);

    // Reads text into the system that its caller has just emptied (the kept elements of an
    // earlier load are dropped) and rebuilds the groups from the group tables of the devices it
    // created.
    SystemLoadReport ReadSystem(std::string_view text);
    SystemLoadReport ReadSystem(const SystemText& text);
    // Clears the system, then ReadSystem.
    SystemLoadReport LoadSystem(std::string_view text);
    // Empties the system: every device and group, and the elements kept from the last load.
    void ClearSystem();

    const std::vector<std::string>& KeptDevices() const { return keptDevices; }
    const std::vector<std::string>& KeptGroups() const { return keptGroups; }

private:
    class Reader;

    std::vector<std::string> DeviceElements();
    // The elements of the groups without member devices, then those kept from the last load.
    std::vector<std::string> GroupElements();

    SystemDevices& devices;
    SystemDesigner& designer;
    std::vector<std::string> keptDevices;
    std::vector<std::string> keptGroups;
};

} // namespace sysfile
