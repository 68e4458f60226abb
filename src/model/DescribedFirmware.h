#pragma once

// The firmware a device description was made for, read from the software revision of its head:
// "2.0.0" is version 2, revision 0 (a third number, the build, is not part of a release's
// numbers). A text without a leading number reads as version 1, a missing revision as 0.
// Reentrant.

#include <string_view>

namespace model {

struct FirmwareNumbers {
    int version = 1;
    int revision = 0;
};

FirmwareNumbers DescribedFirmware(std::string_view softwareRevision);

} // namespace model
