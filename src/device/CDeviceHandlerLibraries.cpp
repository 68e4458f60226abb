// Preset and speaker libraries of a device: reading them out of the device entry by entry,
// storing them in library files, importing library files into the device, and selecting the
// active preset or a channel's speaker.

#include "device/CDeviceHandler.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "device/GuiExecutor.h"
#include "device/HandlerHost.h"
#include "device/StoredDeviceType.h"
#include "device/UserFileWriter.h"
#include "model/CDispatchBase.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "model/ObjectListXml.h"
#include "model/StringHelpers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

namespace device {

namespace {
namespace Lib {
constexpr int kPresetSelectSid = 12;    // (5, 12): store the entry as preset n
constexpr int kSpeakerSelectSid = 13;   // (5, 13): store the entry as speaker n
constexpr int kSpeakerLibNameSid = 6;   // (9, 6)
constexpr int kPresetLibNameSid = 9;    // (9, 9)
// DumpLibraryToDevice writes 1 here ahead of the entry number and then 0, and that second write is
// the store whose answer it waits for.
constexpr Obj kTransferMarker(10, 9);
constexpr int kEntryWaitMs = 4000;
constexpr int kSelectWaitMs = 3000;
constexpr int kStoreTimeoutMs = 6000;
constexpr int kEntryPauseMs = 200;
constexpr int kImportEndPauseMs = 1000;
// The last error is set to this before an entry is sent, and DumpLibraryToDevice waits until it
// changes.
constexpr int kBusy = 1;
// Negated, this must equal kEntryUnanswered; a static_assert in DumpLibraryToDevice holds the two
// together.
constexpr int kTimedOut = 3;
constexpr int kNameFlags = 0x2000000;
constexpr int kEntryNameFlags = 0x2000100;
constexpr int kEntryWriteFlags = 0x300000;
constexpr int kSettingMask = 0x08;
constexpr int kPresetMask = 0x20;
constexpr int kSpeakerMask = 0x400;
constexpr const char* kDevSetName = "Dev_Set";
// Exporting and importing speaker libraries is limited to these device types.
constexpr int kSpeakerLibraryTypes[] = {102, 107, 108, 114, 117, 118, 120, 121, 122, 124};
} // namespace Lib

// The format must contain exactly one integer conversion. A result longer than 127 characters is
// cut off.
std::string Format(const char* format, int number)
{
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, format, number);
    return buffer;
}

// Device names are sent as blocks of a fixed length, so a text is brought to kNameLength before it
// is published or written.
std::vector<char> FixedName(const std::string& text) { return model::StringToFixedBytes(text, kNameLength); }

// A device type name as one folder or file name: no separators, no "." or "..", no control bytes.
bool IsPlainPathPart(const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.size() > 255)
        return false;
    // The cast to an unsigned byte matters: where char is signed, bytes from 0x80 up, as in UTF-8
    // names, would be negative and be taken for control bytes.
    return std::none_of(name.begin(), name.end(),
                        [](char c) { return c == '/' || c == '\\' || c == ':' || uint8_t(c) < 0x20; });
}

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

const char* LibraryExtension(bool speakers, bool enciphered)
{
    return speakers ? (enciphered ? ".cslb" : ".slb") : (enciphered ? ".cdlb" : ".dlb");
}
} // namespace

bool CDeviceHandler::IsSpeakerLibraryType() const
{
    return std::find(std::begin(Lib::kSpeakerLibraryTypes), std::end(Lib::kSpeakerLibraryTypes), deviceInfo.Type) !=
           std::end(Lib::kSpeakerLibraryTypes);
}

// Dereferences pFiles, which the caller must have checked. A device name that cannot serve as a
// single folder name gives the common products folder.
std::string CDeviceHandler::LibraryFolder() const
{
    const std::string products = pFiles->GetProgramFolder() + "/products";
    return IsPlainPathPart(deviceInfo.DevName) ? products + "/" + deviceInfo.DevName : products;
}

FileSelector CDeviceHandler::LibrarySelector(bool speakers, bool save) const
{
    const bool debug = mainWindow.host.IsDebugMode();
    const std::string plain = std::string("*") + LibraryExtension(speakers, false);
    const std::string cipher = std::string("*") + LibraryExtension(speakers, true);
    FileSelector selector;
    selector.folder = LibraryFolder();
    if (save) {
        selector.typeName = speakers ? "Library File" : pFiles->Translate("Library File");
        selector.patterns = debug ? plain : cipher;
        selector.defaultExtension = selector.patterns;
        selector.title = pFiles->Translate(speakers ? "Export Speaker Library as" : "Export Preset Library as");
        // Without a usable device name the dialog opens with no suggested file name.
        if (IsPlainPathPart(deviceInfo.DevName))
            selector.fileName = deviceInfo.DevName;
    } else {
        selector.typeName = pFiles->Translate(speakers ? "Speaker Library File" : "Preset Library File");
        // Opening goes by manufacturer mode, while saving above goes by debug mode.
        selector.patterns = mainWindow.host.IsManufacturerMode() ? plain + " " + cipher : cipher;
        selector.defaultExtension = cipher;
        selector.title = pFiles->Translate(speakers ? "Open Speaker Library From" : "Open Preset Library From");
    }
    return selector;
}

