/*
 * Holds one device type's library as a row of slots and moves it between memory and files.
 * Selecting a type sizes the slots from that type's template counts, so a type has to be selected
 * before anything is read or saved. Single files pass through one common reader into one slot,
 * while whole libraries are split into lists whose comment carries a record of slot number, path
 * and comment; saving writes that record and loading takes it apart again. A list reaches a slot
 * only after it has passed the type and device checks.
 */
#include "libraries/LibraryPage.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryText.h"
#include "libraries/SlotRecord.h"
#include "model/ObjectListXml.h"
#include "model/ObjectT.h"


namespace libraries {

namespace {
constexpr int kSpeakerWriteMask = 0x120;
constexpr int kSpeakerFileMask = 0x100;
// Speaker numbers follow the presets, so a type whose template gives no preset count starts its
// speakers at 24 + 1 = 25, the same as kOldFirstSpeaker.
constexpr int kDefaultPresetCount = 24;
constexpr uint16_t kSpeakerRefId = 5;
constexpr int kSpeakerRefFirstSid = 14;
constexpr int kOutputChannels = 8;
constexpr const char* kNoComment = "--------";
constexpr const char* kSettingRowText = "STP";
} // namespace

LibraryPage::LibraryPage(LibraryPageKind kind, LibraryDialogModel& owner) : kind_(kind), owner_(owner) {}

LibraryFileKind LibraryPage::LibraryKind() const
{
    return kind_ == LibraryPageKind::Preset ? LibraryFileKind::PresetLibrary : LibraryFileKind::SpeakerLibrary;
}

// Selects the first type at once, which also builds its empty slots. This keeps the rule the
// readers rest on: while types_ is not empty, selected_ is a valid row, so SelectedType() gives no
// null once HasDeviceTypes() has been checked.
void LibraryPage::SetDeviceTypes(std::vector<ProductEntry> types)
{
    types_ = std::move(types);
    selected_ = -1;
    if (!types_.empty())
        SelectDeviceType(0);
}

void LibraryPage::SelectDeviceType(int row)
{
    if (row < 0 || row >= static_cast<int>(types_.size()))
        return;
    selected_ = row;
    NewLibrary();
}

const ProductEntry* LibraryPage::SelectedType() const
{
    return selected_ >= 0 && selected_ < static_cast<int>(types_.size()) ? &types_[static_cast<size_t>(selected_)]
                                                                          : nullptr;
}

int LibraryPage::templateFirstValue(uint16_t sid, int fallback) const
{
    const ProductEntry* type = SelectedType();
    std::vector<int> values;
    if (!type || owner_.GetObjectTemplateValue(type->Type, kCountId, sid, values) <= 0)
        return fallback;
    return values.front();
}

LibrarySlot LibraryPage::emptySlot() const { return LibrarySlot{model::ObjectList(), kEmptySlotName, {}, {}}; }

// The preset page has one slot more than the count, for the device setting in row 0: 24 presets
// make 25 slots, and a missing or negative count still leaves that one. On the speaker page 24
// presets give firstSpeaker_ 25, so row 0 is speaker 25; without a speaker count there are no
// slots.
void LibraryPage::NewLibrary()
{
    slots_.clear();
    comment.clear();
    if (kind_ == LibraryPageKind::Preset) {
        const int presets = std::max(0, templateFirstValue(kPresetCountSid, 0));
        slots_.assign(static_cast<size_t>(presets) + 1, emptySlot());
        return;
    }
    const int speakers = std::max(0, templateFirstValue(kSpeakerCountSid, 0));
    firstSpeaker_ = templateFirstValue(kPresetCountSid, kDefaultPresetCount) + 1;
    slots_.assign(static_cast<size_t>(speakers), emptySlot());
}

std::string LibraryPage::SlotNumberText(int row) const
{
    if (kind_ == LibraryPageKind::Preset)
        return row == 0 ? kSettingRowText : std::to_string(row);
    return std::to_string(firstSpeaker_ + row);
}

bool LibraryPage::SetSlotName(int row, const std::string& name)
{
    if (row < 0 || row >= SlotCount() || name.empty() || name.size() > kSlotNameLength)
        return false;
    slots_[static_cast<size_t>(row)].name = name;
    return true;
}

void LibraryPage::SetSlotComment(int row, const std::string& text)
{
    if (row >= 0 && row < SlotCount())
        slots_[static_cast<size_t>(row)].comment = text;
}

// Single files --------------------------------------------------------------------------------

// Preset and setting files: 0 read, -1 empty file, -2 invalid document, -3 wrong type, -4 wrong
// device, -5 no preset device type listed, -10 no such preset row. Speaker files: 0 read, -1 no
// speaker type listed, empty file or invalid document, -2 wrong type, -3 wrong device, -10 no
// such row.
int LibraryPage::readSingleFile(LibraryFileKind kind, const std::string& path, int row)
{
    const bool speaker = kind == LibraryFileKind::Speaker;
    if (!HasDeviceTypes())
        return speaker ? -1 : -5;
    // Row 0 of the preset page belongs to the device setting, so a preset file needs row 1 or
    // higher, while settings and speakers may use row 0.
    if ((kind == LibraryFileKind::Preset && row < 1) || row < 0 || row >= SlotCount()) {
        SV_LOG(base::LogNote, "LibraryDialogC::ReadFile: no slot ", row, " for ", path);
        return -10;
    }
    std::string text;
    if (!ReadLibraryText(kind, path, owner_.Form().fileKey, text))
        return -1;
    const ProductEntry& type = *SelectedType();
    const model::ObjectList* typeList = owner_.Catalog() ? owner_.Catalog()->FindTypeList(type.Type) : nullptr;
    model::ObjectList list;
    switch (ReadSlotList(text, typeList, type.Type, type.ProductName, list)) {
    case SlotReadError::None:
        takeSingleFile(row, std::move(list), path);
        return 0;
    case SlotReadError::Empty:
        return -1;
    case SlotReadError::InvalidXml:
        if (kind == LibraryFileKind::Preset)
            owner_.Messages().Exclamation("Invalid XML", false);
        else if (kind == LibraryFileKind::Setting)
            owner_.Messages().Exclamation("Invalid XML", true);
        return speaker ? -1 : -2;
    case SlotReadError::WrongType:
        owner_.Messages().Exclamation("Incompatible Library type", true);
        return speaker ? -2 : -3;
    case SlotReadError::WrongDevice:
        owner_.Messages().Exclamation("Incompatible device", true);
        return speaker ? -3 : -4;
    }
    return -1;
}

void LibraryPage::takeSingleFile(int row, model::ObjectList list, const std::string& path)
{
    LibrarySlot& slot = slots_[static_cast<size_t>(row)];
    slot.path = path;
    // The comment is copied before the list is moved away. The name comes from the file's path,
    // not from a name stored in the list.
    slot.comment = list.comment;
    slot.name = FileTitle(path);
    slot.list = std::move(list);
}

int LibraryPage::ReadPresetFile(const std::string& path, int row)
{
    return readSingleFile(LibraryFileKind::Preset, path, row);
}

int LibraryPage::ReadSettingFile(const std::string& path) { return readSingleFile(LibraryFileKind::Setting, path, 0); }

int LibraryPage::ReadSpeakerFile(const std::string& path, int row)
{
    return readSingleFile(LibraryFileKind::Speaker, path, row);
}

// A cleared row also loses its path, so RebuildPresets passes over it. The setting row ends up
// with an empty name in place of "empty".
void LibraryPage::ClearSlot(int row)
{
    if (row < 0 || row >= SlotCount())
        return;
    LibrarySlot& slot = slots_[static_cast<size_t>(row)];
    slot = emptySlot();
    if (kind_ == LibraryPageKind::Preset && row == 0)
        slot.name.clear();
}

// Dropped on row 0 of the preset page, three files become the setting, preset 1 and preset 2. A
// file that fails leaves its row as it was, and the next one still goes to its own row.
void LibraryPage::DropFiles(int row, const std::vector<std::string>& paths)
{
    for (size_t i = 0; i < paths.size(); ++i) {
        const int target = row + static_cast<int>(i);
        if (target >= SlotCount()) {
            SV_LOG(base::LogNote, "LibraryDialogC::DropFilesCB: no slot left for ", paths[i]);
            continue;
        }
        if (kind_ == LibraryPageKind::Speaker)
            ReadSpeakerFile(paths[i], target);
        else if (target == 0)
            ReadSettingFile(paths[i]);
        else
            ReadPresetFile(paths[i], target);
    }
}

void LibraryPage::LoadDefault(const std::string& path)
{
    for (int row = kind_ == LibraryPageKind::Preset ? 1 : 0; row < SlotCount(); ++row) {
        const std::string& name = slots_[static_cast<size_t>(row)].name;
        // A slot counts as free by its name alone: a list stored under the name "empty" is
        // replaced, and a slot with another name is kept even if its list is empty.
        if (!name.empty() && name != kEmptySlotName)
            continue;
        const int result = kind_ == LibraryPageKind::Preset ? ReadPresetFile(path, row) : ReadSpeakerFile(path, row);
        // The same file is read anew for each row; stopping here keeps one bad file from raising
        // its message once per free slot.
        if (result != 0)
            return;
    }
}

// The setting in row 0 is not read again. A successful read has already replaced the slot's
// comment with the file's, so the prefix does not pile up: a file comment "bass" gives
// "rebuildbass" after the first run and after the second. Name and list come from the file too,
// which drops edits made to them in the slot.
void LibraryPage::RebuildPresets()
{
    if (kind_ != LibraryPageKind::Preset)
        return;
    for (int row = 1; row < SlotCount(); ++row) {
        const std::string path = slots_[static_cast<size_t>(row)].path;
        if (path.empty())
            continue;
        // A slot whose file could not be read again keeps its list and comment as they were.
        if (ReadPresetFile(path, row) == 0)
            slots_[static_cast<size_t>(row)].comment = "rebuild" + slots_[static_cast<size_t>(row)].comment;
    }
}

// Whole libraries -------------------------------------------------------------------------------

// False when the text is no whole library; library then holds what was read before the fault.
bool LibraryPage::readLibraryDocument(const std::string& text, const model::ObjectList& typeList,
                                      model::DeviceObjectMap& library)
{
    if (model::ParseXMLUpToFault(library, text, -1, &typeList, true) == 0)
        return true;
    // A damaged file or one under another key: the lists before the fault are taken all the same.
    SV_LOG(base::LogWarning, "LibraryDialogC::LoadLib: ERROR the file is no whole library; lists read: ",
           library.GetCount());
    owner_.Messages().Exclamation("Invalid XML", true);
    return false;
}

bool LibraryPage::LoadLibrary(const std::string& path)
{
    std::string text;
    if (!HasDeviceTypes() || !ReadLibraryText(LibraryKind(), path, owner_.Form().fileKey, text))
        return false;
    return LoadLibraryText(text);
}

// The slots are not emptied first, so those the document does not name keep what they hold. A
// refused list ends the read before the head values are set, while a damaged document still gives
// its head and lists and then returns false.
bool LibraryPage::LoadLibraryText(const std::string& text)
{
    if (!HasDeviceTypes())
        return false;
    const model::ObjectList* typeList = owner_.Catalog() ? owner_.Catalog()->FindTypeList(SelectedType()->Type) : nullptr;
    if (!typeList)
        return false;
    model::DeviceObjectMap library;
    const bool whole = readLibraryDocument(text, *typeList, library);
    const bool oldForm = library.intern_version.empty();
    // For an old preset library this is the new base its speaker references are moved to, for a
    // speaker library the number of row 0. With 32 presets it is 33, and without a count (25 - 1)
    // + 1 = 25. Old speaker libraries count from 25 whatever the type's preset count is, hence the
    // override below.
    int firstSpeaker = templateFirstValue(kPresetCountSid, kOldFirstSpeaker - 1) + 1;
    if (oldForm) {
        if (kind_ == LibraryPageKind::Preset) {
            SV_LOG(base::LogNote, "Importing old preset lib. => Need to update speaker lib");
        } else {
            SV_LOG(base::LogNote, "Import older Library version");
            firstSpeaker = kOldFirstSpeaker;
        }
    }
    while (!library.IsEmpty()) {
        model::ObjectList list = std::move(library[0]);
        library.Remove(0);
        if (!takeLibraryList(list, oldForm, firstSpeaker))
            return false;
    }
    comment = library.comment;
    title = library.title;
    actversion = library.version;
    const int number = base::ScanInt(library.version);
    version = base::IsNull(number) ? 0 : number;
    return whole;
}

// False when the list stops the read; a list that is dropped lets it go on.
bool LibraryPage::takeLibraryList(model::ObjectList& list, bool oldForm, int firstSpeaker)
{
    const ProductEntry& type = *SelectedType();
    const bool speakers = kind_ == LibraryPageKind::Speaker;
    if (owner_.Catalog())
        list.type = owner_.Catalog()->TypeOfStoredList(list.name, list.type);
    if (list.GetType() != type.Type) {
        owner_.Messages().Exclamation(speakers ? "Incompatible Library type" : "Incompatible library type", true);
        return false;
    }
    if (list.name != type.ProductName) {
        owner_.Messages().Exclamation("Incompatible device", true);
        return false;
    }
    const SlotRecord record = ParseSlotRecord(list.comment);
    // A record needs at least a number and a path; without them the list belongs to no row, but
    // the lists after it are still read.
    if (base::IsNull(record.number) || record.parts < 2) {
        SV_LOG(base::LogWarning, "LibraryDialogC::LoadLib: slot record without number or path dropped: ", list.comment);
        return true;
    }
    // Speaker number 30 with a first speaker of 25 goes to row 5; preset numbers are rows already,
    // with 0 for the setting. A number below the first speaker gives a negative row and is dropped
    // further down.
    const int row = speakers ? record.number - firstSpeaker : record.number;
    if (!speakers && row > SlotCount() - 1) {
        owner_.Messages().Information(WithNumber("Preset Number %d is to high for list. Will be removed", record.number),
                                      false);
        return true;
    }
    if (row < 0 || row >= SlotCount()) {
        if (speakers)
            owner_.Messages().Information(WithNumber("Preset Number %d is invalid. Will be removed", record.number), false);
        else
            SV_LOG(base::LogWarning, "LibraryDialogC::LoadPresetLib: negative slot number dropped: ", record.number);
        return true;
    }
    LibrarySlot& slot = slots_[static_cast<size_t>(row)];
    slot.path = record.path;
    if (speakers)
        slot.comment = record.hasComment ? record.comment : kNoComment;
    else if (record.hasComment)
        slot.comment = record.comment;
    // Has to run before the list is moved into the slot. Only old preset libraries need it, as
    // their references count speakers from 25.
    if (oldForm && !speakers)
        renumberSpeakers(list, row, firstSpeaker);
    slot.name = list.listname.empty() ? FileTitle(record.path) : list.listname;
    slot.list = std::move(list);
    return true;
}

// Shifts each channel's speaker reference from the old base 25 to the new one: with a first
// speaker of 33, old 27 becomes 27 - 25 + 33 = 35. Values below 1 become -1 and are not shifted. A
// missing or empty object is left alone, and one with several values is cut down to the first,
// renumbered.
void LibraryPage::renumberSpeakers(model::ObjectList& list, int slot, int firstSpeaker) const
{
    for (int channel = 1; channel <= kOutputChannels; ++channel) {
        const model::Obj key(kSpeakerRefId, static_cast<uint16_t>(kSpeakerRefFirstSid - 1 + channel));
        auto* object = list.FindObjectT<int>(key.Key());
        if (!object || object->data.empty())
            continue;
        const int old = object->data.front();
        const int renumbered = old < 1 ? -1 : old - kOldFirstSpeaker + firstSpeaker;
        base::WriteLogLine(base::LogText("LibraryDialogC::LoadPresetLib: Import Preset=", slot, " [", channel - 1,
                                         "] SpeakerOld=", old, " newval=", renumbered));
        object->data.assign(1, renumbered);
    }
}

int LibraryPage::SaveLib(const std::string& chosen, std::string* written)
{
    if (!HasDeviceTypes())
        return 0;
    const bool speakers = kind_ == LibraryPageKind::Speaker;
    model::DeviceObjectMap library;
    library.title = title;
    library.version = std::to_string(version);
    library.comment = comment;
    library.intern_version = InfoOf(LibraryKind()).typeTag;
    for (int i = 0; i < SlotCount(); ++i) {
        LibrarySlot& slot = slots_[static_cast<size_t>(i)];
        // Writes slot number, path and comment into the slot's own list, where takeLibraryList
        // finds them again: row 5 with firstSpeaker_ 25 is stored as 30 and comes back to row 5.
        slot.list.comment = FormatSlotRecord(speakers ? firstSpeaker_ + i : i, slot.path, slot.comment);
        slot.list.listname = slot.name;
        library.Add(static_cast<uint32_t>(slot.list.GetType()), slot.list);
    }
    const model::DeviceObjectMap stored = StoredLibraryCopy(library, LibraryKind());
    if (!speakers && base::LogEnabled(base::LogDebug))
        for (int i = 0; i < stored.GetCount(); ++i)
            for (const model::ObjectO& object : stored[i])
                SV_LOG(base::LogDebug, "LibraryDialogC::SaveLib: store (", object.id, ",", object.sid, ")");
    const std::string text = model::ToXML(stored, speakers ? kSpeakerWriteMask : -1, false);
    std::string error;
    const std::string path = WriteLibraryText(LibraryKind(), chosen, text, owner_.Form(), error);
    if (path.empty()) {
        SV_LOG(base::LogWarning, "LibraryDialogC::SaveLib: ERROR writing ", chosen, ": ", error);
        return -1;
    }
    if (written)
        *written = path;
    return 1;
}

bool LibraryPage::ExportSpeaker(int row, const std::string& chosen, std::string* written)
{
    if (kind_ != LibraryPageKind::Speaker || row < 0 || row >= SlotCount())
        return false;
    model::ObjectList& list = slots_[static_cast<size_t>(row)].list;
    // Runs from the end so that a removal does not shift the indices still to be visited. Objects
    // that are not dirty are left out of the speaker file.
    for (int i = list.GetCount() - 1; i >= 0; --i)
        if (!list[i].IsDirty())
            list.Remove(i);
    std::string error;
    const std::string path = WriteLibraryText(LibraryFileKind::Speaker, chosen,
                                              model::ToXML(list, kSpeakerFileMask, false, false), owner_.Form(), error);
    if (path.empty()) {
        SV_LOG(base::LogWarning, "LibraryDialogC::ExportSpeakerCB: ERROR writing ", chosen, ": ", error);
        return false;
    }
    if (written)
        *written = path;
    return true;
}

} // namespace libraries
