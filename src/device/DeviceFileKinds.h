#pragma once

// The three slices of a device's parameter mirror that a user can keep in files of their own:
// a preset, the speaker settings of one output channel and the device settings. Each kind has
// a plain and an enciphered form ("c" before the extension). This file holds which objects a
// kind keeps, how its list is written and read, and how a file name decides its form.
// Pure functions; any thread.

#include "model/ObjectList.h"

#include <functional>
#include <string>

namespace device {

// PresetWide: a preset of the devices whose group slots of objects 50..53 begin at sub-id 50.
enum class DeviceFileKind { Preset, Speaker, Setting, PresetWide };

struct DeviceFileKindInfo {
    const char* plainExtension;     // ".prs"
    const char* cipherExtension;    // ".cprs"
    const char* typeName;
    const char* openTitle;
    const char* saveTitle;
    int writeMask;
    bool writeBaseKeys;
    bool setVersion;                // the stored list's version becomes "3"
    int readMask;
    bool readCreate;
};

const DeviceFileKindInfo& InfoOf(DeviceFileKind kind);

inline const std::string kStoredListVersion = "3";

// Preset objects 50..53 from the slot sub-id on belong to the group slots, not a preset.
bool IsPresetObject(const model::ObjectO& object, int slotSid = 30);
bool IsSettingObject(const model::ObjectO& object);
bool IsSpeakerObject(const model::ObjectO& object, int channel);
// Whether a stored copy keeps the object.
bool KeepsForStore(DeviceFileKind kind, const model::ObjectO& object, int channel);
// Whether a read copy keeps the object.
bool KeepsAfterLoad(DeviceFileKind kind, const model::ObjectO& object);

// The number of a library entry: the first comma-separated field of its comment as a decimal
// number; null (base::kIntNull) when it holds none.
int LibraryEntryNumber(const model::ObjectList& entry);

bool EndsWith(const std::string& text, const std::string& suffix);

// The name a store writes to and whether its text is enciphered. The form follows the name, so
// that a stored file loads again: outside debug mode the name always gets the enciphered
// extension (a typed plain one is replaced); in debug mode a typed extension of either form is
// kept and a name without one gets the plain extension.
struct StoreTarget {
    std::string path;
    bool encipher = false;
};
StoreTarget StoreTargetFor(const std::string& chosen, const char* plainExtension, const char* cipherExtension,
                           bool debugMode);

// A copy of list's head and of the objects keep accepts, in list order.
model::ObjectList FilteredCopy(const model::ObjectList& list, const std::function<bool(const model::ObjectO&)>& keep);

// A copy of the device's list holding what a file of the kind stores, named devName.
// check(object, kept) runs for every object the walk looks at, as the kind's debug check.
model::ObjectList MakeStoredCopy(DeviceFileKind kind, const model::ObjectList& deviceList, const std::string& devName,
                                 int channel, const std::function<void(const model::ObjectO&, bool)>& check);

enum class DeviceFileLoad { Loaded, Unreadable, WrongFormat };

// Reads the text of a file of the kind into a copy of the device's list with every dirty bit
// cleared, checks that it belongs to devName and keeps what the kind loads. Unreadable: the
// text is no object-list document (the copy is then unused).
DeviceFileLoad ReadDeviceFile(DeviceFileKind kind, const std::string& text, const model::ObjectList& deviceList,
                              const std::string& devName, model::ObjectList& out);

} // namespace device