template <typename T>
int CDeviceHandler::PublishFromHandler(Obj key, const std::vector<T>& values, int flags, CDispatchObject0* sender)
{
    // The last argument tells Publish whether this handler is the sender; callers that pass
    // nullptr therefore publish with false.
    return Publish<T>(GetDeviceKey(), key, values, flags, sender == this);
}

// Reading out of the device ---------------------------------------------------------------------

int CDeviceHandler::ReadPresetLibraryFromDevice(model::DeviceObjectMap& out) { return ReadLibraryEntries(out, false); }

int CDeviceHandler::ReadSpeakerLibraryFromDevice(model::DeviceObjectMap& out) { return ReadLibraryEntries(out, true); }

// Adds one entry to the library from the current mirror, so the device must already have loaded
// that entry and its values must have arrived. ReadLibraryEntries takes care of that order.
int CDeviceHandler::ReadLibraryEntry(model::DeviceObjectMap& out, int number, bool speakers)
{
    auto list = pDispatch ? pDispatch->FindObjectList(GetDeviceKey()) : nullptr;
    if (!list)
        return -1;
    // Number 0 of a preset library is the device setting, which has its own filter, mask and fixed
    // name.
    const bool setting = !speakers && number == 0;
    model::ObjectList copy = FilteredCopy(*list, [&](const ObjectO& object) {
        // Speaker values are taken from channel 0, the channel into which ReadLibraryEntries loads
        // each speaker.
        return speakers ? IsSpeakerObject(object, 0) : setting ? IsSettingObject(object) : IsPresetObject(object);
    });
    // CheckLibrary compares both name and type with the device on import, so an entry without them
    // would be refused there.
    copy.name = deviceInfo.DevName;
    copy.type = deviceInfo.Type;
    const int mask = speakers ? Lib::kSpeakerMask : setting ? Lib::kSettingMask : Lib::kPresetMask;
    const std::string text = model::ToXML(copy, mask, false, speakers || setting);
    // The copy is written as XML and parsed straight back into the library, with the copy itself
    // as the type list. The empty test also protects the index of the last entry below.
    if (model::ParseXML(out, text, -1, &copy, true) < 0 || out.IsEmpty())
        return -1;
    model::ObjectList& entry = out[out.GetCount() - 1];
    std::vector<char> chars;
    // Entry names start at sid 10 for number 1, the same rule DumpLibraryToDevice uses. Number 0
    // would hit sid 9, the name of the preset library, which is why the setting gets a fixed name
    // instead.
    GetObjValueChars(GetDeviceKey(), DeviceObject::kNameId, number + 9, chars);
    entry.listname = setting ? std::string(Lib::kDevSetName)
                             : model::BufferToString({reinterpret_cast<const uint8_t*>(chars.data()), chars.size()},
                                                     false);
    const char* what = speakers ? "Speaker" : "Preset";
    entry.comment = std::to_string(number) + "," + pFiles->GetProgramFolder() + "," + deviceInfo.DevName + " " + what +
                    " Objectliste XML first shot";
    return 0;
}

