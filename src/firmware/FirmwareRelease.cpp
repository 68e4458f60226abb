/*
 * Loads a release in steps that each depend on the one before: decode the configuration, derive
 * the binary's path from it, read the binary within its bound, compare the checksum. The first
 * step that fails decides the return code and the message. The caller's image is replaced only
 * after every step has passed.
 */
#include "firmware/FirmwareRelease.h"

#include "base/Log.h"
#include "firmware/FirmwareConstants.h"

#include <filesystem>

namespace firmware {

bool BinaryPathOf(const std::string& configPath, const std::string& filename, std::string& out)
{
    // Folder parts in the name are dropped, whichever slash they use: "cfg/a.cfg" with
    // "..\old\fw.bin" gives "cfg/fw.bin". A configuration path without a folder gives the bare
    // file name.
    const size_t cut = filename.find_last_of("/\\");
    const std::string name = cut == std::string::npos ? filename : filename.substr(cut + 1);
    if (name.empty() || name == "." || name == "..")
        return false;
    const std::string folder = std::filesystem::path(configPath).parent_path().generic_string();
    out = folder.empty() ? name : folder + "/" + name;
    return true;
}

int LoadFirmwareConfig(FirmwareConfigDecoder& decoder, const std::string& path, int32_t date, FirmwareImage& out,
                       base::UserText* message)
{
    // Stands in when the caller wants no message, so that the code below can write to told without
    // checking.
    base::UserText ignored;
    base::UserText& told = message ? *message : ignored;
    told = {};
    if (path.empty() || decoder.Load(path) != 0) {
        SV_LOG(base::LogWarning, "FwUpdateBase::LoadFirmwareConfig: Error on reading config file");
        if (const model::RefusedFile* refused = decoder.Refused()) {
            told = refused->Message();
            return ReleaseTooLarge;
        }
        return ReleaseNoConfig;
    }
    std::string binaryPath;
    std::string binary;
    // Starts as Missing so that a file name BinaryPathOf rejects takes the same way out as a
    // binary that is not there.
    model::BoundedRead read = model::BoundedRead::Missing;
    model::RefusedFile refused;
    // A binary larger than the device's pages would be written over its first pages again: it
    // is refused before it is read.
    if (BinaryPathOf(path, decoder.Filename, binaryPath))
        read = model::ReadBoundedFile(binaryPath, kMaxImageBytes, model::FilePlace::Program, binary, refused);
    if (read == model::BoundedRead::Refused) {
        SV_LOG(base::LogWarning, "FwUpdate::LoadFirmwareConfig: ERROR binary larger than the device's pages: ", binaryPath);
        told = refused.Message();
        return ReleaseTooLarge;
    }
    if (read != model::BoundedRead::Read || binary.empty()) {
        SV_LOG(base::LogWarning, "FwUpdate::LoadFirmwareConfig: ERROR binary - File not found");
        told = base::UserText("binary - File not found");
        return ReleaseNoBinary;
    }
    // Compares the bytes as read, before any padding or bit reversal into words.
    if (BinaryChecksum(binary) != decoder.Checksum) {
        SV_LOG(base::LogWarning, "FwUpdate::LoadFirmwareConfig: ERROR invalid binary");
        told = base::UserText("invalid binary");
        return ReleaseBadChecksum;
    }
    // Built apart and moved into out last, which keeps out untouched on failure. Kennung is copied
    // over first because the move would overwrite it; serial keeps its default of -1.
    FirmwareImage image;
    image.Kennung = out.Kennung;
    // Only the last extension goes: "unit.v2.bin" is named "unit.v2".
    image.name = std::filesystem::path(binaryPath).stem().string();
    image.FwVersion = decoder.FwVersion;
    image.FwRevision = decoder.FwRevision;
    image.date = date;
    image.binary = std::move(binary);
    out = std::move(image);
    return ReleaseLoaded;
}

} // namespace firmware
