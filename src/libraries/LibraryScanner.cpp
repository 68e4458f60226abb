#include "libraries/LibraryScanner.h"

#include "base/Log.h"
#include "base/XmlReading.h"
#include "firmware/FirmwareConfigDecoder.h"
#include "libraries/FetchDir.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryText.h"
#include "libraries/SlotRecord.h"
#include "model/ObjectListXml.h"


namespace libraries {

namespace {
constexpr const char* kNoVersion = "---";
constexpr const char* kNoFirmware = "--------";
constexpr const char* kNoName = "notset";
} // namespace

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
    FillRows(*index);
    return index;
}

int LibraryScanner::ScanDefaultLibraries(LibraryIndex& index) { return scanLibraries(index, false); }

int LibraryScanner::ScanDefaultSpeakerLibraries(LibraryIndex& index) { return scanLibraries(index, true); }

LibraryScanner::Read LibraryScanner::readLibrary(const ProductEntry& product, bool speakers,
                                                 std::unique_ptr<DefaultLibrary>& out)
{
    const LibraryFileKind kind = speakers ? LibraryFileKind::SpeakerLibrary : LibraryFileKind::PresetLibrary;
    const std::string path = DefaultLibraryPath(context_.programFolder, product.ProductName, kind, context_.debugMode);
    std::string text;
    if (path.empty() || !ReadLibraryText(kind, path, context_.fileKey, text))
        return Read::Missing;
    const model::ObjectList* typeList = catalog_.FindTypeList(product.Type);
    if (!typeList)
        return Read::Missing;
    model::DeviceObjectMap head;
    std::vector<model::listinfo> lists;
    {
        pugi::xml_document document;
        if (!base::LoadXml(document, text) || model::ParseHeadsXML(document, typeList, head, lists) < 0) {
            SV_LOG(base::LogWarning, "ScanDefaultLibraries: Error on reading ", speakers ? "Speaker" : "Preset",
                   " Library: not readable ", path);
            return Read::Unreadable;
        }
    }
    if (head.intern_version.empty()) {
        SV_LOG(base::LogNote, speakers ? "Old Speaker Library, Device: " : "Old Preset Library,Device: ",
               product.ProductName);
        return Read::Old;
    }
    for (model::listinfo& list : lists) {
        if (list.type != product.Type) {
            SV_LOG(base::LogWarning,
                   speakers ? "ScanDefaultLibraries: Error on reading Preset Library: Type "
                            : "ScanDefaultLibraries: Error on reading Preset Library: type not match ",
                   product.ProductName);
            return Read::Mismatch;
        }
        if (list.name != product.ProductName) {
            SV_LOG(base::LogWarning,
                   speakers ? "ScanDefaultLibraries: Error on reading Preset Library: Name "
                            : "ScanDefaultLibraries: Error on reading Preset Library: name not match ",
                   product.ProductName);
            return Read::Mismatch;
        }
        if (list.listname.empty()) {
            const SlotRecord record = ParseSlotRecord(list.comment);
            list.listname = record.parts < 2 ? kNoName : FileTitle(record.path);
        }
    }
    auto readAgain = [kind, path, fileKey = context_.fileKey](std::string& again) {
        return ReadLibraryText(kind, path, fileKey, again);
    };
    out = std::make_unique<DefaultLibrary>(std::move(readAgain), *typeList, head, std::move(lists));
    return Read::Taken;
}

int LibraryScanner::scanLibraries(LibraryIndex& index, bool speakers)
{
    int old = 0;
    int unreadable = 0;
    auto& libraries = speakers ? index.speakers_ : index.presets_;
    for (const ProductEntry& product : catalog_.Products()) {
        if (product.Type == kNoLibraryType || libraries.count(product.ProductName))
            continue;
        std::unique_ptr<DefaultLibrary> library;
        switch (readLibrary(product, speakers, library)) {
        case Read::Taken: libraries.emplace(product.ProductName, std::move(library)); break;
        case Read::Old: ++old; break;
        case Read::Unreadable: ++unreadable; break;
        case Read::Missing:
        case Read::Mismatch: break;
        }
    }
    (speakers ? index.oldSpeakers_ : index.oldPresets_) = old;
    if (old > 0)
        index.messages_.push_back(WithNumber(speakers ? "Please import old Speaker Library for %d Devices, Check Message "
                                                    "Logging for detail!"
                                                  : "Please import old Preset Library for %d Devices, Check Message "
                                                    "Logging for detail!",
                                         old));
    if (unreadable > 0)
        index.messages_.push_back(WithNumber(speakers ? "Could not read the default Speaker Library of %d Devices, Check "
                                                    "Message Logging for detail!"
                                                  : "Could not read the default Preset Library of %d Devices, Check "
                                                    "Message Logging for detail!",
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
    if (files.size() > kMaxFirmwareFiles) {
        SV_LOG(base::LogDebug, "LibraryInfoC::ScanFirmware: ERROR filecount to big. reducing to 200 files");
        files.resize(kMaxFirmwareFiles);
    }
    firmware::FirmwareConfigDecoder decoder(context_.aesKey);
    for (size_t i = 0; i < files.size(); ++i) {
        const std::string path = index.firmwareFolder_ + "/" + files[i].name;
        SV_LOG(base::LogDebug, "LibraryInfoC::ScanFirmware: File[", static_cast<int>(i), "]=", path);
        if (decoder.Load(path) != 0) {
            SV_LOG(base::LogWarning, "LibraryInfoC::ScanFirmware: Error loading file=", path);
            continue;
        }
        FirmwareInfo info{files[i].name, decoder.Filename, decoder.FwVersion, decoder.FwRevision};
        const std::string key = FirmwareKey(info.Filename);
        auto present = std::find_if(index.firmware_.begin(), index.firmware_.end(),
                                    [&](const FirmwareInfo& other) { return FirmwareKey(other.Filename) == key; });
        if (present == index.firmware_.end()) {
            index.firmware_.push_back(std::move(info));
            continue;
        }
        base::WriteLogLine(base::LogText("LibraryInfoC::ScanFirmware: WARN: more than one firmware for a device: ", key));
        if (present->FwVersion == info.FwVersion && present->FwRevision < info.FwRevision) {
            index.firmware_.erase(present);
            index.firmware_.push_back(std::move(info));
        }
    }
    return 0;
}

void LibraryScanner::FillRows(LibraryIndex& index)
{
    int i = 0;
    for (const ProductEntry& product : catalog_.Products()) {
        LibraryOverviewRow row;
        row.index = i++;
        row.productName = product.ProductName;
        row.type = product.Type;
        row.presetVersion = row.speakerVersion = kNoVersion;
        if (const DefaultLibrary* library = index.FindPresetEntry(product.ProductName)) {
            row.presetTitle = library->Title();
            row.presetVersion = library->Version();
        }
        if (const DefaultLibrary* library = index.FindSpeakerEntry(product.ProductName)) {
            row.speakerTitle = library->Title();
            row.speakerVersion = library->Version();
        }
        const std::string name = catalog_.GetNameById(product.Type);
        const FirmwareInfo* firmware = index.FindFirmware(name);
        row.firmware = firmware ? name + " V" + std::to_string(firmware->FwVersion) + "." +
                                      std::to_string(firmware->FwRevision)
                                : kNoFirmware;
        index.rows_.push_back(std::move(row));
    }
}

} // namespace libraries