// Has the device load one entry after another, waits for each and copies it from the mirror, then
// loads the formerly active entry again. Returns 0, kTransferCanceled or a negative error code. It
// blocks while waiting, so the dialogs queue it as a job.
int CDeviceHandler::ReadLibraryEntries(model::DeviceObjectMap& out, bool speakers)
{
    const char* method = speakers ? "CDeviceHandler::ReadSpeakerLibraryFromDevice: "
                                  : "CDeviceHandler::ReadPresetLibraryFromDevice: ";
    // Cleared before any check, so an early return leaves an empty library rather than the
    // caller's former content.
    out = model::DeviceObjectMap();
    if (!IsPhysical())
        return -1;
    if (!pFiles || !pFiles->FindDeviceHandler(GetDeviceKey())) {
        SV_LOG(base::LogNote, method, "Device not found. devid=", GetDeviceKey());
        return -2;
    }
    const int presets = GetPresetCount();
    // Presets include the setting as number 0. With 10 presets and 5 speakers there are 11 preset
    // entries, 0 to 10, or 5 speaker entries.
    const int count = speakers ? GetSpeakerCount() : presets + 1;
    const DeviceInfo info = GetDeviceInfo();
    if (speakers) {
        out.title = info.SpkLib;
        out.version = std::to_string(info.SpkVersion);
        out.comment = pFiles->Translate("Speaker Library Exported from Device");
        out.intern_version = "SPKLIB_A";
    } else {
        out.title = info.LibName;
        out.version = std::to_string(info.Version);
        out.comment = "Preset Library Exported from Device";
        out.intern_version = "LIB_A";
    }
    // Has to be read before the loop, which overwrites the selection; it is what gets loaded again
    // at the end.
    const int active = speakers ? ObjectValueOr(DeviceObject::kPresetId, DeviceObject::kSpeakerSidBase, 0)
                                : ObjectValueOr(DeviceObject::kPresetId, DeviceObject::kActualPresetSid, 0);
    // One step more than there are entries, for loading the initial entry again.
    const int total = count + 1;
    const std::string errorText = speakers ? "Error Exporting Speaker Library From DSP to File"
                                           : "Error Exporting Preset Library From DSP to File";
    // Closes the progress display and lifts the update mute before the prompt appears, so the
    // window is back in its normal state by then.
    const auto errorEnd = [&] {
        if (speakers)
            SV_LOG(base::LogWarning, errorText);
        pFiles->EndProgress();
        SetUpdateMuteOnGui(false);
        pFiles->ErrorPrompt(pFiles->Translate(errorText));
        return speakers ? -3 : -4;
    };
    pFiles->StartProgress(total, pFiles->Translate(speakers ? "Exporting Speaker Library" : "Exporting Preset Library"));
    // From here on each way out has to undo both the progress display and this mute.
    SetUpdateMuteOnGui(true);
    bool canceled = false;
    for (int j = 0; j < count; ++j) {
        // A cancelled read still brings the device back to its active entry below.
        if ((canceled = IsTransferCanceled()))
            break;
        // Speakers are numbered after the presets: with 10 presets the first speaker is 11.
        const int number = speakers ? presets + 1 + j : j;
        if (speakers) {
            pFiles->SetProgress(j + 1, total, Format("Exporting Speaker  %d  from Device", number));
            // The mirror is told the number first, then the device, and only then comes the load
            // command, which needs the selection in place.
            NotifyI32(Obj(DeviceObject::kPresetId, DeviceObject::kSpeakerSidBase), number, HandlerFlag::FromDevice,
                      false);
            SendWriteI32(DeviceObject::kPresetId, DeviceObject::kSpeakerSidBase, number);
            CControlOnGui(CtlLoadOutputPreset);
            // Any result other than 1 counts as a time-out. Going on would store the values of the
            // previous entry under this number.
            if (Wait(Lib::kSelectWaitMs) != 1) {
                SV_LOG(base::LogWarning, method, "Error on Exporting Timeout: Speaker:", number);
                return errorEnd();
            }
        } else {
            pFiles->SetProgress(j, total, Format("Exporting Preset  %d  from Device", number));
            ChangeDeviceStateOnGui(CDS_LOADPRESET, number);
            CControlOnGui(CtlCommand101);
            if (Wait(Lib::kEntryWaitMs) != 1) {
                SV_LOG(base::LogWarning, method, "Error on Exporting Timeout: Preset:", number);
                SV_LOG(base::LogWarning, errorText);
                return errorEnd();
            }
        }
        // A failed copy ends the whole read. For presets this path cleans up by itself and returns
        // -3 without the second prompt that errorEnd would show.
        if (ReadLibraryEntry(out, number, speakers) < 0) {
            pFiles->Exclamation("Could not find speaker data");
            if (speakers)
                return errorEnd();
            SetUpdateMuteOnGui(false);
            pFiles->EndProgress();
            return -3;
        }
    }
    pFiles->SetProgress(total, total, speakers ? "Loading Initial Speaker" : "Loading Initial Preset");
    if (speakers) {
        NotifyI32(Obj(DeviceObject::kPresetId, DeviceObject::kSpeakerSidBase), active, HandlerFlag::FromDevice, false);
        SendWriteI32(DeviceObject::kPresetId, DeviceObject::kSpeakerSidBase, active);
        CControlOnGui(CtlLoadOutputPreset);
    } else {
        ChangeDeviceStateOnGui(CDS_LOADPRESET, active);
        CControlOnGui(CtlCommand101);
    }
    // The active entry must be back before the read counts as done, so a time-out here fails it
    // even though every entry was copied.
    if (Wait(Lib::kSelectWaitMs) != 1) {
        if (speakers) {
            SV_LOG(base::LogWarning, method, "Error on loading Timeout: Initial Speaker");
        } else {
            SV_LOG(base::LogWarning, method, "Error on Exporting Timeout: Initial Preset:", active);
            SV_LOG(base::LogWarning, errorText);
        }
        return errorEnd();
    }
    pFiles->EndProgress();
    SetUpdateMuteOnGui(false);
    // Tested only after the active entry is loaded again, so a cancelled read ends with the same
    // device state as a complete one.
    if (canceled) {
        SV_LOG(base::LogNote, method, "cancelled devid=", GetDeviceKey());
        return kTransferCanceled;
    }
    return 0;
}

