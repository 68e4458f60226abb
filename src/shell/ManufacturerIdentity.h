#pragma once

// The manufacturer identity of an installation: "ident.dat" names the manufacturer by a key
// string, "idents.dat$" holds the AES-enciphered table of all manufacturers. The codecs here
// write and read both files; a file that is truncated, wrongly keyed or otherwise malformed is
// refused and the target is left as it was. Reentrant: no shared state.

#include "base/UserText.h"
#include "model/CipherKeys.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view kIdentFile = "ident.dat";
inline constexpr std::string_view kIdentTableFile = "idents.dat$";
// One key string; a table of manufacturers, each an id, a name and a password.
inline constexpr std::uint64_t kMaxIdentFileBytes = std::uint64_t(64) << 10;
inline constexpr std::uint64_t kMaxIdentTableBytes = std::uint64_t(1) << 20;

struct ManufacturerRecord {
    std::int32_t Id = 0;
    std::string Name;
    std::string Password; // never logged
    bool operator==(const ManufacturerRecord&) const = default;
};

// The table keyed by ident key string, in file order; lookups find the first entry.
struct ManufacturerEntry {
    std::string key;
    ManufacturerRecord record;
    bool operator==(const ManufacturerEntry&) const = default;
};
using ManufacturerTable = std::vector<ManufacturerEntry>;

const ManufacturerRecord* FindManufacturer(const ManufacturerTable& table, std::string_view key);
const ManufacturerRecord* FindManufacturerById(const ManufacturerTable& table, std::int32_t id);

std::string EncodeIdentFile(std::string_view identKey);
bool DecodeIdentFile(std::string_view bytes, std::string& identKey);

// The plain table inside its envelope, and the file as enciphered with the AES key (the first
// 16 characters of the system key).
std::string EncodeManufacturerTable(const ManufacturerTable& table);
bool DecodeManufacturerTable(std::string_view plain, ManufacturerTable& table);
std::string EncipherManufacturerTable(const ManufacturerTable& table, const model::CipherKeys& keys);
bool DecipherManufacturerTable(std::string_view file, const model::CipherKeys& keys, ManufacturerTable& table);

// The identity the program runs with.
struct ManufacturerIdentity {
    model::CipherKeys keys;
    std::string IdentKey;
    ManufacturerTable table;
    std::int32_t ManufacturerId = 0;
    std::string ManufacturerName;
    std::string ManufacturerPassword;
    std::string FileKey; // the GUI-files key; never logged

    // Makes record the current manufacturer and rebuilds the file key from the salt and its name.
    void Select(const ManufacturerRecord& record);
};

// Why loading failed; the message is the user's.
struct IdentityLoadResult {
    std::optional<ManufacturerIdentity> identity;
    base::UserText message;
};

inline constexpr std::string_view kIdentTableMissingMessage = "idents.dat$ not found";
inline constexpr std::string_view kManufacturerUnknownMessage = "Could not identify the manufacturer";

// Reads both files from folder ("/" separated): the identity, or the message to show. A file
// larger than its kind can be is refused by name, whatever the other holds.
IdentityLoadResult LoadSystemFiles(const std::string& folder, const model::CipherKeys& keys);

} // namespace shell
