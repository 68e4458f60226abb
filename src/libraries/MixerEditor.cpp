/*
 * Edits the main library of a mixer tab, presets or speakers: slots are filled from dropped rows,
 * from files or with a default, then cleared, renamed and exported. A slot lives in two places
 * that must stay in step by position, its object list in main.entries and its shown name in
 * main.rows. Lists read from files pass readList and CheckType before they are stored. Renaming
 * touches the rows alone; Export carries the names into the lists, filters a copy of the library
 * and writes that.
 */
#include "libraries/MixerEditor.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "libraries/LibraryText.h"
#include "libraries/MixerLoader.h"
#include "libraries/SlotRecord.h"
#include "model/ObjectListXml.h"

namespace libraries {

namespace {
using namespace model::ObjectFlag;

constexpr int kProgressRows = 4;
constexpr int kSpeakerExportMask = 0x400;

bool EndsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Takes the enciphered and the plain extension of the kind; the comparison is case-sensitive.
bool IsKindName(LibraryFileKind kind, const std::string& path)
{
    return EndsWith(path, InfoOf(kind).cipherExtension) || EndsWith(path, InfoOf(kind).plainExtension);
}

// A null number in the slot record counts as 0, so exportCopy treats such a preset slot like the
// device setting.
int SlotNumber(const model::ObjectList& slot)
{
    const SlotRecord record = ParseSlotRecord(slot.comment);
    return base::IsNull(record.number) ? 0 : record.number;
}
} // namespace

// Both the type number and the type name must match. The number is tested first, so a call shows
// at most one dialog.
bool MixerEditor::CheckType(MixerKind kind, const std::string& typeName, int32_t type)
{
    const MixerTab& tab = mixer_.Tab(kind);
    if (type != tab.mainType) {
        mixer_.Dialogs().Exclamation("Device Type does not match", true);
        return false;
    }
    if (typeName != tab.mainTypeName) {
        mixer_.Dialogs().Exclamation("Device TypeName does not match", true);
        return false;
    }
    return true;
}

// Dropped rows ----------------------------------------------------------------------------------

void MixerEditor::DropRows(MixerKind kind, const std::vector<MixerDroppedRow>& rows, int r, bool fromMain)
{
    MixerTab& tab = mixer_.Tab(kind);
    const bool presets = kind == MixerKind::Preset;
    // Slot numbers run on from the presets to the speakers, so a speaker's position in entries is
    // its number less the preset count. With 30 presets, a speaker row numbered 32 is read from
    // source entry 2; dropped as the first row at r = 5, it gets target 35 and position 5.
    const int first = presets ? 0 : mixer_.GetTypePresetCount(tab.mainType);
    const int limit = presets ? mixer_.GetTypePresetCount(tab.mainType)
                              : first + mixer_.GetTypeSpeakerCount(tab.mainType);
    const char* method = presets ? "Sonvard3::WriteDropPresetMixerLeft: " : "Sonvard3::WriteDropSpeakerMixerLeft: ";
    MixerLibrary& source = fromMain ? tab.main : tab.aux;
    // Done before the loop, which checks each position against GetCount and skips those beyond it.
    if (presets && tab.main.entries.IsEmpty())
        tab.main.entries.Add(0, model::ObjectList());
    const int count = int(rows.size());
    const bool progress = count > kProgressRows;
    if (progress)
        mixer_.Dialogs().StartProgress(count, presets ? "Copying Preset to Main Library..."
                                                      : "Copying Speaker to Main Library...");
    for (int k = 0; k < count; ++k) {
        const int o = rows[size_t(k)].number.value_or(-1);
        const std::string& name = rows[size_t(k)].name;
        const int target = r + first + k; // the slot number the row goes to
        const int position = r + k;
        // A speaker row numbered within the preset range ends the whole drop, while the rows
        // rejected below are merely skipped.
        if (!presets && rows[size_t(k)].number && o < first)
            break;
        const int from = o - first;
        // A row without a number became -1 above and is skipped here, as are unnamed rows and
        // numbers past the end of the source.
        if (o < 0 || name.empty() || from >= source.entries.GetCount()) {
            SV_LOG(base::LogNote, method, "Empty Source");
            continue;
        }
        // target is tested against the slots of the device type, position against the entries the
        // library really has; copying rows does not add entries.
        if (target >= limit || position >= tab.main.entries.GetCount()) {
            SV_LOG(base::LogNote, method, presets ? "Max Preset reached" : "Max Speaker reached");
            continue;
        }
        // Slot 0 holds the device setting. Within the main library it can be neither source nor
        // target; from the other library it may go only to slot 0. So 0 to 0 is copied from there,
        // but 0 to 3 and 3 to 0 are refused.
        if (presets && (fromMain ? (o == 0 || target == 0) : ((o == 0) != (target == 0)))) {
            SV_LOG(base::LogNote, "Device Setting(Preset0) can not be copied");
            continue;
        }
        const model::ObjectList& slot = source.entries[from];
        // A mismatch skips this row only, so a drop of several wrong rows shows a dialog for each.
        if (!CheckType(kind, slot.name, slot.GetType()))
            continue;
        if (progress) {
            // WithNumber puts in the source number and the target is appended: 3 and 7 give
            // "Copying Preset  3  To Main Lib Preset 7 ".
            std::string text = presets ? "Copying Preset  %d  To Main Lib Preset " : "Copying Speaker  %d  To Main Lib Speaker ";
            mixer_.Dialogs().SetProgress(k + 1, count, WithNumber(text, o) + std::to_string(target) + " ");
        }
        tab.main.entries[position] = slot;
        // rows can be shorter than entries, so it is extended before it is indexed.
        if (position >= int(tab.main.rows.size()))
            tab.main.rows.resize(size_t(position) + 1);
        tab.main.rows[size_t(position)].name = name;
    }
    if (progress)
        mixer_.Dialogs().EndProgress();
}

// Dropped and chosen files ------------------------------------------------------------------------

void MixerEditor::DropFiles(MixerKind kind, const std::vector<std::string>& paths, int r)
{
    MixerTab& tab = mixer_.Tab(kind);
    if (tab.main.entries.IsEmpty())
        tab.main.entries.Add(0, model::ObjectList());
    // The slot for the next file. It moves on after each slot file whatever the reader returned: a
    // setting and two presets dropped at r = 0 go to slots 0, 1 and 2.
    int t = r;
    for (const std::string& path : paths) {
        if (kind == MixerKind::Speaker) {
            if (IsKindName(LibraryFileKind::Speaker, path)) {
                ReadSpeakerFileForLib(path, t++);
            } else if (IsKindName(LibraryFileKind::SpeakerLibrary, path)) {
                // A library file ends the drop: files after it are not looked at, while slot files
                // before it have already been read.
                mixer_.Loader().LoadLibraryFile(kind, path, true);
                return;
            }
        } else if (t == 0) {
            // Slot 0 takes a setting file only, and t stays 0 until one comes. For preset,
            // setting, preset dropped at r = 0, the first preset is logged and skipped, the
            // setting goes to slot 0 and the last preset to slot 1.
            if (IsKindName(LibraryFileKind::Setting, path)) {
                ReadSettingFileForLib(path);
                t = 1;
            } else {
                SV_LOG(base::LogNote, "Sonvard3::DnDInsertPresetMixerLeft:Wrong File Type: Not Device setting File: ",
                       path);
            }
        } else if (IsKindName(LibraryFileKind::Preset, path)) {
            ReadPresetFileForLib(path, t++);
        } else if (IsKindName(LibraryFileKind::PresetLibrary, path)) {
            mixer_.Loader().LoadLibraryFile(kind, path, true);
            return;
        }
    }
}

bool MixerEditor::readList(MixerKind kind, bool translated, const std::string& text, model::ObjectList& list)
{
    const int32_t type = mixer_.Tab(kind).mainType;
    const model::ObjectList* typeList = mixer_.Catalog() ? mixer_.Catalog()->FindTypeList(type) : nullptr;
    // The text is loaded over a copy of the type's description list, or over an empty list when
    // there is no catalog or no such type. After a failure the callers discard the list.
    list = typeList ? *typeList : model::ObjectList();
    // exportCopy writes only dirty objects, so the marks that came with the description list are
    // reset before the text is loaded.
    list.SetDirty(-1, 0);
    if (model::LoadXML(list, text, -1, true) < 0) {
        mixer_.Dialogs().Exclamation("Invalid XML", translated);
        return false;
    }
    return true;
}

// Returns -1 when the file cannot be read, -3 for invalid XML and -4 for another device type. A
// setting of another type gives 0, and so does a slot out of range, so 0 alone does not tell that
// the slot was filled. The library is not touched until all checks are passed.
int MixerEditor::readSingleFile(MixerKind kind, LibraryFileKind fileKind, const std::string& path, int slot,
                                bool setting)
{
    std::string text;
    if (!ReadLibraryText(fileKind, path, mixer_.Form().fileKey, text))
        return -1;
    model::ObjectList list;
    if (!readList(kind, false, text, list))
        return -3;
    if (!CheckType(kind, list.name, list.GetType()))
        return setting ? 0 : -4;
    MixerTab& tab = mixer_.Tab(kind);
    // Both limits count: with 30 slots for the type but 10 entries in the library, slot 10 is
    // refused, which keeps entries[slot] below in range.
    const int slots = std::min(mixer_.SlotCount(kind, tab.mainType), tab.main.entries.GetCount());
    if (slot >= slots || slot < 0) {
        SV_LOG(base::LogNote, kind == MixerKind::Preset ? "Sonvard3::ReadPresetFileForLib: Max Preset reached"
                                                        : "Sonvard3::ReadSpeakerFileForLib: Max Speaker reached");
        return 0;
    }
    // Must be taken before list is moved into the slot.
    const std::string name = list.listname.empty() ? FileTitle(path) : list.listname;
    tab.main.entries[slot] = std::move(list);
    if (slot >= int(tab.main.rows.size()))
        tab.main.rows.resize(size_t(slot) + 1);
    tab.main.rows[size_t(slot)].name = name;
    return 0;
}

int MixerEditor::ReadPresetFileForLib(const std::string& path, int slot)
{
    return readSingleFile(MixerKind::Preset, LibraryFileKind::Preset, path, slot, false);
}

int MixerEditor::ReadSpeakerFileForLib(const std::string& path, int slot)
{
    return readSingleFile(MixerKind::Speaker, LibraryFileKind::Speaker, path, slot, false);
}

// Always aimed at slot 0; the last argument turns the result for another device type into 0.
int MixerEditor::ReadSettingFileForLib(const std::string& path)
{
    return readSingleFile(MixerKind::Preset, LibraryFileKind::Setting, path, 0, true);
}

// Parses the file once to check it and find its name, then again for each empty slot. Slots that
// are filled stay as they are, and nothing changes when the first pass fails.
void MixerEditor::FillDefault(MixerKind kind, const std::string& path)
{
    const LibraryFileKind fileKind = kind == MixerKind::Preset ? LibraryFileKind::Preset : LibraryFileKind::Speaker;
    std::string text;
    if (!ReadLibraryText(fileKind, path, mixer_.Form().fileKey, text))
        return;
    model::ObjectList list;
    if (!readList(kind, true, text, list) || !CheckType(kind, list.name, list.GetType()))
        return;
    const std::string name = list.listname.empty() ? FileTitle(path) : list.listname;
    MixerTab& tab = mixer_.Tab(kind);
    // Row 0 of the presets is the device setting, which a preset file must not fill.
    for (int row = kind == MixerKind::Preset ? 1 : 0; row < int(tab.main.rows.size()); ++row) {
        if (!tab.IsRowEmpty(tab.main, row) || row >= tab.main.entries.GetCount())
            continue;
        // The list is moved into its slot, so the next empty row needs a newly parsed one.
        model::ObjectList fresh;
        if (!readList(kind, true, text, fresh))
            return;
        tab.main.entries[row] = std::move(fresh);
        tab.main.rows[size_t(row)].name = name;
    }
}

// Clearing and renaming -------------------------------------------------------------------------

void MixerEditor::ClearSelected(MixerKind kind, const std::vector<int>& rows)
{
    MixerTab& tab = mixer_.Tab(kind);
    const bool presets = kind == MixerKind::Preset;
    std::vector<int> filled;
    // Drops rows out of range and empty slots, so the question gives the number of slots really
    // cleared: five selected rows, two of them empty, ask about 3.
    for (int row : rows)
        if (row >= 0 && row < tab.main.entries.GetCount() && !tab.main.entries[row].IsEmpty())
            filled.push_back(row);
    if (filled.empty()) {
        mixer_.Dialogs().Tell("Library Mixer", presets ? "No Preset selected to Clear" : "No Speaker selected to Clear",
                              "OK", true);
        return;
    }
    const std::string question = std::string(presets ? "Are you sure you want to clear Presets from Library? No="
                                                     : "Are you sure you want to clear Speakers from Library? No=") +
                                 std::to_string(filled.size());
    if (!mixer_.Dialogs().Ask("Library Mixer", question, "Continue", "Cancel", false))
        return;
    for (int row : filled) {
        // The entry is emptied but not removed, so the slots after it keep their positions.
        tab.main.entries[row].Clear();
        if (row < int(tab.main.rows.size()))
            tab.main.rows[size_t(row)].name.clear();
    }
}

// Judges the slot by its shown name, not by its entry, and tells the user when there is nothing to
// rename.
bool MixerEditor::CanRename(MixerKind kind, int row)
{
    const MixerTab& tab = mixer_.Tab(kind);
    if (row >= 0 && row < int(tab.main.rows.size()) && !tab.main.rows[size_t(row)].name.empty())
        return true;
    mixer_.Dialogs().Tell("Rename Preset", kind == MixerKind::Preset ? "Empty Preset" : "Empty Speaker", "Ok", true);
    return false;
}

// Refuses without a dialog. An empty name is not allowed because Export passes over unnamed rows;
// the length limit is in bytes.
bool MixerEditor::Rename(MixerKind kind, int row, const std::string& name)
{
    MixerTab& tab = mixer_.Tab(kind);
    if (row < 0 || row >= int(tab.main.rows.size()) || name.empty() || name.size() > kSlotNameLength)
        return false;
    tab.main.rows[size_t(row)].name = name;
    return true;
}

// Export ------------------------------------------------------------------------------------------

bool MixerEditor::CheckExport(MixerKind kind)
{
    const MixerTab& tab = mixer_.Tab(kind);
    const bool presets = kind == MixerKind::Preset;
    const int n = mixer_.SlotCount(kind, tab.mainType);
    int empty = 0;
    for (int row = presets ? 1 : 0; row < int(tab.main.rows.size()); ++row)
        empty += tab.IsRowEmpty(tab.main, row);
    // Row 0 of the presets was not counted, so it is added back here. With 30 preset slots and
    // rows 1 to 29 empty, 29 + 1 equals 30 and there is nothing to export.
    if (n == empty + (presets ? 1 : 0)) {
        mixer_.Dialogs().Exclamation(presets ? "The Preset Library is empty. Nothing to Export!"
                                             : "The Speaker Library is empty. Nothing to Export!",
                                     true);
        return false;
    }
    if (empty == 0)
        return true;
    const std::string text =
        std::to_string(empty) + " " +
        (presets ? "Presets are left empty. It is recommended to fill all empty slots with default Preset. Click "
                   "\"Default Preset\" and select your default Preset!"
                 : "Speakers are left empty. It is recommended to fill all empty slots with default Speaker. Click "
                   "\"Default Speaker\" and select your default Speaker!");
    // Ask returns true for its first button, hence the negation: "OK" stops the export so that the
    // slots can be filled first, "Continue Export" lets it go on.
    return !mixer_.Dialogs().Ask(presets ? "Export Preset Lib" : "Export Speaker Lib", text, "OK", "Continue Export",
                                 true);
}

// The library's type becomes a folder name only when IsPlainName accepts it; otherwise the program
// folder itself is given.
std::string MixerEditor::ExportFolder(MixerKind kind) const
{
    const std::string& type = mixer_.Tab(kind).main.info.libType;
    return IsPlainName(type) ? mixer_.ProgramFolder() + "/" + type : mixer_.ProgramFolder();
}

// Uses the same test as ExportFolder; an empty result means there is no name to propose.
std::string MixerEditor::ExportFileName(MixerKind kind) const
{
    const std::string& type = mixer_.Tab(kind).main.info.libType;
    return IsPlainName(type) ? type : std::string();
}

model::DeviceObjectMap MixerEditor::exportCopy(MixerKind kind) const
{
    // What is kept depends on the slot: SPKLIB objects of channel 0 for speakers, issysparam
    // objects without DSPPROC for preset slot 0, and preset objects for the other slots. Only the
    // copy is cut down; the library being edited keeps all its objects.
    return FilteredLibraryCopy(mixer_.Tab(kind).main.entries,
                               [kind](int, const model::ObjectList& slot, const model::ObjectO& object) {
                                   if (!object.IsDirty())
                                       return false;
                                   if (kind == MixerKind::Speaker)
                                       return object.HasAny(SPKLIB) && object.GetChannel() == 0;
                                   if (SlotNumber(slot) == 0)
                                       return object.HasAny(issysparam) && !object.HasAny(DSPPROC);
                                   return object.HasAny(preset);
                               });
}

std::string MixerEditor::Export(MixerKind kind, const std::string& chosen, std::string& error)
{
    MixerTab& tab = mixer_.Tab(kind);
    const bool presets = kind == MixerKind::Preset;
    model::DeviceObjectMap& library = tab.main.entries;
    // The head fields come from the tab's info and are set before the copy is made, so that the
    // copy is taken from an up-to-date library.
    library.comment = tab.main.info.comment;
    library.intern_version = presets ? kPresetLibraryTag : kSpeakerLibraryTag;
    library.version = tab.main.info.version;
    library.title = tab.main.info.name;
    const int first = presets ? 0 : mixer_.GetTypePresetCount(tab.mainType);
    // Must run before exportCopy, whose filter reads the slot number back from the comment written
    // here. Unnamed rows keep the comment and listname they had.
    for (int row = 0; row < int(tab.main.rows.size()) && row < library.GetCount(); ++row) {
        const MixerRow& shown = tab.main.rows[size_t(row)];
        if (shown.name.empty())
            continue;
        // A row without a number of its own gets its position plus first: with 30 presets, speaker
        // row 2 is recorded as slot 32.
        library[row].comment = DeviceSlotRecord(shown.number.value_or(row + first), mixer_.ProgramFolder(),
                                                tab.main.info.libType, !presets);
        library[row].listname = shown.name;
    }
    const std::string text = model::ToXML(exportCopy(kind), presets ? -1 : kSpeakerExportMask, false);
    const std::string path = WriteLibraryText(presets ? LibraryFileKind::PresetLibrary : LibraryFileKind::SpeakerLibrary,
                                              chosen, text, mixer_.Form(), error);
    // An empty path means that the file was not written; it is returned as it is, with the reason
    // in error.
    if (path.empty())
        SV_LOG(base::LogWarning, "Sonvard3::ExportLibMixerLib: ERROR writing ", chosen, ": ", error);
    return path;
}

} // namespace libraries