// Exporting into a file -------------------------------------------------------------------------

void CDeviceHandler::StorePresetLibraryFromDSPToFileDlg()
{
    if (!pFiles || !IsPhysical())
        return;
    const std::string path = pFiles->ChooseSaveFile(LibrarySelector(false, true));
    if (path.empty())
        return;
    // The transfer waits for the device; the window keeps running meanwhile.
    QueueLibraryExport(path, false, {});
}

void CDeviceHandler::StoreSpeakerLibraryFromDSPToFileDlg()
{
    // Beyond what the preset export asks for, the device type must support speaker libraries.
    if (!pFiles || !IsPhysical() || !IsSpeakerLibraryType())
        return;
    const std::string path = pFiles->ChooseSaveFile(LibrarySelector(true, true));
    if (path.empty())
        return;
    QueueLibraryExport(path, true, {});
}

// Reads the whole library into memory before any file is touched. Read errors and
// kTransferCanceled are passed on unchanged, and -5 means the file could not be written.
int CDeviceHandler::ExportLibraryFile(const std::string& path, bool speakers)
{
    if (!pFiles)
        return -1;
    if (!pFiles->FindDeviceHandler(GetDeviceKey())) {
        SV_LOG(base::LogNote,
               speakers ? "CDeviceHandler::StoreSpeakerLibraryFromDSPToFileDlg: Device not found. devid="
                        : "CDeviceHandler::StorePresetLibraryFromDSPToFileDlg: Device not found. devid=",
               GetDeviceKey());
        return -2;
    }
    model::DeviceObjectMap library;
    const int read = speakers ? ReadSpeakerLibraryFromDevice(library) : ReadPresetLibraryFromDevice(library);
    // A failed read has shown its prompt; no file is written from a part of a library.
    if (read != 0)
        return read;
    const std::string text = model::ToXML(library, -1, false);
    const StoreTarget target = StoreTargetFor(path, LibraryExtension(speakers, false), LibraryExtension(speakers, true),
                                              mainWindow.host.IsDebugMode());
    std::string error;
    if (!WriteUserFile(target, text, pFiles->GetGuiFilesKey(), error)) {
        SV_LOG(base::LogWarning, "CDeviceHandler::ExportLibraryFile: ERROR writing ", target.path, ": ", error);
        pFiles->Exclamation("Error writing file " + target.path);
        return -5;
    }
    return 0;
}

// Importing a file ------------------------------------------------------------------------------

int CDeviceHandler::LoadPresetLibraryFromFileToDSPDlg()
{
    if (!pFiles || !IsPhysical())
        return -1;
    const std::string path = pFiles->ChooseOpenFile(LibrarySelector(false, false));
    if (path.empty())
        return -1;
    // On the window's thread the import is only queued, so the 0 means started, not finished.
    // Elsewhere, or without a job queue, the call blocks and returns the result of the import
    // itself.
    if (Gui().IsGuiThread() && GetJobs()) {
        // Failures show their prompt when the transfer ends.
        QueueLibraryImport(path, false, {});
        return 0;
    }
    return ImportLibraryFile(path, false);
}

int CDeviceHandler::LoadSpeakerLibraryFromFileToDSPDlg()
{
    if (!pFiles || !IsPhysical())
        return -1;
    // A type without speaker libraries returns 0 before the dialog, so the caller sees no failure.
    if (!IsSpeakerLibraryType())
        return 0;
    const std::string path = pFiles->ChooseOpenFile(LibrarySelector(true, false));
    if (path.empty())
        return -1;
    if (Gui().IsGuiThread() && GetJobs()) {
        // Failures show their prompt when the transfer ends.
        QueueLibraryImport(path, true, {});
        return 0;
    }
    return ImportLibraryFile(path, true);
}

