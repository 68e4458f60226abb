/*
 * Fills, copies, prints and decodes the identity record of a device. Copy construction and
 * assignment both run through Copy, so that one method decides what a duplicate holds. The two
 * static decoders turn raw device data into a name with version and into address bytes, and hand
 * the results back through their reference parameters without touching a record.
 */
#include "device/DeviceInfo.h"

#include "device/NewBar_Group.h"
#include "model/StringHelpers.h"

#include <span>

namespace device {

// Takes over only what the request knows; the other fields keep their defaults, such as Serial -1.
DeviceInfo::DeviceInfo(const NewBar_Group& request)
{
    Type = request.Type;
    devid = request.devid;
    UserName = request.UserName;
    DevName = request.DevName;
}

void DeviceInfo::Copy(const DeviceInfo& other)
{
    // A field added to the class must be added here as well, or copies silently keep their old or
    // default value.
    Name = other.Name;
    UserName = other.UserName;
    DevName = other.DevName;
    LibName = other.LibName;
    Version = other.Version;
    SpkLib = other.SpkLib;
    SpkVersion = other.SpkVersion;
    Kennung = other.Kennung;
    Serial = other.Serial;
    Date = other.Date;
    HwVersion = other.HwVersion;
    SwVersion = other.SwVersion;
    Ident6 = other.Ident6;
    Con.Copy(other.Con);
    Type = other.Type;
    devid = other.devid;
    Spare1 = other.Spare1;
    Spare2 = other.Spare2;
    Errors = other.Errors;
    LinkPosition = other.LinkPosition;
    LinkCount = other.LinkCount;
    Ident23 = other.Ident23;
    Ident24 = other.Ident24;
}

std::string DeviceInfo::ToString() const
{
    std::string text;
    text += "Name: " + Name + "\n";
    text += "UserName: " + UserName + "\n";
    text += "DevName: " + DevName + "\n";
    text += "LibName: " + LibName + " Version=" + std::to_string(Version) + "\n";
    text += "Kennung: " + std::to_string(Kennung) + "\n";
    text += "Serial: " + std::to_string(Serial) + "\n";
    text += "Date: " + std::to_string(Date) + "\n";
    text += "HwVersion: " + std::to_string(HwVersion) + "\n";
    text += "SwVersion: " + std::to_string(SwVersion) + "\n";
    text += "Type: " + std::to_string(Type) + "\n";
    text += "Errors: " + std::to_string(Errors) + "\n";
    text += "Con: " + Con.Text + "\n";
    return text;
}

void DeviceInfo::SplitLibraryName(const std::vector<char>& text, std::string& name, int32_t& version)
{
    // The helper writes through an int reference, so the result goes through a local before it
    // reaches the int32_t version.
    int number = 0;
    name = model::SplitTrailingNumber(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()), number);
    version = number;
}

bool DeviceInfo::MacFromWords(const std::vector<int32_t>& words, std::vector<uint8_t>& mac)
{
    if (words.size() != 2)
        return false;
    const uint32_t x = uint32_t(words[0]);
    const uint32_t y = uint32_t(words[1]);
    // High byte first; the low 16 bits of the second word are dropped. Words 0x00112233 and
    // 0x44550000 give 00 11 22 33 44 55.
    mac = {uint8_t(x >> 24), uint8_t(x >> 16), uint8_t(x >> 8), uint8_t(x),
           uint8_t(y >> 24),  uint8_t(y >> 16)};
    return true;
}

} // namespace device
