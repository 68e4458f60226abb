#pragma once

// One device found by discovery.

#include <string>

namespace comm {

enum ModuleRole : int { ModuleSingle = 0, ModuleMaster = 1, ModuleSlave = 2 };

struct PingListEntry {
    int port = 0;       // UDP source port of the reply
    std::string mac;    // 12 hex digits as the device wrote them; the key of the list
    std::string ip;     // sender address, dotted decimal
    std::string name;   // device type name
    int ttl = 0;        // remaining life in milliseconds
    int moduleRole = ModuleSingle;
    int masterNumber = 0;
    int slaveNumber = 0;
    bool isSlave = false;

    bool operator==(const PingListEntry&) const = default;
};

} // namespace comm
