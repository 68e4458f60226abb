/*
 * Holds the state behind the library dialog: a preset page, a speaker page and the catalog both
 * are used with. SelectLibraryDeviceTypes first sorts the products into the two pages by the
 * user's rights, then InitLibrary hands over the catalog and fills the pages, presets before
 * speakers. Until the preset page has device types, template values cannot be asked for.
 */
#include "libraries/LibraryDialogModel.h"

#include "base/Log.h"

#include <algorithm>
#include <iterator>

namespace libraries {

namespace {
constexpr int32_t kSpeakerLibraryTypes[] = {102, 107, 108, 114, 117, 118, 120, 121, 122, 124};
constexpr int32_t kFirstLibraryType = 100;
constexpr int32_t kLastLibraryType = 126;
} // namespace

bool IsSpeakerLibraryType(int32_t type)
{
    return std::find(std::begin(kSpeakerLibraryTypes), std::end(kSpeakerLibraryTypes), type) !=
           std::end(kSpeakerLibraryTypes);
}

// Products outside types 100 to 126 are left out whatever the rights. The rest keep the order of
// the product table, and one product can go into both lists.
LibraryDeviceTypes SelectLibraryDeviceTypes(const std::vector<ProductEntry>& products, const LibraryRights& rights)
{
    LibraryDeviceTypes types;
    for (const ProductEntry& product : products) {
        SV_LOG(base::LogDebug, "LibraryDialogC::InitLibrary: Found type=", product.Type, " Name=", product.ProductName);
        if (product.Type < kFirstLibraryType || product.Type > kLastLibraryType)
            continue;
        const bool speakers = IsSpeakerLibraryType(product.Type);
        // The callback may be unset; calling an empty one would throw, so an unset callback counts
        // as no super user.
        const bool superUser = rights.isSuperUserType && rights.isSuperUserType(product.ProductName);
        // Manufacturer mode overrides the single rights: every product in the range becomes a
        // preset type, and those with a speaker library a speaker type as well.
        if (rights.manufacturerMode) {
            types.presetTypes.push_back(product);
            if (speakers)
                types.speakerTypes.push_back(product);
            SV_LOG(base::LogDebug,
                   speakers ? "LibraryDialogC::InitLibrary: Add Preset + Speaker: type="
                            : "LibraryDialogC::InitLibrary: Add Preset: type=",
                   product.Type, " Name=", product.ProductName);
            continue;
        }
        // The two rights are tested independently. With only the speaker right, type 107 goes into
        // the speaker list alone and type 105, which has no speaker library, into neither; a super
        // user of both products gets 107 in both lists and 105 as a preset type.
        if (rights.userCanEditPresetLibrary || superUser) {
            types.presetTypes.push_back(product);
            SV_LOG(base::LogDebug, "LibraryDialogC::InitLibrary: Add Preset: type=", product.Type, " Name=",
                   product.ProductName);
        }
        if (speakers && (rights.userCanEditSpeakerLibrary || superUser)) {
            types.speakerTypes.push_back(product);
            SV_LOG(base::LogDebug, "LibraryDialogC::InitLibrary: Add Preset: type=", product.Type, " Name=",
                   product.ProductName);
        }
    }
    return types;
}

LibraryDialogModel::LibraryDialogModel(LibraryMessages& messages, std::function<FileForm()> form,
                                       std::string programFolder)
    : messages_(messages), form_(std::move(form)), programFolder_(std::move(programFolder))
{
    // Both pages start with a new library, before any catalog or device type is known.
    presets_.NewLibrary();
    speakers_.NewLibrary();
}

void LibraryDialogModel::InitLibrary(std::unique_ptr<LibraryCatalog> catalog, const LibraryDeviceTypes& types)
{
    catalog_ = std::move(catalog);
    // The speaker page reads the preset count of its type, which needs the preset list filled.
    presets_.SetDeviceTypes(types.presetTypes);
    speakers_.SetDeviceTypes(types.speakerTypes);
}

// Returns the number of values, -2 while the preset page has no device types, or -1 when the type
// is unknown or its object yields no values. Only the unknown type is logged.
int LibraryDialogModel::GetObjectTemplateValue(int32_t type, uint16_t id, uint16_t sid, std::vector<int>& out) const
{
    if (!presets_.HasDeviceTypes())
        return -2;
    if (!catalog_ || !catalog_->FindTypeList(type)) {
        SV_LOG(base::LogWarning, "LibraryDialogC::GetObjectTemplateValue: ERROR Type not found ", type);
        return -1;
    }
    return catalog_->TemplateValues(type, id, sid, out);
}

// The path follows the page's current selection and the form's debug mode, both looked up on each
// call; without a selected type it is empty, which callers must expect.
std::string LibraryDialogModel::DefaultLibraryPath(LibraryPageKind kind) const
{
    const LibraryPage& page = kind == LibraryPageKind::Preset ? presets_ : speakers_;
    const ProductEntry* type = page.SelectedType();
    return type ? libraries::DefaultLibraryPath(programFolder_, type->ProductName, page.LibraryKind(), Form().debugMode)
                : std::string();
}

} // namespace libraries
