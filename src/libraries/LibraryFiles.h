#pragma once

// Reading and writing the library files: the text of a file (deciphered when its name ends with
// the kind's enciphered extension), one object list of a single file checked against a device
// type, and the text of a library or speaker file as it is stored (filtered, enciphered unless
// in Debug mode, written atomically). Reentrant: no shared state.

#include "libraries/LibraryFileKind.h"
#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"

#include <functional>
#include <string>

namespace libraries {

// The program's file key and the user mode that decides the stored form.
struct FileForm {
    std::string fileKey;    // never logged
    bool debugMode = false; // plain files
};

// The whole text of a regular file, deciphered when the name asks for it; false for a missing,
// empty or unreadable file, one that is no regular file, or one that cannot be deciphered.
bool ReadLibraryText(LibraryFileKind kind, const std::string& path, const std::string& fileKey, std::string& text);

enum class SlotReadError { None, Empty, InvalidXml, WrongType, WrongDevice };

// The list of a single file read against the device type: a copy of the type's description
// (or an empty list) with every dirty flag cleared, the document read into it with the mask -1
// and missing objects created. out is set only on success.
SlotReadError ReadSlotList(const std::string& text, const model::ObjectList* typeList, int32_t type,
                           const std::string& productName, model::ObjectList& out);

// A copy of a library (head values, keys) holding only the lists with objects, each with the
// objects keep accepts; keep sees each list's position and the list.
model::DeviceObjectMap FilteredLibraryCopy(
    const model::DeviceObjectMap& library,
    const std::function<bool(int position, const model::ObjectList& list, const model::ObjectO& object)>& keep);

// The copy the library dialog stores: the device setting slot (position 0 of a preset library)
// keeps dirty system parameters, preset slots keep dirty objects with the preset flag or mark
// bit 0, speaker slots every dirty object.
model::DeviceObjectMap StoredLibraryCopy(const model::DeviceObjectMap& library, LibraryFileKind kind);

// Writes text to the store path of the kind and mode (StorePathForMode), enciphered unless in
// Debug mode, atomically. Returns the path written, or empty with a reason in error.
std::string WriteLibraryText(LibraryFileKind kind, const std::string& chosen, const std::string& text,
                             const FileForm& form, std::string& error);

} // namespace libraries
