#pragma once

// The library mixer without its window: for presets and for speakers a main library (being
// built for one device type) and an auxiliary library (a source read from a file or a device),
// each with the rows its list shows and its information fields, the device types and devices
// its selectors offer, and the slot counts of a type. Filling the libraries is MixerLoader's,
// editing and export MixerEditor's. GUI thread (one thread at a time).

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryFiles.h"
#include "libraries/LibraryMessages.h"
#include "model/DeviceObjectMap.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace libraries {

enum class MixerKind { Preset = 0, Speaker = 1 };

// The messages, questions and progress of the mixer's window.
class MixerDialogs : public LibraryMessages {
public:
    // A question with a title and two buttons; true for the first, confirming one.
    virtual bool Ask(const std::string& title, const std::string& text, const std::string& confirm,
                     const std::string& cancel, bool exclamation) = 0;
    // A prompt with a title and one button.
    virtual void Tell(const std::string& title, const std::string& text, const std::string& button,
                      bool exclamation) = 0;
    virtual void StartProgress(int total, const std::string& text) = 0;
    virtual void SetProgress(int position, int total, const std::string& text) = 0;
    virtual void EndProgress() = 0;
};

// One row of a mixer list: the slot number (column 0, empty for rows made only to show a name)
// and the slot's name.
struct MixerRow {
    std::optional<int> number;
    std::string name;
};

struct MixerInfo {
    std::string libType;
    std::string name;
    std::string version;
    std::string comment;
};

struct MixerLibrary {
    model::DeviceObjectMap entries;
    std::vector<MixerRow> rows;
    MixerInfo info;
};

// A device the device selector offers, by its position in the main window's handler list.
struct MixerDevice {
    int position = 0;
    std::string userName;
    int devid = 0;
};

struct MixerDevicePage {
    std::string type;
    std::string name;
    std::string ip;
    std::string devid;
};

struct MixerTab {
    MixerKind kind = MixerKind::Preset;
    MixerLibrary main;
    MixerLibrary aux;
    std::string mainTypeName;
    int32_t mainType = -1;
    std::vector<ProductEntry> types; // the type selector, in selector order
    int selectedType = -1;
    std::vector<MixerDevice> devices; // the device selector; a placeholder when empty
    std::string devicePlaceholder;
    MixerDevicePage devicePage;

    // A row is empty when its name is empty and its slot holds no object.
    bool IsRowEmpty(const MixerLibrary& library, int row) const;
};

// The main window's handlers as the device selectors see them.
struct MixerHandlerEntry {
    bool physical = false;
    bool hasSpeakers = false;
    std::string userName;
    int devid = 0;
};

class MixerLoader;
class MixerEditor;

class LibraryMixer {
public:
    struct Context {
        MixerDialogs& dialogs;
        std::function<FileForm()> form;
        std::string programFolder;
    };

    explicit LibraryMixer(Context context);
    ~LibraryMixer();

    // The description lists and products the mixer works with; set before opening.
    void SetCatalog(std::unique_ptr<LibraryCatalog> catalog);
    const LibraryCatalog* Catalog() const { return catalog_.get(); }

    MixerTab& Tab(MixerKind kind) { return kind == MixerKind::Preset ? presets_ : speakers_; }
    const MixerTab& Tab(MixerKind kind) const { return kind == MixerKind::Preset ? presets_ : speakers_; }
    MixerLoader& Loader() { return *loader_; }
    MixerEditor& Editor() { return *editor_; }
    MixerDialogs& Dialogs() { return context_.dialogs; }
    FileForm Form() const { return context_.form(); }
    const std::string& ProgramFolder() const { return context_.programFolder; }

    // The value of the preset count object + 1 (slot 0 and the presets), the last value when it
    // holds several; -1 without description or int object, 0 when it holds no value.
    int GetTypePresetCount(int32_t type) const;
    int GetTypeSpeakerCount(int32_t type) const;
    // The slot count of the kind for a type.
    int SlotCount(MixerKind kind, int32_t type) const;

    void FillLibMixerTypes(const LibraryRights& rights);
    void FillLibMixerDevices(MixerKind kind, const std::vector<MixerHandlerEntry>& handlers);
    // The rows and information fields of a library from its slots.
    void ShowLibMixerLibrary(MixerKind kind, bool main);
    // Back to no types, no rows and no slots; the head values stay.
    void ResetLibraryMixer();

private:
    Context context_;
    std::unique_ptr<LibraryCatalog> catalog_;
    MixerTab presets_;
    MixerTab speakers_;
    std::unique_ptr<MixerLoader> loader_;
    std::unique_ptr<MixerEditor> editor_;
};

} // namespace libraries
