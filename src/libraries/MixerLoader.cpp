/*
 * Replaces the contents of the mixer's main and auxiliary libraries while holding both to one
 * device type. Imports, type changes and device reads first lay down templates with
 * CreateEmptyLibrary, which sizes them by the tab's mainType, so a new type must be stored in the
 * tab before that call. An import parses the text, checks the type found in its first slot,
 * empties the target and moves the slots in by their record numbers. A device read takes two
 * calls: BeginDeviceRead before the transfer and CommitDeviceRead with its result.
 */
#include "libraries/MixerLoader.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "device/ConnString.h"
#include "libraries/SlotRecord.h"
#include "model/ObjectListXml.h"

namespace libraries {

namespace {
LibraryFileKind LibraryKindOf(MixerKind kind)
{
    return kind == MixerKind::Preset ? LibraryFileKind::PresetLibrary : LibraryFileKind::SpeakerLibrary;
}

bool EndsWith(const std::string& text, std::string_view suffix)
{
    // The size test must come first: for a text shorter than the suffix the subtraction would wrap
    // and compare would throw.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::string MismatchText(MixerKind kind)
{
    return kind == MixerKind::Preset
               ? "Preset Library Type does not match Main Lib type. Import or select same type for the Main Library"
               : "Speaker Library Type does not match Main Lib type. Import or select same type for the Main Library";
}

// Empty slots under the keys 0 to n - 1.
void EmptySlots(model::DeviceObjectMap& library, int n)
{
    library.Clear();
    // With n at 0 or below the library ends up cleared and without slots.
    for (int i = 0; i < n; ++i)
        library.Add(uint32_t(i), model::ObjectList());
}
} // namespace

bool IsMixerLibraryName(MixerKind kind, const std::string& path)
{
    const LibraryFileKindInfo& info = InfoOf(LibraryKindOf(kind));
    return EndsWith(path, info.cipherExtension) || EndsWith(path, info.plainExtension);
}

// Marks a library as a template. An import replaces these three fields with the file's once a slot
// is taken; a device read brings its own title and version.
void MixerLoader::setHead(MixerKind kind, model::DeviceObjectMap& library) const
{
    const bool presets = kind == MixerKind::Preset;
    library.title = presets ? "PresetLib" : "SpeakerLib";
    library.comment = presets ? "Library Mixer Preset Lib" : "Library Mixer Speaker Lib";
    library.version = "0";
}

// The auxiliary library is sized by mainType as well, because both libraries share the main
// library's type.
void MixerLoader::CreateEmptyLibrary(MixerKind kind, bool main)
{
    MixerTab& tab = mixer_.Tab(kind);
    MixerLibrary& target = main ? tab.main : tab.aux;
    EmptySlots(target.entries, mixer_.SlotCount(kind, tab.mainType));
    setHead(kind, target.entries);
    mixer_.ShowLibMixerLibrary(kind, main);
}

// Takes the new type from tab.selectedType, which must be set beforehand; mainType still holds the
// old type while the question is decided.
bool MixerLoader::NewLibMixerLibs(MixerKind kind)
{
    MixerTab& tab = mixer_.Tab(kind);
    const int current = mixer_.SlotCount(kind, tab.mainType);
    int mainEmpty = 0, auxEmpty = 0;
    for (int row = 0; row < int(tab.main.rows.size()); ++row)
        mainEmpty += tab.IsRowEmpty(tab.main, row);
    for (int row = 0; row < int(tab.aux.rows.size()); ++row)
        auxEmpty += tab.IsRowEmpty(tab.aux, row);
    // No question is asked when both libraries have as many empty rows as the type has slots, or
    // when the slot count is negative. With 50 slots, 50 empty main rows and 49 empty auxiliary
    // rows it is asked.
    if (current >= 0 && (mainEmpty != current || auxEmpty != current)) {
        const std::string text = kind == MixerKind::Preset
                                     ? "This will clear existing Preset Libraries and create empty library templates!"
                                     : "This will clear both Speaker Libraries and create empty library templates!";
        if (!mixer_.Dialogs().Ask("Library Mixer", text, "Ok", "Cancel", true)) {
            // The old type stays, so the selection returns to the entry with its name; without a
            // match it is left as chosen.
            for (int i = 0; i < int(tab.types.size()); ++i)
                if (!tab.mainTypeName.empty() && tab.types[size_t(i)].ProductName == tab.mainTypeName)
                    tab.selectedType = i;
            return false;
        }
    }
    // Stored before the templates are built, since their number follows mainType. A selection
    // outside the list keeps the type and just empties the libraries.
    if (tab.selectedType >= 0 && tab.selectedType < int(tab.types.size())) {
        tab.mainTypeName = tab.types[size_t(tab.selectedType)].ProductName;
        tab.mainType = tab.types[size_t(tab.selectedType)].Type;
    }
    CreateEmptyLibrary(kind, true);
    CreateEmptyLibrary(kind, false);
    return true;
}

// Logs and shows the reason, then hands the result back so that a caller can report and leave in
// one return statement.
int MixerLoader::fail(int result, const std::string& why)
{
    SV_LOG(base::LogNote, "Sonvard3::ImportPresetLibMixerCB:", why);
    mixer_.Dialogs().Exclamation(why, true);
    return result;
}

int MixerLoader::LoadLibraryFile(MixerKind kind, const std::string& path, bool main)
{
    std::string text;
    if (!ReadLibraryText(LibraryKindOf(kind), path, mixer_.Form().fileKey, text))
        return fail(-1, "The library file could not be read");
    return ImportLibraryText(kind, text, main);
}

void MixerLoader::DropOnAuxiliary(MixerKind kind, const std::vector<std::string>& paths)
{
    // The loop ends at the first match whatever the import returns, so a failed file does not lead
    // to the next one being tried.
    for (const std::string& path : paths)
        if (IsMixerLibraryName(kind, path)) {
            LoadLibraryFile(kind, path, false);
            return;
        }
}

// Parses the text twice: the first pass has no type description and serves to learn the type from
// slot 0, the second reads the slots with that type's description. A failure up to the second
// parse leaves both libraries as they were.
int MixerLoader::ImportLibraryText(MixerKind kind, const std::string& text, bool main)
{
    const LibraryCatalog* catalog = mixer_.Catalog();
    model::DeviceObjectMap probe;
    // The emptiness test has to precede the access to probe[0] below.
    if (!catalog || model::ParseXML(probe, text, -1, nullptr, true) < 0 || probe.IsEmpty())
        return fail(-1, "Error importing Preset Library");
    catalog->TakeStoredTypes(probe);
    const ProductEntry library{probe[0].name, probe[0].GetType()};
    if (!catalog->FindProduct(library.ProductName, library.Type))
        return fail(-2, "Preset Library of unknown device Type");
    const model::ObjectList* typeList = catalog->FindTypeList(library.Type);
    if (!typeList)
        return fail(-3, "The device type of the library has no description");
    model::DeviceObjectMap read;
    if (model::ParseXML(read, text, -1, typeList, true) < 0)
        return fail(-1, "Error importing Preset Library");
    catalog->TakeStoredTypes(read);
    logForeignSlots(read, library);

    // The target is emptied first: what a stopped import moved stays, with the file's head.
    MixerTab& tab = mixer_.Tab(kind);
    if (!main && (library.Type != tab.mainType || library.ProductName != tab.mainTypeName)) {
        CreateEmptyLibrary(kind, false);
        return fail(-2, MismatchText(kind));
    }
    // Runs before the slot count is taken, because it changes mainType; it also empties the
    // auxiliary library.
    if (main && (library.Type != tab.mainType || library.ProductName != tab.mainTypeName))
        setMainType(kind, library);
    CreateEmptyLibrary(kind, main);
    const int slots = mixer_.SlotCount(kind, tab.mainType);
    // Speaker slots are numbered after the presets: for a type with 50 presets, record number 53
    // becomes position 3. Preset numbers are used unchanged.
    const int first = kind == MixerKind::Preset ? 0 : mixer_.GetTypePresetCount(tab.mainType);
    model::DeviceObjectMap& target = (main ? tab.main : tab.aux).entries;
    for (int k = 0; k < read.GetCount(); ++k) {
        const SlotRecord record = ParseSlotRecord(read[k].comment);
        if (record.parts == 0)
            return fail(-2, "A slot of the library has no slot record");
        // A null number counts as 0. That puts a preset at position 0, but with 50 presets ahead
        // it gives a speaker slot position -50 and stops the import.
        const int position = (base::IsNull(record.number) ? 0 : record.number) - first;
        if (position < 0 || position >= slots)
            return fail(-1, "A slot number of the library lies outside the slots of its type");
        // When two records carry the same number, the later one replaces the earlier.
        target[position] = std::move(read[k]);
        target.title = read.title;
        target.comment = read.comment;
        target.version = read.version;
    }
    mixer_.ShowLibMixerLibrary(kind, main);
    return 0;
}

// Slots of another type or device than the library's first are imported all the same.
void MixerLoader::logForeignSlots(const model::DeviceObjectMap& read, const ProductEntry& library) const
{
    for (int k = 0; k < read.GetCount(); ++k) {
        if (read[k].GetType() != library.Type)
            SV_LOG(base::LogNote, "Sonvard3::ImportPresetLibMixerCB:Incompatible Preset type: ", read[k].GetType(),
                   "Preset: ", k);
        if (read[k].name != library.ProductName)
            SV_LOG(base::LogNote, "Sonvard3::ImportPresetLibMixerCB:Incompatible Preset device Name: ", read[k].name,
                   "Preset: ", k);
    }
}

// An import into the main library brings its type; the auxiliary library always has the main
// library's type, so it starts again from that type's templates.
void MixerLoader::setMainType(MixerKind kind, const ProductEntry& type)
{
    MixerTab& tab = mixer_.Tab(kind);
    tab.mainTypeName = type.ProductName;
    tab.mainType = type.Type;
    // Brings the selector in line with the imported type; a name missing from the list leaves the
    // selection alone.
    for (int i = 0; i < int(tab.types.size()); ++i)
        if (tab.types[size_t(i)].ProductName == type.ProductName)
            tab.selectedType = i;
    CreateEmptyLibrary(kind, false);
}

// The templates are laid down before the comparison, so a device of another type also leaves the
// auxiliary library empty.
bool MixerLoader::BeginDeviceRead(MixerKind kind, const device::DeviceInfo& info)
{
    CreateEmptyLibrary(kind, false);
    const MixerTab& tab = mixer_.Tab(kind);
    if (info.Type == tab.mainType && info.DevName == tab.mainTypeName)
        return true;
    mixer_.Dialogs().Exclamation(MismatchText(kind), true);
    return false;
}

// A failed or empty read returns early and leaves the auxiliary library and devicePage as they
// were; otherwise the library is moved into the tab.
void MixerLoader::CommitDeviceRead(MixerKind kind, int result, model::DeviceObjectMap library,
                                   const device::DeviceInfo& info)
{
    if (result != 0 || library.IsEmpty()) {
        SV_LOG(base::LogWarning,
               kind == MixerKind::Preset ? "Sonvard3::LibMixerDeviceDropCB: ERROR reading Preset Lib from Device"
                                         : "Sonvard3::LibMixerDeviceDropCB: ERROR reading Speaker Lib from Device",
               " result=", result);
        return;
    }
    MixerTab& tab = mixer_.Tab(kind);
    library.title = kind == MixerKind::Preset ? info.LibName : info.SpkLib;
    library.version = std::to_string(kind == MixerKind::Preset ? info.Version : info.SpkVersion);
    tab.aux.entries = std::move(library);
    mixer_.ShowLibMixerLibrary(kind, false);
    tab.devicePage = {info.DevName, info.UserName, info.Con.IpToString(), std::to_string(info.devid)};
}

} // namespace libraries