// Runs a transfer as a job when called on the window's thread and directly otherwise. The
// completion may be empty.
void CDeviceHandler::QueueTransfer(std::function<int()> transfer, Completion done)
{
    // Off the window's thread blocking does no harm to the window, so transfer and completion both
    // run on the caller's thread before this returns.
    if (!Gui().IsGuiThread() || !jobs) {
        const int result = transfer();
        if (done)
            done(result);
        return;
    }
    // The job keeps a plain pointer to the handler, which must therefore live until the job has
    // run. Its result is handed back to the window's thread for the completion.
    jobs->Do([this, transfer = std::move(transfer), done = std::move(done)] {
        const int result = transfer();
        if (done)
            RunOnGuiThread([done, result] { done(result); });
    });
}

void CDeviceHandler::QueueLibraryImport(const std::string& path, bool speakers, Completion done)
{
    // Path and kind are captured by value, because the job can run after this call has returned.
    QueueTransfer([this, path, speakers] { return ImportLibraryFile(path, speakers); }, std::move(done));
}

void CDeviceHandler::QueueLibraryExport(const std::string& path, bool speakers, Completion done)
{
    QueueTransfer([this, path, speakers] { return ExportLibraryFile(path, speakers); }, std::move(done));
}

// With 10 presets and 5 speakers, 0 to 10 are valid for presets and 11 to 15 for speakers, so the
// two ranges do not overlap.
bool CDeviceHandler::IsSlotInRange(int number, bool speaker)
{
    const int presets = GetPresetCount();
    return speaker ? number > presets && number <= presets + GetSpeakerCount() : number >= 0 && number <= presets;
}

// Looks at every entry before RunLibraryImport sends the first, so a library with one unsuitable
// entry is refused as a whole. Returns 0 or, after a prompt, -1.
int CDeviceHandler::CheckLibrary(const model::DeviceObjectMap& library, bool speakers)
{
    for (int i = 0; i < library.GetCount(); ++i) {
        const model::ObjectList& entry = library[i];
        // A library stored while the product had the unknown type is the product's.
        if (!pDispatch || !IsStoredAsType(entry.type, deviceInfo.Type, pDispatch->GetTypeLists())) {
            pFiles->Exclamation(pFiles->Translate("Incompatible library type"));
            return -1;
        }
        if (entry.name != deviceInfo.DevName) {
            pFiles->Exclamation(pFiles->Translate("Incompatible device"));
            return -1;
        }
    }
    // Entry numbers come from the file: one outside the device's slots would overwrite another
    // kind of entry, so such a library is refused before anything is written.
    for (int i = 0; i < library.GetCount(); ++i) {
        const int number = LibraryEntryNumber(library[i]);
        if (!IsSlotInRange(number, speakers)) {
            SV_LOG(base::LogWarning, "CDeviceHandler::ImportLibraryFile: ERROR entry ", i, " has the number ",
                   base::FormatInt(number), " outside the device's slots");
            pFiles->Exclamation(pFiles->Translate("Incompatible library"));
            return -1;
        }
    }
    return 0;
}

// Checks again what the dialogs have checked, because QueueLibraryImport can bring a path here
// without them. All reading, deciphering and checking comes before the first write to the device.
int CDeviceHandler::ImportLibraryFile(const std::string& path, bool speakers)
{
    if (!pFiles || !IsPhysical())
        return -1;
    if (speakers && !IsSpeakerLibraryType())
        return 0;
    std::string text;
    bool readable = model::ReadFileBytes(path, text) && !text.empty();
    // As with the other device files, the extension decides whether the content is deciphered.
    if (readable && EndsWith(path, LibraryExtension(speakers, true))) {
        std::string plain;
        readable = model::CryptClass2().Crypt(plain, text, pFiles->GetGuiFilesKey()) == 0;
        // The swap also happens after a failed Crypt; the readable flag then keeps the parser from
        // using the text.
        text.swap(plain);
    }
    // The parser needs the list for this device type. If there is none, the import ends with -1
    // and no prompt, before the text is looked at.
    const model::ObjectList* typeList = pDispatch ? pDispatch->GetTypeLists().FindList(deviceInfo.Type) : nullptr;
    if (!typeList)
        return -1;
    model::DeviceObjectMap library;
    // A file that cannot be read or deciphered, or holds no entry, leaves the device untouched.
    if (!readable || model::ParseXML(library, text, -1, typeList, true) < 0 || library.IsEmpty()) {
        SV_LOG(base::LogWarning, "CDeviceHandler::ImportLibraryFile: ERROR library not readable ", path);
        pFiles->Exclamation("Error Reading File");
        return -1;
    }
    if (CheckLibrary(library, speakers) < 0)
        return -1;
    return RunLibraryImport(library, speakers);
}

