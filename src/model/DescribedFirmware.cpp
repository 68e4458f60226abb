/*
 * Reads the leading number and the one after the first dot, keeping the struct's defaults for what
 * is missing: "3.1.7" gives 3 and 1, "3" gives 3 and 0.
 */
#include "model/DescribedFirmware.h"

#include "base/NumberText.h"

namespace model {

FirmwareNumbers DescribedFirmware(std::string_view softwareRevision)
{
    FirmwareNumbers numbers;
    size_t end = 0;
    const int version = base::ScanInt(softwareRevision, &end);
    if (base::IsNull(version))
        return numbers;
    numbers.version = version;
    if (end < softwareRevision.size() && softwareRevision[end] == '.') {
        const int revision = base::ScanInt(softwareRevision.substr(end + 1));
        if (!base::IsNull(revision))
            numbers.revision = revision;
    }
    return numbers;
}

} // namespace model
