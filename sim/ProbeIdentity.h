#pragma once

// The identity objects a device answers when the program's scan probes it: serial number,
// manufacturer id, versions, hardware address, names, libraries and daisy-chain position, and
// the two control objects the probe writes around its requests.

#include "sim/ObjectStore.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

struct ProbeIdentity {
    std::int32_t serial = 1;
    std::int32_t manufacturerId = 1;
    std::int32_t ident6 = 0;
    std::uint16_t hardwareVersion = 1;
    std::uint16_t softwareVersion = 100;
    std::int32_t ident23 = 0;
    std::int32_t ident24 = 0;
    std::array<std::uint8_t, 6> mac{0x02, 0, 127, 0, 0, 1};
    std::string makerName = "Sonvard"; // (9, 2): the name the device goes by, also its firmware's
    std::string typeName = "SIM-110";
    std::string userName = "SIM";
    std::string presetLibrary = "PRESETS01";
    std::string speakerLibrary = "SPEAKERS01"; // empty: the device has no speaker library
    std::int32_t linkPosition = 1;
    std::int32_t linkCount = 1;
};

// The firmware a device runs: the name of its type's description and the software revision it
// was made for ("2.0.0": 2.0).
struct DescribedFirmware {
    std::string name;
    std::string revision;
};

// A device's identity from its index and address: serial 1000 + index, user name
// "SIM-<index + 1>", the hardware address 02 00 followed by the address bytes. It calls itself by
// its type name (its product's) and runs the firmware its type's description was made for, as a
// device delivered with that description does; products that share a description share its
// firmware.
ProbeIdentity DefaultProbeIdentity(int index, std::uint32_t address, const std::string& typeName,
                                   std::int32_t manufacturerId, const DescribedFirmware& firmware);

// Text as the device holds it: the bytes, zero-terminated and padded, as little-endian words.
std::vector<std::int32_t> TextWords(const std::string& text);

// Puts the identity objects into the store (texts as 32-bit words, little-endian bytes).
void PutProbeIdentity(ObjectStore& store, const ProbeIdentity& identity);

} // namespace sim
