#pragma once

// The library dialog without its window: the device types each page offers (filled once at
// start-up from the product table and the user's rights), the template values of a type, and the
// two pages. The window shows the pages and asks the user for files; everything a file does to a
// page happens here. GUI thread, except SelectLibraryDeviceTypes (pure, any thread).

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryMessages.h"
#include "libraries/LibraryPage.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace libraries {

// The device types whose libraries hold speakers.
bool IsSpeakerLibraryType(int32_t type);

struct LibraryRights {
    bool manufacturerMode = false;
    bool userCanEditPresetLibrary = false;
    bool userCanEditSpeakerLibrary = false;
    std::function<bool(const std::string& typeName)> isSuperUserType;
};

struct LibraryDeviceTypes {
    std::vector<ProductEntry> presetTypes;
    std::vector<ProductEntry> speakerTypes;
};

// The products of the types 100 to 126 the user may edit, in table order: every one in
// Manufacturer mode, else those the options or super-user rights allow.
LibraryDeviceTypes SelectLibraryDeviceTypes(const std::vector<ProductEntry>& products, const LibraryRights& rights);

class LibraryDialogModel {
public:
    // form: the file key and the user mode of the moment, asked for at every read and store.
    LibraryDialogModel(LibraryMessages& messages, std::function<FileForm()> form, std::string programFolder);

    // Takes the catalog, fills both device lists and selects their first rows.
    void InitLibrary(std::unique_ptr<LibraryCatalog> catalog, const LibraryDeviceTypes& types);

    // The number of values copied; -2 while the preset device list is empty; -1 when the type has
    // no description or the object is missing, no int object or empty.
    int GetObjectTemplateValue(int32_t type, uint16_t id, uint16_t sid, std::vector<int>& out) const;

    LibraryPage& Presets() { return presets_; }
    LibraryPage& Speakers() { return speakers_; }
    const LibraryPage& Presets() const { return presets_; }
    const LibraryPage& Speakers() const { return speakers_; }
    LibraryPage& Page(LibraryPageKind kind) { return kind == LibraryPageKind::Preset ? presets_ : speakers_; }

    LibraryMessages& Messages() { return messages_; }
    FileForm Form() const { return form_(); }
    const LibraryCatalog* Catalog() const { return catalog_.get(); }
    const std::string& ProgramFolder() const { return programFolder_; }
    // The default library of the page's selected type; empty when there is none.
    std::string DefaultLibraryPath(LibraryPageKind kind) const;

private:
    LibraryMessages& messages_;
    std::function<FileForm()> form_;
    std::string programFolder_;
    std::unique_ptr<LibraryCatalog> catalog_;
    LibraryPage presets_{LibraryPageKind::Preset, *this};
    LibraryPage speakers_{LibraryPageKind::Speaker, *this};
};

} // namespace libraries