// Expects a library that CheckLibrary has accepted. Sends the entries one by one, and for presets
// loads the formerly active one again at the end.
int CDeviceHandler::RunLibraryImport(model::DeviceObjectMap& library, bool speakers)
{
    const Obj nameKey(DeviceObject::kNameId, speakers ? Lib::kSpeakerLibNameSid : Lib::kPresetLibNameSid);
    const int devid = GetDeviceKey();
    const std::string errorText = speakers ? "Error Importing Speaker Library From File to DSP"
                                           : "Error Importing Preset Library From File to DSP";
    const auto errorEnd = [&] {
        pFiles->EndProgress();
        SetUpdateMuteOnGui(false);
        pFiles->ErrorPrompt(pFiles->Translate(errorText));
        return -1;
    };
    // The library name reads "empty" while entries are being replaced. The real name is published
    // only after complete success, so a failed or cancelled import does not pass for a finished
    // library.
    PublishFromHandler<char>(nameKey, FixedName("empty"), Lib::kNameFlags, nullptr);
    // Read before any entry is sent, because the import changes the preset objects this value
    // belongs to.
    const int active = ObjectValueOr(DeviceObject::kPresetId, DeviceObject::kActualPresetSid, 0);
    SetUpdateMuteOnGui(true);
    const int n = library.GetCount();
    // Presets have one more step, for loading the active preset again; speakers do not.
    const int total = speakers ? n : n + 1;
    pFiles->StartProgress(total, pFiles->Translate(speakers ? "Importing Speaker Library" : "Importing Preset Library"));
    bool canceled = false;
    for (int i = 0; i < n; ++i) {
        // A cancelled import keeps the entries written so far and ends as a finished one does,
        // without naming the library.
        if ((canceled = IsTransferCanceled()))
            break;
        // The number shown is the position in the file; the slot written is the entry's own
        // number, which may differ.
        pFiles->SetProgress(i, total,
                            speakers ? Format("Importing Speaker %d", GetPresetCount() + i + 1)
                                     : Format("Importing Preset %d", i));
        // The -1 makes DumpLibraryToDevice take the number from the entry.
        const int result = DumpLibraryToDevice(-1, library[i], speakers);
        if (result == kTransferCanceled) {
            canceled = true;
            break;
        }
        if (result != 0) {
            if (speakers) {
                // A failed speaker import lifts the mute in the handler and writes 0 to the
                // device's mute object before it reports the error.
                SetMute(false);
                SendWriteI32(DeviceObject::kMuteId, 1, 0);
                SV_LOG(base::LogWarning,
                       "CDeviceHandler::LoadSpeakerLibraryFromFileToDSPDlg: ERROR: Speaker Library Update Failed devid=",
                       devid, " Error=", result);
            } else {
                SV_LOG(base::LogWarning,
                       "CDeviceHandler::LoadPresetLibraryFromFileToDSPDlg: ERROR: Preset Library Update Failed DevId=",
                       devid, " Error=", result);
            }
            SV_LOG(base::LogWarning, errorText);
            return errorEnd();
        }
        // Pauses 200 ms after each preset entry; a library of 21 entries spends 4.2 seconds on
        // this alone.
        if (!speakers)
            Sleep(Lib::kEntryPauseMs);
    }
    // Runs after a cancel too, so the device is not left on whatever preset the last entry
    // touched.
    if (!speakers) {
        ChangeDeviceStateOnGui(CDS_LOADPRESET, active);
        CControlOnGui(CtlCommand101);
        if (Wait(Lib::kSelectWaitMs) != 1) {
            SV_LOG(base::LogWarning,
                   "CDeviceHandler::StorePresetLibraryFromDSPToFileDlg: Error on Exporting Timeout: Initial Preset:",
                   active);
            SV_LOG(base::LogWarning, errorText);
            return errorEnd();
        }
    }
    // The entries already sent stay in the device, so its values are reloaded here as well. The
    // title is not published and the name stays "empty".
    if (canceled) {
        SetUpdateMuteOnGui(false);
        ChangeDeviceStateOnGui(CDS_RELOAD, 0);
        pFiles->EndProgress();
        SV_LOG(base::LogNote, "CDeviceHandler::ImportLibraryFile: cancelled devid=", devid);
        return kTransferCanceled;
    }
    pFiles->SetProgress(total, total, speakers ? "Loading Initial Speaker" : "Loading Initial Preset");
    // A version text that does not scan as a number counts as 0 in the published name.
    const int version = base::ScanInt(library.version);
    PublishFromHandler<char>(nameKey, FixedName(model::NameWithNumber(library.title, base::IsNull(version) ? 0 : version)),
                             Lib::kNameFlags, nullptr);
    // Sets the preset select object back to 0 after the preset entries have left their numbers in
    // it.
    PublishFromHandler<int>(Obj(DeviceObject::kPresetId, Lib::kPresetSelectSid), {0}, 0, nullptr);
    SetUpdateMuteOnGui(false);
    // The reload comes after the update mute is lifted, as it also does on a cancel.
    ChangeDeviceStateOnGui(CDS_RELOAD, 0);
    SV_LOG(base::LogDebug,
           speakers ? "CDeviceHandler::LoadSpeakerLibraryFromFileToDSPDlg: Speaker Library Update Done devid="
                    : "CDeviceHandler::LoadPresetLibraryFromFileToDSPDlg: Preset Library Update Done devid=",
           devid);
    Sleep(Lib::kImportEndPauseMs);
    pFiles->EndProgress();
    return 0;
}

