/*
 * Sorts the objects of a device's parameter list into the slices a user can save, and moves a
 * slice into and out of file form. One table row per kind supplies extensions, titles and XML
 * masks, and the object predicates decide what is kept. Storing filters a copy of the device's
 * list and stamps it with the device name; loading reads the text over such a copy, compares that
 * name and filters again. Nothing here keeps state between calls.
 */
#include "device/DeviceFileKinds.h"

#include "base/NumberText.h"
#include "model/ObjectListXml.h"

namespace device {

using namespace model::ObjectFlag;

namespace {
// Indexed by the enum's value, so the rows must stay in the order Preset, Speaker, Setting,
// PresetWide.
constexpr DeviceFileKindInfo kInfos[] = {
    {".prs", ".cprs", "Preset File", "Open Preset From", "Export Preset as", preset, false, true, preset, true},
    {".spk", ".cspk", "Speaker File", "Open Speaker From", "Export Speaker as", SPKLIB, true, true, SPKLIB, false},
    {".set", ".cset", "Device Setting File", "Open Device Setting from", "Save Device Setting as", issysparam, false,
     false, issysparam, false},
    {".prs", ".cprs", "Preset File", "Open Preset from", "Export Preset as", preset, false, true, preset, true},
};
constexpr int kWideSlotSid = 50;

// Cuts by length without looking at the text, so path must already end in extension; an empty
// extension cuts nothing and only appends.
std::string Replaced(std::string path, std::string_view extension, std::string_view replacement)
{
    path.resize(path.size() - extension.size());
    path.append(replacement);
    return path;
}
} // namespace

const DeviceFileKindInfo& InfoOf(DeviceFileKind kind) { return kInfos[int(kind)]; }

bool IsPresetObject(const model::ObjectO& object, int slotSid)
{
    if (!object.HasAny(preset))
        return false;
    // With the default slot 30, object (51, 40) is a group slot and is left out; with slot 50 it
    // counts as part of the preset.
    return !(object.id >= 50 && object.id <= 53 && object.sid >= slotSid);
}

bool IsSettingObject(const model::ObjectO& object)
{
    // Comparing the masked flags for equality rejects an object that is a system parameter but
    // also carries DSPPROC.
    return (object.flags & (issysparam | DSPPROC)) == issysparam;
}

bool IsSpeakerObject(const model::ObjectO& object, int channel)
{
    return object.HasAny(SPKLIB) && object.GetChannel() == channel;
}

bool KeepsForStore(DeviceFileKind kind, const model::ObjectO& object, int channel)
{
    switch (kind) {
    case DeviceFileKind::Preset: return IsPresetObject(object);
    case DeviceFileKind::PresetWide: return IsPresetObject(object, kWideSlotSid);
    case DeviceFileKind::Speaker: return IsSpeakerObject(object, channel);
    case DeviceFileKind::Setting: return IsSettingObject(object);
    }
    return false;
}

// Unlike the store side, a speaker read ignores the channel, and a setting read keeps every object
// in the list.
bool KeepsAfterLoad(DeviceFileKind kind, const model::ObjectO& object)
{
    switch (kind) {
    case DeviceFileKind::Preset: return IsPresetObject(object);
    case DeviceFileKind::PresetWide: return IsPresetObject(object, kWideSlotSid);
    case DeviceFileKind::Speaker: return object.HasAny(SPKLIB);
    case DeviceFileKind::Setting: return true;
    }
    return false;
}

int LibraryEntryNumber(const model::ObjectList& entry)
{
    // Without a comma find gives npos and substr takes the whole comment; "12,Hall" yields 12.
    return base::ScanInt(std::string_view(entry.comment).substr(0, entry.comment.find(',')));
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    // The size test must come first, since the unsigned subtraction would wrap for a text shorter
    // than the suffix. Case matters.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

StoreTarget StoreTargetFor(const std::string& chosen, const char* plainExtension, const char* cipherExtension,
                           bool debugMode)
{
    if (EndsWith(chosen, cipherExtension))
        return {chosen, true};
    if (EndsWith(chosen, plainExtension))
        return debugMode ? StoreTarget{chosen, false}
                         : StoreTarget{Replaced(chosen, plainExtension, cipherExtension), true};
    // An unknown extension is kept and extended: "a.txt" becomes "a.txt.cprs" outside debug mode.
    return debugMode ? StoreTarget{Replaced(chosen, "", plainExtension), false}
                     : StoreTarget{Replaced(chosen, "", cipherExtension), true};
}

model::ObjectList FilteredCopy(const model::ObjectList& shared, const std::function<bool(const model::ObjectO&)>& keep)
{
    // keep may call out (and publish): it sees a copy taken under the value lock, not the list.
    const model::ObjectList list(shared);
    model::ObjectList copy;
    // Assigns only the listinfo base, so the head is copied while the objects are left for the
    // filter below.
    static_cast<model::listinfo&>(copy) = list;
    for (int i = 0; i < list.GetCount(); ++i)
        if (keep(list[i]))
            copy.Add(list.GetKey(i), list[i].Clone());
    return copy;
}

model::ObjectList MakeStoredCopy(DeviceFileKind kind, const model::ObjectList& deviceList, const std::string& devName,
                                 int channel, const std::function<void(const model::ObjectO&, bool)>& check)
{
    model::ObjectList copy = FilteredCopy(deviceList, [&](const model::ObjectO& object) {
        const bool kept = KeepsForStore(kind, object, channel);
        // The check sees rejected objects too, and runs after the decision, so it cannot change
        // it.
        if (check)
            check(object, kept);
        return kept;
    });
    if (InfoOf(kind).setVersion)
        copy.version = kStoredListVersion;
    // ReadDeviceFile compares this name with the device's, which ties the file to its device type.
    copy.name = devName;
    return copy;
}

DeviceFileLoad ReadDeviceFile(DeviceFileKind kind, const std::string& text, const model::ObjectList& deviceList,
                              const std::string& devName, model::ObjectList& out)
{
    const DeviceFileKindInfo& info = InfoOf(kind);
    // Overwrites out before anything can fail, so the caller's former content is gone on every
    // result.
    out = deviceList;
    out.SetDirty(-1, 0);
    if (text.empty() || model::LoadXML(out, text, info.readMask, info.readCreate) < 0)
        return DeviceFileLoad::Unreadable;
    if (out.name != devName)
        return DeviceFileLoad::WrongFormat;
    // Reached only after the name matched; a WrongFormat result leaves out unfiltered.
    out = FilteredCopy(out, [kind](const model::ObjectO& object) { return KeepsAfterLoad(kind, object); });
    return DeviceFileLoad::Loaded;
}

} // namespace device
