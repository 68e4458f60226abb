#pragma once

// One page of the library dialog: the preset library (the device setting in slot 0, presets 1
// to N) or the speaker library (speakers N + 1 to N + S) of the device type selected in the
// page's device list, with a name, path and comment per slot and the library's head values. It
// reads single files into slots, opens and stores whole libraries and exports one speaker.
// Messages go to the dialog's LibraryMessages. GUI thread (one thread at a time).

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryFileKind.h"
#include "model/ObjectList.h"

#include <string>
#include <vector>

namespace libraries {

class LibraryDialogModel;

enum class LibraryPageKind { Preset, Speaker };

struct LibrarySlot {
    model::ObjectList list;
    std::string name;
    std::string path;
    std::string comment;
};

inline constexpr const char* kEmptySlotName = "empty";
inline constexpr int kSlotNameLength = 16;
inline constexpr int kTitleLength = 14;
inline constexpr int kMaxVersion = 99;
inline constexpr int kOldFirstSpeaker = 25;

class LibraryPage {
public:
    LibraryPage(LibraryPageKind kind, LibraryDialogModel& owner);

    LibraryPageKind Kind() const { return kind_; }
    LibraryFileKind LibraryKind() const;

    // The page's device list; selecting a row creates the empty library of its type.
    void SetDeviceTypes(std::vector<ProductEntry> types);
    const std::vector<ProductEntry>& DeviceTypes() const { return types_; }
    bool HasDeviceTypes() const { return !types_.empty(); }
    void SelectDeviceType(int row);
    int SelectedRow() const { return selected_; }
    const ProductEntry* SelectedType() const;

    // Discards the slots and makes the empty ones of the selected type; head values stay but
    // the comment.
    void NewLibrary();

    int SlotCount() const { return static_cast<int>(slots_.size()); }
    const LibrarySlot& Slot(int row) const { return slots_.at(static_cast<size_t>(row)); }
    // "#" of a row: "STP" for the device setting, the preset or speaker number otherwise.
    std::string SlotNumberText(int row) const;
    int FirstSpeakerNumber() const { return firstSpeaker_; }
    // False when the name is empty or longer than 16 characters.
    bool SetSlotName(int row, const std::string& name);
    void SetSlotComment(int row, const std::string& comment);

    // Single files into a slot. Results as the dialog's operations give them (see the .cpp).
    int ReadPresetFile(const std::string& path, int row);
    int ReadSettingFile(const std::string& path);
    int ReadSpeakerFile(const std::string& path, int row);
    void ClearSlot(int row);
    // Files dropped before row: row 0 of the preset page takes a device setting, the others
    // presets (speakers), one file per row; files beyond the last row are skipped with a log line.
    void DropFiles(int row, const std::vector<std::string>& paths);
    // Reads the chosen file into every empty slot from row 1 (speakers: 0), stopping at the first
    // failure.
    void LoadDefault(const std::string& path);
    // Reads every preset slot that has a path again from that path.
    void RebuildPresets();

    // Opens a library file into the slots it names; false when it could not be read, was no
    // whole library (the lists before the fault and its head are taken) or a list stopped the
    // read (the slots taken before stay).
    bool LoadLibrary(const std::string& path);
    // The same for the plain text of a library document.
    bool LoadLibraryText(const std::string& text);
    // 1 written (the path written in *written), -1 writing failed, 0 no device type listed.
    int SaveLib(const std::string& chosen, std::string* written = nullptr);
    // Writes one speaker slot as a speaker file; false when it was not written.
    bool ExportSpeaker(int row, const std::string& chosen, std::string* written = nullptr);

    std::string title;
    int version = 0;
    std::string comment;
    std::string actversion;

private:
    int readSingleFile(LibraryFileKind kind, const std::string& path, int row);
    void takeSingleFile(int row, model::ObjectList list, const std::string& path);
    bool readLibraryDocument(const std::string& text, const model::ObjectList& typeList,
                             model::DeviceObjectMap& library);
    bool takeLibraryList(model::ObjectList& list, bool oldForm, int firstSpeaker);
    void renumberSpeakers(model::ObjectList& list, int slot, int firstSpeaker) const;
    int templateFirstValue(uint16_t sid, int fallback) const;
    LibrarySlot emptySlot() const;

    LibraryPageKind kind_;
    LibraryDialogModel& owner_;
    std::vector<ProductEntry> types_;
    int selected_ = -1;
    std::vector<LibrarySlot> slots_;
    int firstSpeaker_ = kOldFirstSpeaker;
};

} // namespace libraries
