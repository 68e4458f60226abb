/*
 * Finds out which manufacturer the program runs as. LoadSystemFiles reads a key from one file and
 * an enciphered table from another, looks the key up in the table, and lets Select copy the record
 * and derive the file key from its name. The encoders write the layouts that the decoders read, so
 * each pair must change together. The decoders fill local values and hand them over only on
 * success.
 */
#include "shell/ManufacturerIdentity.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "model/BoundedFile.h"
#include "model/CRijndael.h"
#include "model/DescriptionFiles.h"

namespace shell {

namespace {

// Version bytes of the map and of its key index.
constexpr std::uint8_t kMapVersion = 1;
constexpr std::uint8_t kIndexVersion = 2;
// Upper limit for the key count read from a table, so that a damaged count cannot cause a huge
// allocation.
constexpr std::size_t kMaxEntries = 100000;

// The field order must match the one in EncodeManufacturerTable.
bool readRecord(base::BinaryReader& reader, ManufacturerRecord& record)
{
    return reader.Int32(record.Id) && reader.String(record.Name) && reader.String(record.Password);
}

} // namespace

// Returns the first match, or null when there is none. The pointer leads into the table and is
// valid only while the table is neither changed nor destroyed.
const ManufacturerRecord* FindManufacturer(const ManufacturerTable& table, std::string_view key)
{
    for (const auto& entry : table)
        if (entry.key == key)
            return &entry.record;
    return nullptr;
}

// As FindManufacturer, but by number: of several entries with the same Id, the first wins.
const ManufacturerRecord* FindManufacturerById(const ManufacturerTable& table, std::int32_t id)
{
    for (const auto& entry : table)
        if (entry.record.Id == id)
            return &entry.record;
    return nullptr;
}

std::string EncodeIdentFile(std::string_view identKey)
{
    base::BinaryWriter writer;
    writer.BeginEnvelope();
    writer.String(identKey);
    writer.EndEnvelope();
    return writer.Take();
}

// On failure identKey keeps its value.
bool DecodeIdentFile(std::string_view bytes, std::string& identKey)
{
    base::BinaryReader reader(bytes);
    std::string key;
    if (!reader.BeginEnvelope() || !reader.String(key) || !reader.EndEnvelope())
        return false;
    identKey = std::move(key);
    return true;
}

// Writes all keys first and then all records, in the same order. Nothing but the position ties a
// record to its key, so both loops must run over the table alike.
std::string EncodeManufacturerTable(const ManufacturerTable& table)
{
    base::BinaryWriter writer;
    writer.BeginEnvelope();
    writer.Byte(kMapVersion);
    writer.PackedCount(table.size());
    for (const auto& entry : table)
        writer.String(entry.key);
    writer.Byte(kIndexVersion);
    writer.PackedCount(0); // no unlinked keys
    writer.PackedCount(table.size());
    for (const auto& entry : table) {
        writer.Int32(entry.record.Id);
        writer.String(entry.record.Name);
        writer.String(entry.record.Password);
    }
    writer.EndEnvelope();
    return writer.Take();
}

bool DecodeManufacturerTable(std::string_view plain, ManufacturerTable& table)
{
    base::BinaryReader reader(plain);
    std::uint8_t version = 0;
    std::size_t keyCount = 0;
    // The key count is limited by the bytes left as well as by kMaxEntries, because the vector is
    // sized from it before a single key is read.
    if (!reader.BeginEnvelope() || !reader.Byte(version) || version != kMapVersion
        || !reader.PackedCount(keyCount, std::min(kMaxEntries, reader.Remaining())))
        return false;
    ManufacturerTable read(keyCount);
    for (auto& entry : read)
        if (!reader.String(entry.key))
            return false;
    std::uint8_t indexVersion = 0;
    std::size_t unlinkedCount = 0;
    // There cannot be more unlinked positions than keys.
    if (!reader.Byte(indexVersion) || indexVersion != kIndexVersion
        || !reader.PackedCount(unlinkedCount, keyCount))
        return false;
    // Marks the keys to be left out. With three keys and the unlinked position 1, entries 0 and 2
    // remain; position 3 would refuse the table. A position given twice just sets the same mark
    // again.
    std::vector<bool> unlinked(keyCount, false);
    for (std::size_t i = 0; i < unlinkedCount; ++i) {
        std::int32_t position = 0;
        if (!reader.Int32(position) || position < 0 || static_cast<std::size_t>(position) >= keyCount)
            return false;
        unlinked[static_cast<std::size_t>(position)] = true;
    }
    std::size_t valueCount = 0;
    // Unlinked keys have records too, so the counts must be equal for the positions to match.
    if (!reader.PackedCount(valueCount, keyCount) || valueCount != keyCount)
        return false;
    for (auto& entry : read)
        if (!readRecord(reader, entry.record))
            return false;
    if (!reader.EndEnvelope())
        return false;
    // Entries are dropped only now, after every record has been read, because dropping them
    // earlier would shift the pairing of keys and records.
    ManufacturerTable linked;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (!unlinked[i])
            linked.push_back(std::move(read[i]));
    table = std::move(linked);
    return true;
}

// An empty result means that the encryption failed.
std::string EncipherManufacturerTable(const ManufacturerTable& table, const model::CipherKeys& keys)
{
    std::string file;
    if (!model::EncryptAesWithKey(file, EncodeManufacturerTable(table), keys.AesKey()))
        return {};
    return file;
}

// The table is replaced only when both deciphering and decoding succeed.
bool DecipherManufacturerTable(std::string_view file, const model::CipherKeys& keys, ManufacturerTable& table)
{
    std::string plain;
    return model::DecryptAesWithKey(plain, file, keys.AesKey()) && DecodeManufacturerTable(plain, table);
}

void ManufacturerIdentity::Select(const ManufacturerRecord& record)
{
    ManufacturerId = record.Id;
    ManufacturerName = record.Name;
    ManufacturerPassword = record.Password;
    // Derived from the name just set and from keys, so both must be in place first.
    FileKey = keys.GuiFilesKey(ManufacturerName);
}

IdentityLoadResult LoadSystemFiles(const std::string& folder, const model::CipherKeys& keys)
{
    ManufacturerIdentity identity;
    // Needed before Select, which derives FileKey from these keys.
    identity.keys = keys;
    std::string identBytes;
    model::RefusedFile refused;
    const std::string identPath = folder + "/" + std::string(kIdentFile);
    const auto identRead = model::ReadBoundedFile(identPath, kMaxIdentFileBytes, model::FilePlace::Program, identBytes, refused);
    // Only a refused file ends the load here. If the file was not read for another reason,
    // IdentKey stays as constructed and the table lookup decides.
    if (identRead == model::BoundedRead::Refused)
        return {std::nullopt, refused.Message()};
    if (identRead == model::BoundedRead::Read)
        DecodeIdentFile(identBytes, identity.IdentKey);
    std::string tableBytes;
    const std::string tablePath = folder + "/" + std::string(kIdentTableFile);
    const auto tableRead = model::ReadBoundedFile(tablePath, kMaxIdentTableBytes, model::FilePlace::Program, tableBytes, refused);
    if (tableRead == model::BoundedRead::Refused)
        return {std::nullopt, refused.Message()};
    // A table file that could not be read and one with no bytes get the same message.
    if (tableRead != model::BoundedRead::Read || tableBytes.empty())
        return {std::nullopt, base::UserText(std::string(kIdentTableMissingMessage))};
    // When this fails, identity.table stays as constructed, and the lookup below settles the
    // outcome.
    DecipherManufacturerTable(tableBytes, keys, identity.table);
    const ManufacturerRecord* record = FindManufacturer(identity.table, identity.IdentKey);
    if (record == nullptr)
        return {std::nullopt, base::UserText(std::string(kManufacturerUnknownMessage))};
    // record points into identity.table, so its fields are copied before identity is moved into
    // the result.
    identity.Select(*record);
    return {std::move(identity), {}};
}

} // namespace shell
