#pragma once

// One device or host as the network view's feeds report it; copied by value between threads.

#include <cstdint>
#include <string>

namespace comm {
struct PingListEntry;
}

namespace netscan {

enum ModuleKind : std::int32_t { ModuleSingle = 0, ModuleMaster = 1, ModuleSlave = 2 };

struct NetDeviceRecord {
    std::string Ip;
    std::string Name;
    std::string Device; // kMakerDevice or kOtherDevice
    std::string Mac;
    std::int32_t Time = 0;
    std::int32_t Port = 0;
    std::int32_t ModuleType = ModuleSingle;
    std::int32_t SlaveValue = 0;
};

// The record of a maker device's discovery reply.
NetDeviceRecord MakerRecord(const comm::PingListEntry& entry);

// "Single", "Master", "Slave", or empty for any other module type.
std::string ModuleTypeText(std::int32_t moduleType);

} // namespace netscan
