#pragma once

// Editing and exporting the library mixer's main library: rows dragged from a list copied into
// slots, single files dropped into slots, one default filling the empty slots, selected slots
// cleared, slots renamed, and the library written as a library file. GUI thread.

#include "libraries/LibraryMixer.h"

#include <string>
#include <vector>

namespace libraries {

// One dragged row as the drop carries it: the slot number and the name its list showed.
struct MixerDroppedRow {
    std::optional<int> number;
    std::string name;
};

class MixerEditor {
public:
    explicit MixerEditor(LibraryMixer& mixer) : mixer_(mixer) {}

    // Rows dropped before row r of the main list; fromMain when they came from it.
    void DropRows(MixerKind kind, const std::vector<MixerDroppedRow>& rows, int r, bool fromMain);
    // Files dropped before row r of the main list.
    void DropFiles(MixerKind kind, const std::vector<std::string>& paths, int r);

    // 0 read (also when the slot lay beyond the slots, and for a device setting whose type did
    // not match), -1 empty or unreadable file, -3 not an object-list document, -4 another type.
    int ReadPresetFileForLib(const std::string& path, int slot);
    int ReadSpeakerFileForLib(const std::string& path, int slot);
    int ReadSettingFileForLib(const std::string& path);
    bool CheckType(MixerKind kind, const std::string& typeName, int32_t type);

    // Fills every empty slot (presets from 1, speakers from 0) with the file's one list.
    void FillDefault(MixerKind kind, const std::string& path);
    // Clears the objects of the selected rows' slots after asking.
    void ClearSelected(MixerKind kind, const std::vector<int>& rows);
    // Whether a row may be renamed; says why not ("Empty Preset").
    bool CanRename(MixerKind kind, int row);
    // A new name of 1 to 16 characters for a row; false otherwise.
    bool Rename(MixerKind kind, int row, const std::string& name);

    // Whether the export may go on (asks when slots are left empty).
    bool CheckExport(MixerKind kind);
    // The folder and file name an export proposes: the program folder and the main type's name,
    // when that is a plain name; else the program folder alone.
    std::string ExportFolder(MixerKind kind) const;
    std::string ExportFileName(MixerKind kind) const;
    // Writes the main library to the chosen file in the mode's form; the written path, or empty
    // (with the reason in error) when it could not be written.
    std::string Export(MixerKind kind, const std::string& chosen, std::string& error);

private:
    int readSingleFile(MixerKind kind, LibraryFileKind fileKind, const std::string& path, int slot, bool setting);
    // The text read into a copy of the main type's description; "Invalid XML" (translated or as
    // it stands) when it is no object-list document.
    bool readList(MixerKind kind, bool translated, const std::string& text, model::ObjectList& list);
    model::DeviceObjectMap exportCopy(MixerKind kind) const;

    LibraryMixer& mixer_;
};

} // namespace libraries
