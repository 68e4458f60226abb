/*
 * Makes up the identity of a simulated device and lays it out as objects. DefaultProbeIdentity
 * fills a ProbeIdentity from the device's index, address and description, and PutProbeIdentity
 * stores it under fixed ids; a caller can change fields between the two calls. Texts and the
 * hardware address are packed into 32-bit words in opposite byte orders.
 */
#include "sim/ProbeIdentity.h"

#include "model/DescribedFirmware.h"
#include "sim/SimObject.h"

#include <vector>

namespace sim {

std::vector<std::int32_t> TextWords(const std::string& text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    // The terminator goes in before the padding, so a text of four characters takes two words and
    // an empty one a single zero word. "ABC" becomes 0x00434241.
    bytes.push_back(0);
    while (bytes.size() % 4 != 0)
        bytes.push_back(0);
    std::vector<std::int32_t> words;
    // The fourth byte is widened to unsigned first, because shifting a value of 0x80 or more by 24
    // would run into the sign bit of an int.
    for (std::size_t i = 0; i < bytes.size(); i += 4)
        words.push_back(static_cast<std::int32_t>(bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16
                                                  | static_cast<std::uint32_t>(bytes[i + 3]) << 24));
    return words;
}

namespace {

// Packs four bytes with the first one highest, the reverse of TextWords: 1, 2, 3, 4 give
// 0x01020304.
std::int32_t Word(std::uint8_t a, std::uint8_t b, std::uint8_t c, std::uint8_t d)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << 24 | b << 16 | c << 8 | d);
}

} // namespace

ProbeIdentity DefaultProbeIdentity(int index, std::uint32_t address, const std::string& typeName,
                                   std::int32_t manufacturerId, const DescribedFirmware& described)
{
    ProbeIdentity identity;
    identity.serial = 1000 + index;
    identity.manufacturerId = manufacturerId;
    identity.typeName = typeName;
    identity.makerName = described.name.empty() ? typeName : described.name;
    const model::FirmwareNumbers firmware = model::DescribedFirmware(described.revision);
    identity.hardwareVersion = static_cast<std::uint16_t>(firmware.version);
    identity.softwareVersion = static_cast<std::uint16_t>(firmware.revision);
    identity.userName = "SIM-" + std::to_string(index + 1);
    // The address goes in highest byte first, so devices with different addresses get different
    // hardware addresses.
    identity.mac = {0x02, 0x00, static_cast<std::uint8_t>(address >> 24), static_cast<std::uint8_t>(address >> 16),
                    static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    return identity;
}

void PutProbeIdentity(ObjectStore& store, const ProbeIdentity& identity)
{
    const auto& mac = identity.mac;
    store.Put(SimObject::Ints(1, 3, {identity.serial}));
    store.Put(SimObject::Ints(1, 5, {identity.manufacturerId}));
    store.Put(SimObject::Ints(1, 6, {identity.ident6}));
    // Both versions share one word, hardware in the upper half: hardware 2 and software 100 give
    // 0x00020064.
    store.Put(SimObject::Ints(1, 12, {static_cast<std::int32_t>(
                                         static_cast<std::uint32_t>(identity.hardwareVersion) << 16
                                         | identity.softwareVersion)}));
    store.Put(SimObject::Ints(1, 13, {0}));
    store.Put(SimObject::Ints(1, 23, {identity.ident23}));
    store.Put(SimObject::Ints(1, 24, {identity.ident24}));
    store.Put(SimObject::Ints(6, 6, {Word(mac[0], mac[1], mac[2], mac[3]), Word(mac[4], mac[5], 0, 0)}));
    store.Put(SimObject::Ints(9, 2, TextWords(identity.makerName)));
    // With no speaker library the object is not put at all, rather than put as an empty text.
    if (!identity.speakerLibrary.empty())
        store.Put(SimObject::Ints(9, 6, TextWords(identity.speakerLibrary)));
    store.Put(SimObject::Ints(9, 7, TextWords(identity.typeName)));
    store.Put(SimObject::Ints(9, 8, TextWords(identity.userName)));
    store.Put(SimObject::Ints(9, 9, TextWords(identity.presetLibrary)));
    store.Put(SimObject::Ints(10, 9, {0}));
    store.Put(SimObject::Ints(10, 15, {1}));
    store.Put(SimObject::Ints(15, 1, {identity.linkPosition}));
    store.Put(SimObject::Ints(15, 2, {identity.linkCount}));
}

} // namespace sim
