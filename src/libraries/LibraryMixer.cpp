/*
 * Holds the state behind the library mixer: a preset tab and a speaker tab, each with a main and
 * an auxiliary library, a type list and a device list. SetCatalog comes first, because the type
 * lists and slot counts are read from the catalog. FillLibMixerTypes and FillLibMixerDevices then
 * offer the choices, and ShowLibMixerLibrary turns a library's entries into rows. Loading and
 * editing are left to MixerLoader and MixerEditor, which work on this object.
 */
#include "libraries/LibraryMixer.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "libraries/MixerEditor.h"
#include "libraries/MixerLoader.h"
#include "libraries/SlotRecord.h"
#include "model/ObjectT.h"

#include <algorithm>
#include <iterator>

namespace libraries {

namespace {
constexpr int32_t kMixerSpeakerTypes[] = {102, 107, 108, 114, 117, 118, 120, 121, 122};
// Products left out of both type lists, whatever the user's rights.
constexpr const char* kHiddenProducts[] = {"Unknown", "TestGUI"};

bool IsMixerSpeakerType(int32_t type)
{
    return std::find(std::begin(kMixerSpeakerTypes), std::end(kMixerSpeakerTypes), type) != std::end(kMixerSpeakerTypes);
}

// The last value of an int object of the type's description: -1 when there is none, 0 when it
// holds no value.
int LastValue(const LibraryCatalog* catalog, int32_t type, uint16_t sid)
{
    const model::ObjectList* list = catalog ? catalog->FindTypeList(type) : nullptr;
    // The cast gives null for an object that does not hold ints, so a wrong kind of object counts
    // as missing.
    const auto* object =
        list ? dynamic_cast<const model::ObjectT<int>*>(list->FindObject(model::Obj(kCountId, sid).Key())) : nullptr;
    if (!object)
        return -1;
    return object->data.empty() ? 0 : object->data.back();
}
} // namespace

bool MixerTab::IsRowEmpty(const MixerLibrary& library, int row) const
{
    // Names and entries are tested apart because the two lists can differ in length:
    // ShowLibMixerLibrary may add rows beyond the entries. A row outside both counts as empty.
    const bool named = row >= 0 && row < int(library.rows.size()) && !library.rows[size_t(row)].name.empty();
    const bool filled = row >= 0 && row < library.entries.GetCount() && !library.entries[row].IsEmpty();
    return !named && !filled;
}

// The helpers get a reference to this object while it is still being built, and the tabs get their
// kinds only in the body.
LibraryMixer::LibraryMixer(Context context)
    : context_(std::move(context))
    , loader_(std::make_unique<MixerLoader>(*this))
    , editor_(std::make_unique<MixerEditor>(*this))
{
    presets_.kind = MixerKind::Preset;
    speakers_.kind = MixerKind::Speaker;
}

// Defined here, where MixerLoader and MixerEditor are complete types, as destroying the unique_ptr
// members requires.
LibraryMixer::~LibraryMixer() = default;

void LibraryMixer::SetCatalog(std::unique_ptr<LibraryCatalog> catalog) { catalog_ = std::move(catalog); }

int LibraryMixer::GetTypePresetCount(int32_t type) const
{
    const int value = LastValue(catalog_.get(), type, kPresetCountSid);
    // The preset object holds the last index, not a count: 49 means 50 presets, and an object
    // without values gives 1. The speaker value is used as it is.
    return value < 0 ? -1 : value + 1;
}

int LibraryMixer::GetTypeSpeakerCount(int32_t type) const { return LastValue(catalog_.get(), type, kSpeakerCountSid); }

int LibraryMixer::SlotCount(MixerKind kind, int32_t type) const
{
    return kind == MixerKind::Preset ? GetTypePresetCount(type) : GetTypeSpeakerCount(type);
}

void LibraryMixer::FillLibMixerTypes(const LibraryRights& rights)
{
    presets_.types.clear();
    speakers_.types.clear();
    if (catalog_)
        for (const ProductEntry& product : catalog_->Products()) {
            if (std::find(std::begin(kHiddenProducts), std::end(kHiddenProducts), product.ProductName) !=
                std::end(kHiddenProducts))
                continue;
            // The super-user right is asked per product and opens both kinds, but the speaker list
            // still takes only the types in kMixerSpeakerTypes.
            const bool superUser = rights.isSuperUserType && rights.isSuperUserType(product.ProductName);
            if (rights.manufacturerMode || rights.userCanEditPresetLibrary || superUser)
                presets_.types.push_back(product);
            if ((rights.manufacturerMode || rights.userCanEditSpeakerLibrary || superUser) &&
                IsMixerSpeakerType(product.Type))
                speakers_.types.push_back(product);
        }
    // The first row is selected, or -1 when there is none to select.
    presets_.selectedType = presets_.types.empty() ? -1 : 0;
    speakers_.selectedType = speakers_.types.empty() ? -1 : 0;
}

void LibraryMixer::FillLibMixerDevices(MixerKind kind, const std::vector<MixerHandlerEntry>& handlers)
{
    MixerTab& tab = Tab(kind);
    tab.devices.clear();
    for (int i = 0; i < int(handlers.size()); ++i) {
        const MixerHandlerEntry& handler = handlers[size_t(i)];
        // The stored index is the position among all handlers, not in this shorter list, so
        // skipped handlers don't shift it.
        if (handler.physical && (kind == MixerKind::Preset || handler.hasSpeakers))
            tab.devices.push_back({i, handler.userName, handler.devid});
    }
    tab.devicePlaceholder.clear();
    // The speaker text appears only when handlers exist but none qualifies; without handlers both
    // tabs show the general one.
    if (tab.devices.empty())
        tab.devicePlaceholder = kind == MixerKind::Speaker && !handlers.empty() ? "No Real Device With Speaker Lib"
                                                                                 : "No Real Device Available";
}

// Rebuilds the rows from the slot comments, since a slot's record, not its place among the
// entries, decides which row gets the name. Main and auxiliary libraries differ only in the info
// filled at the end.
void LibraryMixer::ShowLibMixerLibrary(MixerKind kind, bool main)
{
    MixerTab& tab = Tab(kind);
    MixerLibrary& library = main ? tab.main : tab.aux;
    std::string typeName = kind == MixerKind::Preset ? presets_.mainTypeName : speakers_.mainTypeName;
    int32_t type = kind == MixerKind::Preset ? presets_.mainType : speakers_.mainType;
    // A named first entry tells the library's own type and overrides the type remembered for the
    // tab.
    if (library.entries.GetCount() > 0 && !library.entries[0].name.empty()) {
        typeName = library.entries[0].name;
        type = library.entries[0].GetType();
    }
    const int presets = GetTypePresetCount(type);
    // Speaker slots are numbered on from the presets: with 50 presets, slot number 52 belongs in
    // row 2.
    const int first = kind == MixerKind::Preset ? 0 : presets;
    // The rows a library may name: its slots, or the type's slots when it has more.
    const int bound = std::max(library.entries.GetCount(), SlotCount(kind, type));
    library.rows.assign(size_t(library.entries.GetCount()), MixerRow{});
    int previous = first - 1;
    for (int i = 0; i < library.entries.GetCount(); ++i) {
        const model::ObjectList& slot = library.entries[i];
        const SlotRecord record = ParseSlotRecord(slot.comment);
        // A slot without a record follows the one before it: in a preset library, recorded 0,
        // none, recorded 5, none gives 0, 1, 5, 6. Its name stays empty.
        int number = previous + 1;
        std::string name;
        if (record.parts > 0) {
            number = base::IsNull(record.number) ? 0 : record.number;
            // A name read from a device holds its 16 bytes; the list shows the text before a NUL.
            name = slot.listname.substr(0, slot.listname.find('\0'));
            if (name.empty())
                name = "NoName";
        }
        // Set before the range check, so the count goes on from a number that is then ignored.
        previous = number;
        library.rows[size_t(i)].number = i + first;
        const int row = number - first;
        // The numbers come from library text; the bound keeps a stray one from indexing before the
        // rows or growing them without limit.
        if (row < 0 || row >= bound) {
            SV_LOG(base::LogNote, "Sonvard3::ShowLibMixerLibrary: slot number ", number, " outside the rows ignored");
            continue;
        }
        if (row >= int(library.rows.size()))
            library.rows.resize(size_t(row) + 1);
        // If two slots carry the same number, the later one sets the name, even to empty.
        library.rows[size_t(row)].name = name;
    }
    if (main) {
        tab.main.info = {typeName, library.entries.title, library.entries.version, library.entries.comment};
        // The auxiliary library shows the main library's type, so its own branch leaves libType
        // alone.
        tab.aux.info.libType = typeName;
    } else {
        library.info.name = library.entries.title;
        library.info.version = library.entries.version;
        library.info.comment = library.entries.comment;
    }
}

// Empties both tabs but keeps the catalog, so FillLibMixerTypes can fill the type lists again
// without a new SetCatalog.
void LibraryMixer::ResetLibraryMixer()
{
    for (MixerTab* tab : {&presets_, &speakers_}) {
        tab->mainType = -1;
        for (MixerLibrary* library : {&tab->main, &tab->aux}) {
            library->rows.clear();
            library->info = {};
            library->entries.Clear();
        }
        tab->devicePage = {};
        tab->devices.clear();
        tab->devicePlaceholder.clear();
        tab->types.clear();
        tab->selectedType = -1;
    }
}

} // namespace libraries