// One entry into the device ---------------------------------------------------------------------

// The entry's objects go to the device as stored settings: they leave the speaker-change marks as
// they were.
void CDeviceHandler::writeLibraryEntryObjects(model::ObjectList& list, int number, const model::ObjectList& entry,
                                              bool speaker)
{
    // The guard works for as long as it lives, so it needs a name; as a temporary it would end
    // before the loop begins.
    const auto stored = speakerChanges.WritingStoredValues();
    for (const ObjectO& object : entry) {
        // Objects not marked dirty and virtual ones are passed over; neither the mirror nor the
        // device changes for them.
        if (!object.IsDirty() || object.HasAny(model::ObjectFlag::isvirtual))
            continue;
        // The entry may hold objects this device does not have; they are skipped without an error.
        ObjectO* target = list.FindObject(object.Key());
        if (!target)
            continue;
        bool copied = false;
        {
            // The lock covers just the copy and is released before NotifyObject is called.
            const auto lock = list.LockValues();
            copied = target->CopyValues(object);
        }
        // By now the mirror has the new value. Ids from kIdentify up stop here and are not sent
        // on.
        if (!copied || object.id >= DeviceObject::kIdentify)
            continue;
        // An entry can carry more than its kind needs. Speakers send objects with the SPKLIB flag,
        // numbered presets those with the preset flag, and number 0 the setting objects.
        const bool write = speaker       ? object.HasAny(model::ObjectFlag::SPKLIB)
                           : number != 0 ? object.HasAny(model::ObjectFlag::preset)
                                         : IsSettingObject(object);
        if (!write)
            continue;
        // ValueKeep with no value passed sends on what was just copied into the mirror, so the
        // copy has to come first.
        pDispatch->NotifyObject(GetDeviceKey(), object.Address(), model::ValueKeep, Lib::kEntryWriteFlags, nullptr);
        SV_LOG(base::LogDebug, "CDeviceHandler::DumpLibraryToDevice: Dump Obj(", object.id, ",", object.sid, ")");
    }
}

