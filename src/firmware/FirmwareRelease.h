#pragma once

// Loading a firmware release: the enciphered configuration file and the binary it names, which
// must lie in the configuration's own folder, fit the device's pages (kMaxImageBytes) and match the
// configuration's checksum.
// Reentrant; the decoder is the caller's.

#include "base/UserText.h"
#include "firmware/FirmwareConfigDecoder.h"
#include "firmware/FirmwareImage.h"

#include <string>

namespace firmware {

enum ReleaseLoad : int {
    ReleaseLoaded = 0,
    ReleaseBadChecksum = -1,
    ReleaseNoBinary = -2,
    ReleaseNoConfig = -3,
    ReleaseTooLarge = -4, // a file above its bound: the binary larger than the device's pages
};

// The binary's path for a configuration's "Filename": its last component (after the last "/" or
// "\"), in the configuration file's folder. False for an empty last component, "." or "..".
bool BinaryPathOf(const std::string& configPath, const std::string& filename, std::string& out);

// Loads the release of the configuration file at path into out (name, versions, date, serial -1
// and binary; Kennung stays the caller's). out is left as it was on failure. date: the packed
// date the release carries (TodayUtcDate in the program). message, when given, gets the text of
// the message box a failure asks for: "binary - File not found", "invalid binary", or a file
// refused at its bound named with its size; empty for a configuration that cannot be read.
int LoadFirmwareConfig(FirmwareConfigDecoder& decoder, const std::string& path, int32_t date, FirmwareImage& out,
                       base::UserText* message = nullptr);

} // namespace firmware
