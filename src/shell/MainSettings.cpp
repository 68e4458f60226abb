#include "shell/MainSettings.h"

#include "base/BinaryReader.h"
#include "base/BinaryWriter.h"

namespace shell {

namespace {

constexpr std::uint8_t kSelectorStateVersion = 1;
constexpr std::size_t kMaxSlotNames = 1000;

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

bool readFields(base::BinaryReader& reader, MainSettings& s)
{
    if (!readSelectorState(reader, s.systemFileSelector) || !reader.IntValue(s.autoUpdate)
        || !reader.IntValue(s.systemEditable))
        return false;
    std::size_t slots = 0;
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
    mendDefaultDeviceName(s);
    return writer.Take();
}

bool DecodeMainSettings(std::string_view bytes, MainSettings& settings)
{
    base::BinaryReader reader(bytes);
    MainSettings read = settings;
    if (!reader.BeginEnvelope() || !readFields(reader, read) || !reader.EndEnvelope())
        return false;
    read.ThreadedLoad = false;
    mendDefaultDeviceName(read);
    settings = std::move(read);
    return true;
}

} // namespace shell
