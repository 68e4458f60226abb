/*
 * Turns the main window's settings into the bytes of their file and back. Encoding writes the
 * fields in one fixed order inside an envelope and then appends the tag and the CRC. Decoding
 * takes that trailer off, compares the CRC, and reads the fields in the same order into a copy
 * that replaces the caller's settings only at the end. The writer calls in EncodeMainSettings and
 * the reads in readFields must therefore change together.
 */
#include "shell/MainSettings.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"
#include "base/Crc32.h"

namespace shell {

namespace {

// Leads the selector block; readSelectorState refuses a block with any other value.
constexpr std::uint8_t kSelectorStateVersion = 1;
constexpr std::size_t kMaxSlotNames = 1000;
// The check value after the envelope: this tag, then the CRC-32 of every byte before the tag,
// little-endian. Files of earlier versions end with the envelope.
constexpr std::string_view kCheckTag{"chk\x01", 4};
// Four tag bytes and four CRC bytes, 8 in all.
constexpr std::size_t kCheckTrailerSize = kCheckTag.size() + 4;

// Needs at least four bytes. Starts at the last, most significant byte: 01 02 00 00 gives 0x0201,
// that is 513.
std::uint32_t ReadLittleEndian32(std::string_view bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    return value;
}

// The inverse of ReadLittleEndian32, lowest byte first: 513 gives 01 02 00 00.
std::string LittleEndian32(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(value & 0xFFu);
        value >>= 8;
    }
    return bytes;
}

// The envelope of a file with a check value that matches, or of a file of the older form
// without one; false for a check value that does not match.
bool CheckedEnvelope(std::string_view bytes, std::string_view& envelope)
{
    envelope = bytes;
    // The size is tested first, because the subtraction would wrap around for a shorter file.
    // Without the tag the whole input counts as the older form, and parsing decides whether it is
    // valid.
    if (bytes.size() < kCheckTrailerSize || bytes.substr(bytes.size() - kCheckTrailerSize, kCheckTag.size()) != kCheckTag)
        return true;
    // In a file of 100 bytes the envelope is the first 92, the tag starts at 92 and the CRC at 96.
    envelope = bytes.substr(0, bytes.size() - kCheckTrailerSize);
    return base::Crc32(envelope) == ReadLittleEndian32(bytes.substr(bytes.size() - 4));
}

void mendDefaultDeviceName(MainSettings& settings)
{
    if (settings.DefaultDeviceName.empty() || settings.DefaultDeviceName.front() == ' ')
        settings.DefaultDeviceName = std::string(kDefaultDeviceName);
}

bool readSelectorState(base::BinaryReader& reader, FileSelectorState& state)
{
    std::uint8_t version = 0;
    return reader.Byte(version) && version == kSelectorStateVersion && reader.String(state.folder);
}

// May leave s half filled when a read fails, so the caller passes a copy.
bool readFields(base::BinaryReader& reader, MainSettings& s)
{
    if (!readSelectorState(reader, s.systemFileSelector) || !reader.IntValue(s.autoUpdate)
        || !reader.IntValue(s.systemEditable))
        return false;
    std::size_t slots = 0;
    // The count may not exceed 1000 or the bytes left: with 40 bytes left, at most 40 slots. A
    // damaged count thus cannot make the assign below allocate a huge list.
    if (!reader.PackedCount(slots, std::min(kMaxSlotNames, reader.Remaining())))
        return false;
    s.SystemSlotNames.assign(slots, {});
    for (auto& name : s.SystemSlotNames)
        if (!reader.String(name))
            return false;
    return reader.String(s.DefaultDeviceName) && reader.IntValue(s.hideToolbar) && reader.String(s.scanFrom)
        && reader.String(s.scanTo) && reader.Bool(s.ThreadedLoad) && reader.String(s.IpChangeAddress)
        && reader.Bool(s.UserCanEditSpeakerLibrary) && reader.Bool(s.UserCanEditPresetLibrary)
        && reader.Bool(s.MergeSpecialParameters) && reader.Bool(s.InformUpdateRequired)
        && reader.Bool(s.InformDevicesSameName) && reader.Int32(s.DebugLevel) && reader.Bool(s.LiteVersion);
}

} // namespace

void FileSelectorState::Remember(std::string chosenFolder)
{
    // A folder of 4095 bytes is taken; one of 4096 leaves the last folder in place.
    if (chosenFolder.size() < kMaxFolderBytes)
        folder = std::move(chosenFolder);
}

std::string EncodeMainSettings(MainSettings& s)
{
    base::BinaryWriter writer;
    writer.BeginEnvelope();
    writer.Byte(kSelectorStateVersion);
    writer.String(s.systemFileSelector.folder);
    writer.IntValue(s.autoUpdate);
    writer.IntValue(s.systemEditable);
    writer.PackedCount(s.SystemSlotNames.size());
    for (const auto& name : s.SystemSlotNames)
        writer.String(name);
    writer.String(s.DefaultDeviceName);
    writer.IntValue(s.hideToolbar);
    writer.String(s.scanFrom);
    writer.String(s.scanTo);
    writer.Bool(s.ThreadedLoad);
    writer.String(s.IpChangeAddress);
    writer.Bool(s.UserCanEditSpeakerLibrary);
    writer.Bool(s.UserCanEditPresetLibrary);
    writer.Bool(s.MergeSpecialParameters);
    writer.Bool(s.InformUpdateRequired);
    writer.Bool(s.InformDevicesSameName);
    writer.Int32(s.DebugLevel);
    writer.Bool(s.LiteVersion);
    writer.EndEnvelope();
    // Runs after the fields are written, so the bytes hold the name as it was; DecodeMainSettings
    // mends it again on reading.
    mendDefaultDeviceName(s);
    std::string bytes = writer.Take();
    // Must be computed before the tag is appended, since it covers the envelope alone.
    const std::uint32_t check = base::Crc32(bytes);
    bytes += kCheckTag;
    bytes += LittleEndian32(check);
    return bytes;
}

bool DecodeMainSettings(std::string_view bytes, MainSettings& settings)
{
    std::string_view envelope;
    if (!CheckedEnvelope(bytes, envelope))
        return false;
    base::BinaryReader reader(envelope);
    MainSettings read = settings;
    // Nothing may follow the envelope: a damaged check tag leaves its trailer behind it.
    if (!reader.BeginEnvelope() || !readFields(reader, read) || !reader.EndEnvelope() || reader.Remaining() != 0)
        return false;
    // The stored value is read to keep the field order but not used: threaded loading is off after
    // every successful load.
    read.ThreadedLoad = false;
    mendDefaultDeviceName(read);
    settings = std::move(read);
    return true;
}

} // namespace shell
