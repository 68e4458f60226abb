#pragma once

// The library overview's index as the program holds it: filled once by the start-up scan on the
// loading job's worker, then read by the overview window, the device handlers, the scan check
// and the updater. A configuration found through it stays valid as long as the overview lives,
// since the index is never replaced; a library is the caller's to keep.
// Thread-safe: ReadLibraries runs on one worker; lookups come from any thread and find nothing
// until the scan has finished.

#include "libraries/LibraryIndex.h"
#include "libraries/LibraryScanner.h"

#include <memory>
#include <mutex>

namespace libraries {

class LibraryOverview {
public:
    // Scans on the calling thread and publishes the index; a second call does nothing.
    void ReadLibraries(const LibraryCatalog& catalog, const LibraryScanContext& context);

    // The index; null until the scan has finished.
    std::shared_ptr<const LibraryIndex> Index() const;

    std::shared_ptr<const model::DeviceObjectMap> FindPresetLibrary(const std::string& productName) const;
    std::shared_ptr<const model::DeviceObjectMap> FindSpeakerLibrary(const std::string& productName) const;
    const FirmwareInfo* FindFirmware(std::string_view key) const;
    // All zero until the scan has finished.
    VersionStates CheckVersion(const device::DeviceInfo& info) const;

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const LibraryIndex> index_;
};

} // namespace libraries