// Sends one entry and has the device store it: values, name, marker 1, slot number, marker 0, then
// the wait for the answer. Returns 0 on success, kTransferCanceled after a cancel, and otherwise
// an entry error code or the negated last error.
int CDeviceHandler::DumpLibraryToDevice(int number, const model::ObjectList& entry, bool speaker)
{
    const int devid = GetDeviceKey();
    auto list = pDispatch ? pDispatch->FindObjectList(devid) : nullptr;
    if (!list) {
        SV_LOG(base::LogWarning, "CDeviceHandler::DumpLibraryToDevice: ERROR no object list devid=", devid);
        return kEntryNoValues;
    }
    // A negative number asks for the one recorded in the entry.
    if (number < 0)
        number = LibraryEntryNumber(entry);
    // Checked here as well as in CheckLibrary, since a caller can pass a number directly, and a
    // wrong one would overwrite an entry of the other kind.
    if (!IsSlotInRange(number, speaker)) {
        SV_LOG(base::LogWarning, "CDeviceHandler::DumpLibraryToDevice: ERROR entry number ", base::FormatInt(number),
               " outside the device's slots");
        return kEntryBadSlot;
    }
    // Set before anything is sent. Set later, it could overwrite an answer that had already
    // arrived, and the loop below would wait for one that never comes.
    SetLastError(Lib::kBusy);
    SV_LOG(base::LogDebug, "CDeviceHandler::DumpLibraryToDevice: =====> Preset =", number, "  SpeakerLib=", speaker);
    writeLibraryEntryObjects(*list, number, entry, speaker);
    // Number 0 has no entry name: its sid would be 9, which holds the name of the preset library.
    if (number > 0) {
        const auto name = FixedName(entry.listname);
        const Obj nameKey(DeviceObject::kNameId, uint16_t(number + 9));
        PublishFromHandler<char>(nameKey, name, Lib::kEntryNameFlags, this);
        SendWrite(nameKey.id, nameKey.sid, name);
    }
    SendWriteI32(Lib::kTransferMarker.id, Lib::kTransferMarker.sid, 1);
    PublishFromHandler<int>(Lib::kTransferMarker, {1}, HandlerFlag::FromDevice, nullptr);
    const int selectSid = speaker ? Lib::kSpeakerSelectSid : Lib::kPresetSelectSid;
    // The slot number must reach the device before the marker goes to 0, because that write makes
    // it store under the selected number.
    NotifyI32(Obj(DeviceObject::kPresetId, uint16_t(selectSid)), number, HandlerFlag::FromDevice, false);
    SendWriteI32(DeviceObject::kPresetId, selectSid, number);
    // The store: a write the link did not take (no link, or one lost meanwhile) is never answered.
    const bool storeSent = IsConnected() && com.WriteI32s(Lib::kTransferMarker.id, Lib::kTransferMarker.sid, {0}, false) == 0;
    // Fetched directly after the write, while the last request is still the store. 0 stands for a
    // store that was not sent.
    const comm::ComClass::Request store = storeSent ? com.LastRequest() : 0;
    PublishFromHandler<int>(Lib::kTransferMarker, {0}, HandlerFlag::FromDevice, nullptr);
    // The store's answer is owed from when the device reaches the store: what it was sent before
    // (the entry's values) it works off first, watched by the link's own bound meanwhile. A push
    // taken for the answer of a read behind the store passes it early, so the time-out runs from
    // the device's last answer since. A link lost meanwhile brings no answer.
    using Progress = comm::ComClass::RequestProgress;
    // Stays empty while earlier requests are still ahead of the store, so no time-out runs during
    // that phase.
    std::optional<std::chrono::steady_clock::time_point> reached;
    std::uint64_t heard = 0;
    // Inside the loop only the time-out changes the last error; the device's answer has to change
    // it from elsewhere while this thread sleeps.
    while (GetLastError() == Lib::kBusy) {
        if (IsTransferCanceled())
            return kTransferCanceled;
        const auto now = std::chrono::steady_clock::now();
        const Progress progress = com.Progress(store);
        // The time starts when the store is reached and starts again with each answer heard.
        // Reached at 0 s and with an answer at 4 s, it runs out at 10 s instead of 6 s.
        if (progress != Progress::Ahead && (!reached || com.AnswersHeard() != heard)) {
            reached = now;
            heard = com.AnswersHeard();
        }
        // A request that is gone ends the wait at once, with the same result as a time-out.
        if (progress == Progress::Gone || (reached && now - *reached >= std::chrono::milliseconds(Lib::kStoreTimeoutMs))) {
            SetLastError(Lib::kTimedOut);
            break;
        }
        Sleep(kWaitPollMs);
    }
    static_assert(-Lib::kTimedOut == kEntryUnanswered);
    // A last error of 0 gives 0; a time-out gives -3, which the assertion ties to
    // kEntryUnanswered.
    return -GetLastError();
}

// Blocks for up to three seconds until the preset is loaded. A time-out is only logged, so the
// caller does not learn of it.
void CDeviceHandler::SetActualPreset(int preset)
{
    ChangeDeviceStateOnGui(CDS_LOADPRESET, preset);
    CControlOnGui(CtlCommand101);
    if (Wait(Lib::kSelectWaitMs) != 1)
        SV_LOG(base::LogWarning, "CDeviceHandler::SetActualPreset: Error on Exporting Timeout: Initial Preset:", preset);
}

// Selects a speaker for one output channel with the same steps the library export uses: tell the
// mirror, write to the device, then give the load command. A time-out is only logged.
void CDeviceHandler::LoadSpeaker(int speaker, int channel)
{
    const int sid = DeviceObject::kSpeakerSidBase + channel;
    NotifyI32(Obj(DeviceObject::kPresetId, uint16_t(sid)), speaker, HandlerFlag::FromDevice, false);
    SendWriteI32(DeviceObject::kPresetId, sid, speaker);
    // The channel is about to hold a freshly loaded speaker, so marks of changes to the former one
    // no longer apply.
    speakerChanges.Clear(channel);
    CControlOnGui(CtlLoadOutputPreset);
    if (Wait(Lib::kSelectWaitMs) != 1)
        SV_LOG(base::LogWarning, "CDeviceHandler::LoadSpeaker: Error on loading Timeout: Speaker");
}

} // namespace device
