#pragma once

// Loading a firmware release: the enciphered configuration file and the binary it names, which
// must lie in the configuration's own folder, fit the device's pages (kMaxImageBytes) and match the
// configuration's checksum.
// Reentrant; the decoder is the caller's.

#include "firmware/FirmwareConfigDecoder.h"
#include "firmware/FirmwareImage.h"

#include <string>

namespace firmware {

enum ReleaseLoad : int {
    ReleaseLoaded = 0,
    ReleaseBadChecksum = -1, // or larger than the device's pages
    ReleaseNoBinary = -2,
    ReleaseNoConfig = -3,
};

// The binary's path for a configuration's "Filename": its last component (after the last "/" or
// "\"), in the configuration file's folder. False for an empty last component, "." or "..".
bool BinaryPathOf(const std::string& configPath, const std::string& filename, std::string& out);

// Loads the release of the configuration file at path into out (name, versions, date, serial -1
// and binary; Kennung stays the caller's). out is left as it was on failure. date: the packed
// date the release carries (TodayUtcDate in the program).
int LoadFirmwareConfig(FirmwareConfigDecoder& decoder, const std::string& path, int32_t date, FirmwareImage& out);

// The text of the message box a load result asks for (a translation key); null for none.
const char* ReleaseLoadMessage(int result);

} // namespace firmware
