/*
 * The scan runs outside the mutex, so lookups from other threads meanwhile return at once with
 * null or zeroed states instead of waiting for it. Each lookup takes its own shared reference
 * through Index() and then searches without holding the lock.
 */
#include "libraries/LibraryOverview.h"

#include "base/Log.h"

namespace libraries {

void LibraryOverview::ReadLibraries(const LibraryCatalog& catalog, const LibraryScanContext& context)
{
    if (Index()) {
        SV_LOG(base::LogWarning, "LibraryInfoC::ReadLibraries: the libraries were read already");
        return;
    }
    std::shared_ptr<const LibraryIndex> index = LibraryScanner(catalog, context).ReadLibraries();
    std::lock_guard lock(mutex_);
    // The first index published stays. FindFirmware returns a plain pointer that outlives its
    // local reference, and such a pointer holds only while this index is kept.
    if (!index_)
        index_ = std::move(index);
}

std::shared_ptr<const LibraryIndex> LibraryOverview::Index() const
{
    std::lock_guard lock(mutex_);
    return index_;
}

std::shared_ptr<const model::DeviceObjectMap> LibraryOverview::FindPresetLibrary(const std::string& productName) const
{
    const auto index = Index();
    return index ? index->FindPresetLibrary(productName) : nullptr;
}

std::shared_ptr<const model::DeviceObjectMap> LibraryOverview::FindSpeakerLibrary(const std::string& productName) const
{
    const auto index = Index();
    return index ? index->FindSpeakerLibrary(productName) : nullptr;
}

const FirmwareInfo* LibraryOverview::FindFirmware(std::string_view key) const
{
    const auto index = Index();
    return index ? index->FindFirmware(key) : nullptr;
}

VersionStates LibraryOverview::CheckVersion(const device::DeviceInfo& info) const
{
    const auto index = Index();
    return index ? index->CheckVersion(info) : VersionStates{};
}

} // namespace libraries
