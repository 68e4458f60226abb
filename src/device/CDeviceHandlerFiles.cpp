// Preset, speaker and setting files of a device: the user stores a slice of the device's mirror
// in a file and loads such a file back into the device.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "device/ExportChecks.h"
#include "device/HandlerHost.h"
#include "device/UserFileWriter.h"
#include "model/CDispatchBase.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"

namespace device {

namespace {
// Both ends count. StoreDeviceFile uses this so that kept objects with these ids skip the preset
// export check.
bool IsGroupSlotId(int id) { return id >= 50 && id <= 53; }

const char* LoadFailureText(DeviceFileKind kind)
{
    // The wording depends on the kind: setting and wide preset files get the lower-case text, the
    // other kinds the capitalised one.
    const bool lower = kind == DeviceFileKind::Setting || kind == DeviceFileKind::PresetWide;
    return lower ? "Error reading file" : "Error Reading File";
}

const char* WrongFormatText(DeviceFileKind kind)
{
    switch (kind) {
    case DeviceFileKind::Preset: return "Wrong Preset Format";
    case DeviceFileKind::Speaker: return "Wrong Speaker Format";
    case DeviceFileKind::Setting:
    case DeviceFileKind::PresetWide: return "Wrong Preset format";
    }
    // Reached for a kind without a case above. Leaving out a default label lets a compiler that
    // checks enum switches report a newly added kind.
    return "";
}

const char* LoadLogText(DeviceFileKind kind)
{
    // A kind that is neither preset form gets the speaker text. LoadDeviceFile skips this log for
    // settings, so that fallback does not mislabel them.
    if (kind == DeviceFileKind::PresetWide)
        return "RWBxxxDeviceHandler::LoadPresetFromDiskDlg: Load Obj(";
    return kind == DeviceFileKind::Preset ? "CDeviceHandler::LoadPresetFromDiskDlg: Load Obj("
                                          : "CDeviceHandler::LoadSpeakerFromDiskDlg: Load Obj(";
}
} // namespace

// Dereferences pFiles, so the caller must have checked it first, as the dialog methods here do
// before they build a selector.
FileSelector CDeviceHandler::DeviceFileSelector(DeviceFileKind kind, bool save) const
{
    const DeviceFileKindInfo& info = InfoOf(kind);
    const bool debug = mainWindow.host.IsDebugMode();
    const std::string plain = std::string("*") + info.plainExtension;
    const std::string cipher = std::string("*") + info.cipherExtension;
    const bool fixedTexts = kind == DeviceFileKind::Preset || kind == DeviceFileKind::PresetWide;
    FileSelector selector;
    selector.title = save ? info.saveTitle : info.openTitle;
    // The save titles of both preset kinds are shown as they stand; titles for opening, and those
    // of the other kinds, go through translation.
    if (!(fixedTexts && save))
        selector.title = pFiles->Translate(selector.title);
    selector.typeName = fixedTexts ? info.typeName : pFiles->Translate(info.typeName);
    // Outside debug mode only the enciphered pattern is offered. In debug mode saving offers the
    // plain one and opening offers both, joined by a space, as in "*.x *.y".
    selector.patterns = !debug ? cipher : save ? plain : plain + " " + cipher;
    selector.defaultExtension = debug ? plain : cipher;
    selector.folder = pFiles->GetProgramFolder();
    // A speaker is saved to the folder of the last speaker export if there was one. Loading still
    // starts in the program folder.
    if (kind == DeviceFileKind::Speaker && save && !speakerExportFolder.empty())
        selector.folder = speakerExportFolder;
    return selector;
}

int CDeviceHandler::StorePresetToDiskDlg()
{
    // The same -1 reports a missing file service and a cancelled dialog; beyond that the result is
    // that of StoreDeviceFile.
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseSaveFile(DeviceFileSelector(DeviceFileKind::Preset, true));
    return path.empty() ? -1 : StoreDeviceFile(DeviceFileKind::Preset, 0, path);
}

int CDeviceHandler::StoreDeviceSettingDlg()
{
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseSaveFile(DeviceFileSelector(DeviceFileKind::Setting, true));
    return path.empty() ? -1 : StoreDeviceFile(DeviceFileKind::Setting, 0, path);
}

int CDeviceHandler::StoreSpeakerToDiskDlg(int channel)
{
    // A device without speakers returns 0 before any dialog opens, so the caller sees no failure.
    if (!HasSpeakers())
        return 0;
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseSaveFile(DeviceFileSelector(DeviceFileKind::Speaker, true));
    if (path.empty())
        return -1;
    // The folder is remembered before the write, so it changes even if the write then fails.
    // "/a/b/c.x" gives "/a/b"; "/c.x" gives an empty folder, which DeviceFileSelector treats as
    // not set. A path without a slash keeps the former folder.
    const auto slash = path.find_last_of('/');
    if (slash != std::string::npos)
        speakerExportFolder = path.substr(0, slash);
    return StoreDeviceFile(DeviceFileKind::Speaker, channel, path);
}

// Takes a filtered copy of the mirror, turns it into XML and writes that. Returns 0 when stored or
// when there are no speakers, -2 without an object list and -3 if writing fails. Prompts appear
// only if pFiles is set.
int CDeviceHandler::StoreDeviceFile(DeviceFileKind kind, int channel, const std::string& path)
{
    if (kind == DeviceFileKind::Speaker && !HasSpeakers())
        return 0;
    const DeviceFileKindInfo& info = InfoOf(kind);
    auto list = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    if (!list) {
        if (pFiles)
            pFiles->Exclamation(kind == DeviceFileKind::Speaker ? "Could not find speaker data"
                                                                : "Could not find device data");
        return -2;
    }
    if (kind == DeviceFileKind::Setting)
        SV_LOG(base::LogDebug, "CDeviceHandler::StoreDeviceSettingDlg: ");
    if (kind == DeviceFileKind::Speaker)
        SV_LOG(base::LogDebug, "CDeviceHandler::StoreSpeakerToDiskDlg: Store Speaker channel ", channel);

    // Handed to MakeStoredCopy to run the export checks on the objects. It returns nothing and
    // drops the results of the checks, so they cannot change what the copy keeps.
    const auto check = [this, kind](const ObjectO& object, bool kept) {
        switch (kind) {
        case DeviceFileKind::Preset:
        case DeviceFileKind::PresetWide:
            // Only a kept object with a group slot id is passed over; one with such an id that was
            // left out is still checked.
            if (!(kept && IsGroupSlotId(object.id)))
                ExportPresetTest(object, kept, 0);
            break;
        case DeviceFileKind::Speaker:
            ExportSpeakerTest(object, kept);
            break;
        case DeviceFileKind::Setting:
            // For settings the check runs on kept objects alone, unlike presets and speakers,
            // where those left out are passed on too.
            if (kept)
                ExportSettingsTest(object, kept);
            break;
        }
    };
    const model::ObjectList copy = MakeStoredCopy(kind, *list, deviceInfo.DevName, channel, check);
    const std::string text = model::ToXML(copy, info.writeMask, false, info.writeBaseKeys);

    const StoreTarget target =
        StoreTargetFor(path, info.plainExtension, info.cipherExtension, mainWindow.host.IsDebugMode());
    std::string error;
    // Messages name target.path rather than the chosen path, because StoreTargetFor decides where
    // the text goes.
    if (!WriteUserFile(target, text, pFiles ? pFiles->GetGuiFilesKey() : std::string(), error)) {
        SV_LOG(base::LogWarning, "CDeviceHandler::StoreDeviceFile: ERROR writing ", target.path, ": ", error);
        if (pFiles)
            pFiles->Exclamation("Error writing file " + target.path);
        return -3;
    }
    return 0;
}

int CDeviceHandler::LoadPresetFromDiskDlg()
{
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseOpenFile(DeviceFileSelector(DeviceFileKind::Preset, false));
    return path.empty() ? -1 : LoadDeviceFile(DeviceFileKind::Preset, path);
}

int CDeviceHandler::LoadSpeakerFromDiskDlg()
{
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseOpenFile(DeviceFileSelector(DeviceFileKind::Speaker, false));
    return path.empty() ? -1 : LoadDeviceFile(DeviceFileKind::Speaker, path);
}

int CDeviceHandler::LoadDeviceSettingDlg()
{
    if (!pFiles)
        return -1;
    const std::string path = pFiles->ChooseOpenFile(DeviceFileSelector(DeviceFileKind::Setting, false));
    return path.empty() ? -1 : LoadDeviceFile(DeviceFileKind::Setting, path);
}

// Reads, deciphers and parses into a local list, and hands that to LoadOL only once every step has
// succeeded. Each failure shows its text and returns -1 with the device unchanged.
int CDeviceHandler::LoadDeviceFile(DeviceFileKind kind, const std::string& path)
{
    const DeviceFileKindInfo& info = InfoOf(kind);
    // Loading also works without a file service; the messages are then dropped.
    const auto exclamation = [this](const std::string& text) {
        if (pFiles)
            pFiles->Exclamation(text);
    };
    auto list = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    if (!list) {
        exclamation("Could not find device data");
        return -1;
    }
    std::string text;
    // An empty file counts as unreadable, so the parser does not see an empty text.
    if (!model::ReadFileBytes(path, text) || text.empty()) {
        exclamation(LoadFailureText(kind));
        return -1;
    }
    // The extension decides, not the content: a plain text stored under the enciphered extension
    // goes through Crypt as well. Without pFiles there is no key, so such a file is refused.
    if (EndsWith(path, info.cipherExtension)) {
        std::string plain;
        if (!pFiles || model::CryptClass2().Crypt(plain, text, pFiles->GetGuiFilesKey()) != 0) {
            exclamation(LoadFailureText(kind));
            return -1;
        }
        text.swap(plain);
    }
    model::ObjectList copy;
    switch (ReadDeviceFile(kind, text, *list, deviceInfo.DevName, copy)) {
    case DeviceFileLoad::Unreadable:
        // A broken or wrongly keyed file is refused whole: nothing of it reaches the device.
        SV_LOG(base::LogNote, "CDeviceHandler::LoadDeviceFile: ERROR file not readable ", path);
        exclamation(LoadFailureText(kind));
        return -1;
    case DeviceFileLoad::WrongFormat:
        exclamation(WrongFormatText(kind));
        return -1;
    case DeviceFileLoad::Loaded:
        break;
    }
    // The log level is tested once before the loop, which saves walking the whole list when debug
    // logging is off.
    if (kind != DeviceFileKind::Setting && base::LogEnabled(base::LogDebug))
        for (const ObjectO& object : copy)
            SV_LOG(base::LogDebug, LoadLogText(kind), object.id, ",", object.sid, ")");
    // A speaker file names no output channel, so it is read and checked but goes nowhere.
    if (kind != DeviceFileKind::Speaker)
        LoadOL(copy);
    return 0;
}

int CDeviceHandler::ExportPresetTest(const ObjectO& object, bool kept, int mode)
{
    return CheckPresetExport(object, kept, mode);
}

int CDeviceHandler::ExportSettingsTest(const ObjectO& object, bool kept) { return CheckSettingsExport(object, kept); }

int CDeviceHandler::ExportSpeakerTest(const ObjectO& object, bool kept) { return CheckSpeakerExport(object, kept); }

int CDeviceHandler::ExportSystemTest(const ObjectO& object, bool kept, int mode)
{
    return CheckSystemExport(object, kept, mode);
}

int CDeviceHandler::ExportMergingTest(const ObjectO& object, int mode, bool) { return CheckMergingExport(object, mode); }

} // namespace device
