#pragma once

// The PC's IPv4 address table as text lines "index,address,mask,type" for the adapter tables and
// the scan dialogs. The table itself comes through AddressTable, so tests supply their own.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace netscan {

// Type words of an address table row.
enum AddressType : std::uint32_t {
    AddressPrimary = 1,
    AddressDynamic = 4,
    AddressDynamicPrimary = 5,
    AddressDisconnected = 8,
    AddressDeleted = 64,
    AddressTransient = 128,
};

struct AddressTableRow {
    std::int32_t index = 0;
    std::uint32_t address = 0; // host byte order
    std::uint32_t mask = 0;    // host byte order
    std::uint32_t type = AddressPrimary;
};

// The PC's IPv4 address table; none when it cannot be read. Thread-safe.
class AddressTable {
public:
    virtual ~AddressTable() = default;
    virtual std::optional<std::vector<AddressTableRow>> Read() const = 0;
};

// The address table of the calling thread's network namespace, each address typed from the
// system's flags: primary unless it is a further address of a subnet the interface already has,
// dynamic when it was given for a lifetime (DHCP), disconnected when its link has no carrier,
// transient while it is checked or deprecated.
class SystemAddressTable final : public AddressTable {
public:
    std::optional<std::vector<AddressTableRow>> Read() const override;
};

// The lines of the rows that can belong to a connector (not 127.0.0.1, 0.0.0.0 or
// 255.255.255.255), with the flag suffixes of unknown type words.
std::vector<std::string> GetConnectorList(const AddressTable& table);
// The lines of every row, unknown type words without suffixes.
std::vector<std::string> GetAddressList(const AddressTable& table);

// The type text of a type word, with or without the flag suffixes of unknown words.
std::string AddressTypeText(std::uint32_t type, bool withFlags);

} // namespace netscan
