#pragma once

// The identity of one device: names, type, versions, serial number, library names, connection
// and device key (devid). A plain value: every holder keeps its own copy.

#include "device/ConnString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace device {

class NewBar_Group;

class DeviceInfo {
public:
    DeviceInfo() = default;
    DeviceInfo(const DeviceInfo& other) { Copy(other); }
    explicit DeviceInfo(const NewBar_Group& request);
    DeviceInfo& operator=(const DeviceInfo& other)
    {
        Copy(other);
        return *this;
    }
    virtual ~DeviceInfo() = default;

    virtual void Copy(const DeviceInfo& other);

    // One line per field, as the handler's dump prints them.
    std::string ToString() const;

    // Reads a library name text (up to its first zero byte) into name and version: two
    // trailing digits, else one, are the version.
    static void SplitLibraryName(const std::vector<char>& text, std::string& name, int32_t& version);
    // The hardware address from the two words of the address object; false (Mac unchanged)
    // unless there are exactly two.
    static bool MacFromWords(const std::vector<int32_t>& words, std::vector<uint8_t>& mac);

    std::string Name;
    std::string UserName;
    std::string DevName;
    std::string LibName;
    int32_t Version = 0;
    std::string SpkLib;
    int32_t SpkVersion = 0;
    int32_t Kennung = 0;
    int32_t Serial = -1;
    int32_t Date = 0;
    int32_t HwVersion = 0;
    int32_t SwVersion = 0;
    int32_t Ident6 = 0;
    ConnString Con;
    int32_t Type = 0;
    int32_t devid = -1;
    int32_t Spare1 = 0;
    int32_t Spare2 = 0;
    int32_t Errors = 0;
    int32_t LinkPosition = 0;
    int32_t LinkCount = 0;
    int32_t Ident23 = 0;
    int32_t Ident24 = 0;
};

} // namespace device
