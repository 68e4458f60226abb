#pragma once

// Filling the library mixer's libraries: the empty slot templates of a type, a change of the
// main type, imports of library files into the main or the auxiliary library, and the library a
// device read. An import that reads as a library of a known type empties its target and takes
// the slots in file order: one whose record has no number or lies outside the slots stops it,
// with the slots taken before staying; a failure says why. GUI thread.

#include "device/DeviceInfo.h"
#include "libraries/LibraryMixer.h"

#include <string>

namespace libraries {

class MixerLoader {
public:
    explicit MixerLoader(LibraryMixer& mixer) : mixer_(mixer) {}

    void CreateEmptyLibrary(MixerKind kind, bool main);
    // The type selector's choice: asks first when a library holds something; false when the user
    // kept the old type.
    bool NewLibMixerLibs(MixerKind kind);

    // Results: 0 imported; -1 no library, or a slot number outside the slots (also an empty or
    // unreadable file); -2 a type that is not in the product table, another type than the main
    // library's (auxiliary: left with empty templates), or a slot without record; -3 no
    // description. Slots of another type or device than the first are logged and taken.
    int LoadLibraryFile(MixerKind kind, const std::string& path, bool main);
    int ImportLibraryText(MixerKind kind, const std::string& text, bool main);
    // The files dropped on the auxiliary list: the first library file of the kind is imported.
    void DropOnAuxiliary(MixerKind kind, const std::vector<std::string>& paths);

    // A device chosen in the device selector: the auxiliary library becomes empty templates;
    // true when the device has the main type, so that its library is to be read.
    bool BeginDeviceRead(MixerKind kind, const device::DeviceInfo& info);
    // What the read gave (result 0 and a library with slots) becomes the auxiliary library.
    void CommitDeviceRead(MixerKind kind, int result, model::DeviceObjectMap library, const device::DeviceInfo& info);

private:
    int fail(int result, const std::string& why);
    void logForeignSlots(const model::DeviceObjectMap& read, const ProductEntry& library) const;
    void setMainType(MixerKind kind, const ProductEntry& type);
    void setHead(MixerKind kind, model::DeviceObjectMap& library) const;

    LibraryMixer& mixer_;
};

// Whether the name ends with one of the kind's library extensions, compared exactly.
bool IsMixerLibraryName(MixerKind kind, const std::string& path);

} // namespace libraries
