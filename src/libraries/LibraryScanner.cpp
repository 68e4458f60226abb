/*
 * Builds one LibraryIndex from the product catalog and the files under the program folder.
 * ReadLibraries fills it in a fixed order: type names, the preset and speaker libraries through
 * one shared routine, the firmware, and last the overview rows, which look up the firmware found
 * before. A file that is old, unreadable or refused does not stop the scan; it ends up as a count,
 * a log line or a message in the index. ReadLibraries does not look at the scans' return values.
 */
#include "libraries/LibraryScanner.h"

#include "base/Log.h"
#include "firmware/FirmwareConfigDecoder.h"
#include "libraries/FetchDir.h"
#include "libraries/LibraryText.h"


namespace libraries {

namespace {
constexpr const char* kNoVersion = "---";
constexpr const char* kNoFirmware = "--------";
} // namespace

// The catalog is held by reference and must outlive the scanner; the context is the scanner's own.
LibraryScanner::LibraryScanner(const LibraryCatalog& catalog, LibraryScanContext context)
    : catalog_(catalog), context_(std::move(context))
{
}

std::unique_ptr<LibraryIndex> LibraryScanner::ReadLibraries()
{
    auto index = std::make_unique<LibraryIndex>();
    for (const ProductEntry& product : catalog_.Products())
        index->typeNames_.emplace(product.Type, catalog_.GetNameById(product.Type));
    ScanDefaultLibraries(*index);
    ScanDefaultSpeakerLibraries(*index);
    ScanFirmware(*index);
    // Must come after ScanFirmware, since the rows take their firmware text from what that scan
    // stored. When the scan failed, the rows are still made, with the placeholder text.
    FillRows(*index);
    return index;
}

int LibraryScanner::ScanDefaultLibraries(LibraryIndex& index) { return scanLibraries(index, false); }

int LibraryScanner::ScanDefaultSpeakerLibraries(LibraryIndex& index) { return scanLibraries(index, true); }

// Does the work for both kinds: speakers picks the map, the counter and the wording of the
// messages. The result is always 0, so problems show only in the index.
int LibraryScanner::scanLibraries(LibraryIndex& index, bool speakers)
{
    int old = 0;
    int unreadable = 0;
    auto& libraries = speakers ? index.speakers_ : index.presets_;
    for (const ProductEntry& product : catalog_.Products()) {
        // A product name already in the map keeps its first entry, so a name listed twice in the
        // catalog is scanned once.
        if (product.Type == kNoLibraryType || libraries.count(product.ProductName))
            continue;
        const LibraryFileKind kind = speakers ? LibraryFileKind::SpeakerLibrary : LibraryFileKind::PresetLibrary;
        DefaultLibrarySource source{product, kind,
                                    DefaultLibraryPath(context_.programFolder, product.ProductName, kind,
                                                       context_.debugMode),
                                    context_.fileKey, catalog_.FindTypeList(product.Type)};
        if (source.path.empty() || !source.typeList)
            continue;
        // Kept whatever the file holds now: a library stored later is taken when it is used.
        auto library = std::make_unique<DefaultLibrary>(std::move(source));
        // Only these two results are counted for the user; the others pass without a message.
        switch (library->Scan()) {
        case DefaultLibraryRead::Old: ++old; break;
        case DefaultLibraryRead::Unreadable: ++unreadable; break;
        default: break;
        }
        libraries.emplace(product.ProductName, std::move(library));
    }
    (speakers ? index.oldSpeakers_ : index.oldPresets_) = old;
    // One message sums up all devices: with old at 3 the preset text begins "Please import old
    // Preset Library for 3 Devices". Nothing is added at 0.
    if (old > 0)
        index.messages_.emplace_back(WithNumber(speakers ? "Please import old Speaker Library for %d Devices, Check "
                                                       "Message Logging for detail!"
                                                     : "Please import old Preset Library for %d Devices, Check "
                                                       "Message Logging for detail!",
                                            old));
    if (unreadable > 0)
        index.messages_.emplace_back(WithNumber(speakers ? "Could not read the default Speaker Library of %d Devices, "
                                                       "Check Message Logging for detail!"
                                                     : "Could not read the default Preset Library of %d Devices, "
                                                       "Check Message Logging for detail!",
                                            unreadable));
    return 0;
}

int LibraryScanner::ScanFirmware(LibraryIndex& index)
{
    index.firmwareFolder_ = context_.programFolder + "/Firmware";
    SV_LOG(base::LogDebug, "LibraryInfoC::ScanFirmware:", index.firmwareFolder_);
    std::vector<DirEntry> files, folders;
    if (!FetchDir("*.cfg", index.firmwareFolder_, files, folders)) {
        SV_LOG(base::LogWarning, "LibraryInfoC::ScanFirmware: ERROR FetchDir");
        return -1;
    }
    SV_LOG(base::LogDebug, "LibraryInfoC::ScanFirmware: files=", static_cast<int>(files.size()));
    // Keeps the front of the list: of 230 files the last 30 in FetchDir's order are not loaded.
    if (files.size() > kMaxFirmwareFiles) {
        SV_LOG(base::LogDebug, "LibraryInfoC::ScanFirmware: ERROR filecount to big. reducing to 200 files");
        files.resize(kMaxFirmwareFiles);
    }
    firmware::FirmwareConfigDecoder decoder(context_.aesKey);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = index.firmwareFolder_ + "/" + files[i].name;
        SV_LOG(base::LogDebug, "LibraryInfoC::ScanFirmware: File[", static_cast<int>(i), "]=", path);
        // A file that fails to load is skipped. The user gets a message only when the decoder
        // reports a refused file; otherwise there is just the log line.
        if (decoder.Load(path) != 0) {
            SV_LOG(base::LogWarning, "LibraryInfoC::ScanFirmware: Error loading file=", path);
            if (const model::RefusedFile* refused = decoder.Refused())
                index.messages_.push_back(refused->Message());
            continue;
        }
        // Copied out at once, because the same decoder object serves the next file too.
        FirmwareInfo info{files[i].name, decoder.Filename, decoder.FwVersion, decoder.FwRevision};
        // Duplicates are found by the decoder's Filename, not by the name the file has in the
        // folder.
        const std::string key = FirmwareKey(info.Filename);
        auto present = std::find_if(index.firmware_.begin(), index.firmware_.end(),
                                    [&](const FirmwareInfo& other) { return FirmwareKey(other.Filename) == key; });
        if (present == index.firmware_.end()) {
            index.firmware_.push_back(std::move(info));
            continue;
        }
        base::WriteLogLine(base::LogText("LibraryInfoC::ScanFirmware: WARN: more than one firmware for a device: ", key));
        // Within one FwVersion the higher FwRevision wins: 2.5 followed by 2.7 leaves 2.7, while
        // 2.7 followed by 2.5 changes nothing. The replacement goes to the end of the list, and
        // present must not be used after the erase.
        if (present->FwVersion == info.FwVersion && present->FwRevision < info.FwRevision) {
            index.firmware_.erase(present);
            index.firmware_.push_back(std::move(info));
        }
    }
    return 0;
}

// Appends one row per catalog product, numbered from 0 in catalog order; a second call on the same
// index would append them again.
void LibraryScanner::FillRows(LibraryIndex& index)
{
    int i = 0;
    for (const ProductEntry& product : catalog_.Products()) {
        LibraryOverviewRow row;
        row.index = i++;
        row.productName = product.ProductName;
        row.type = product.Type;
        row.presetVersion = row.speakerVersion = kNoVersion;
        const std::string name = catalog_.GetNameById(product.Type);
        const FirmwareInfo* firmware = index.FindFirmware(name);
        // FwVersion 2 and FwRevision 7 give the type's name followed by " V2.7".
        row.firmware = firmware ? name + " V" + std::to_string(firmware->FwVersion) + "." +
                                      std::to_string(firmware->FwRevision)
                                : kNoFirmware;
        index.rows_.push_back(std::move(row));
    }
}

} // namespace libraries
