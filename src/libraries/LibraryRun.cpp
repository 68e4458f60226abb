/*
 * Writes the default preset or speaker library to several devices side by side and sums up the
 * outcome. TakePart first sorts the marked devices into those that take part and those left out
 * with a reason. UpdateThread takes that result, runs DumpLibraryToDevice for each remaining
 * device on a worker pool, waits for them and hands the view one summary. The mouse lock, the
 * running flag and each handler's mute are set on the way in and have to be released again
 * afterwards.
 */
#include "libraries/LibraryRun.h"

#include "base/CoWork.h"
#include "base/Log.h"
#include "base/NumberText.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "model/CDispatchBase.h"
#include "model/DeviceObjectMap.h"
#include "model/ObjectO.h"
#include "model/StringHelpers.h"

#include <atomic>

namespace libraries {

namespace {
constexpr int kNameBytes = 16;
constexpr int kNameFlags = 0x2000000;
constexpr model::Obj kPresetLibraryName(9, 9);
constexpr model::Obj kSpeakerLibraryName(9, 6);
constexpr model::Obj kLibraryDone(5, 12);
constexpr int kEndPauseMs = 500;
constexpr const char* kEmptyName = "empty";

struct KindTexts {
    const char* method;
    const char* notFound;
    const char* failed;
    const char* done;
};

KindTexts TextsOf(LibraryKind kind)
{
    if (kind == LibraryKind::Speakers)
        return {"UpdaterC::DumpSpeakerLibraryToDevice: ", "UpdaterC::DumpSpeakerLibraryToDevice: ERROR devid",
                "UpdaterC::DumpPresetLibraryToDevice: ERROR: Speaker Library Update Failed devid=",
                "UpdaterC::DumpPresetLibraryToDevice: Speaker Library Update Done devid="};
    return {"UpdaterC::DumpPresetLibraryToDevice: ", "UpdaterC::DumpPresetLibraryToDevice: ERROR Device not found devid",
            "UpdaterC::DumpPresetLibraryToDevice: ERROR: Preset Library Update Failed DevId=",
            "UpdaterC::DumpPresetLibraryToDevice: Preset Library Update Done devid="};
}

// Why entry `at` (from 0) of count did not reach the device, by DumpLibraryToDevice's result.
base::UserText EntryFailure(int result, bool connected, int at, int count)
{
    using Handler = device::CDeviceHandler;
    // The texts count from 1: at = 2 with count = 10 reads as entry 3 of 10.
    const std::vector<std::string> entry{std::to_string(at + 1), std::to_string(count)};
    if (result == Handler::kEntryNoValues)
        return base::UserText("the device's values are not loaded");
    // A lost connection is named ahead of the result code, since a refused or unanswered entry may
    // be no more than its consequence.
    if (!connected)
        return base::UserText("the connection was lost at entry %1 of %2", entry);
    switch (result) {
    case Handler::kEntryRefused: return base::UserText("the device refused entry %1 of %2", entry);
    case Handler::kEntryUnanswered: return base::UserText("the device did not confirm entry %1 of %2", entry);
    case Handler::kEntryBadSlot: return base::UserText("entry %1 of %2 is for a slot the device does not have", entry);
    case Handler::kTransferCanceled: return base::UserText("the transfer was cancelled at entry %1 of %2", entry);
    default: return base::UserText("entry %1 of %2 was not written", entry);
    }
}
} // namespace

// A version text that gives no number counts as 0. The result is brought to a fixed 16 bytes, as
// publishName does with its text.
std::vector<char> LibraryNameText(const std::string& title, const std::string& version)
{
    const int number = base::ScanInt(version);
    return model::StringToFixedBytes(model::NameWithNumber(title, base::IsNull(number) ? 0 : number), kNameBytes);
}

LibraryRun::LibraryRun(LibraryRunHost& host, firmware::UpdaterRunView& view, model::CDispatchBase& hub)
    : host_(host), view_(view), hub_(hub)
{
}

LibraryRunDevices LibraryRun::TakePart(const std::vector<std::pair<int, std::string>>& marked, LibraryKind kind)
{
    const bool speakers = kind == LibraryKind::Speakers;
    LibraryRunDevices devices;
    for (const auto& [devid, typeName] : marked) {
        device::CDeviceHandler* handler = host_.FindDeviceHandler(devid);
        if (!handler || !handler->IsPhysical() || !handler->IsConnected()) {
            SV_LOG(base::LogWarning, "UpdaterC::UpdateLibraryCB: Device not Connected Id: ", devid);
            devices.leftOut.push_back(
                {devid, base::UserText(handler ? "the device is not connected" : "the device is gone")});
            // Counts only devices that could not be reached: one is enough for UpdateThread to
            // report the run as failed, while a device without a library is named but leaves
            // success possible.
            ++devices.unreachable;
            continue;
        }
        if (host_.HasDefaultLibrary(typeName, kind)) {
            devices.taking.push_back(devid);
            continue;
        }
        SV_LOG(base::LogWarning,
               speakers ? "UpdaterC::UpdateLibraryCB: No Valid Speaker Library available for "
                        : "UpdaterC::UpdateLibraryCB: No Valid Preset Library available for ",
               typeName);
        devices.leftOut.push_back({devid, base::UserText(speakers ? "no speaker library for its type"
                                                                  : "no preset library for its type")});
    }
    SV_LOG(base::LogInfo, "UpdaterC::UpdateLibrary. Updating ", static_cast<int>(devices.taking.size()));
    return devices;
}

bool LibraryRun::UpdateThread(const LibraryRunDevices& devices, LibraryKind kind)
{
    const bool speakers = kind == LibraryKind::Speakers;
    const std::vector<int>& devids = devices.taking;
    view_.SetMouseLock(true);
    host_.SetLibraryUpdateRunning(true);
    view_.StartProgress(static_cast<int>(devids.size()),
                        speakers ? "Updating Speaker Library" : "Updating Preset Library");
    // The workers only ever set this to false, so the order in which they end does not matter.
    std::atomic<bool> success{true};
    // Each device's failure in its own place.
    std::vector<base::UserText> failures(devids.size());
    {
        base::CoWork pool(kThreads);
        SV_LOG(base::LogDebug, "UpdaterC::UpdateThread: COWORK START");
        // Each job gets its devid by value and a reference to its own element. The vector has its
        // full size beforehand and does not grow while jobs run, so the references hold and no two
        // jobs write the same text.
        for (size_t at = 0; at < devids.size(); ++at)
            pool.Do([this, devid = devids[at], kind, &success, &failure = failures[at]] {
                if (!DumpLibraryToDevice(devid, kind, &failure))
                    success = false;
            });
        pool.Finish();
        SV_LOG(base::LogDebug, "UpdaterC::UpdateThread: COWORK DONE");
    }
    view_.EndProgress();
    view_.SetMouseLock(false);
    success = success && devices.unreachable == 0;
    firmware::RunEnd end;
    if (success) {
        end.title = "successful Library Update";
        end.text = speakers ? "Speaker Library update Completed successfully for one or more devices."
                            : "Preset Library update Completed successfully for one or more devices.";
    } else {
        end.title = "Error Library Update";
        end.text = speakers ? "Speaker Library update does not Completed successfully for one or more devices."
                            : "Preset Library update does not Completed successfully for one or more devices.";
    }
    // Every marked device not updated is named, those without a library of the kind also when
    // the run succeeded.
    end.failed = devices.leftOut;
    for (size_t at = 0; at < devids.size(); ++at)
        if (!failures[at].Empty())
            end.failed.push_back({devids[at], std::move(failures[at])});
    // The live-data polling stays off until the user has read the summary.
    end.afterClosed = [&host = host_] { host.SetLibraryUpdateRunning(false); };
    view_.EndRun(std::move(end));
    return success;
}

void LibraryRun::publishName(int devid, bool speakers, const std::string& text)
{
    hub_.PublishValue<char>(devid, speakers ? kSpeakerLibraryName : kPresetLibraryName,
                            model::StringToFixedBytes(text, kNameBytes), kNameFlags, nullptr);
}

// Publishes the library name "empty" first and the real name only after the last entry was taken,
// so a transfer that breaks off does not leave a name that claims a complete library. It runs on a
// pool worker, which is why the mute and the preset go through RunOnGui.
bool LibraryRun::DumpLibraryToDevice(int devid, LibraryKind kind, base::UserText* failure)
{
    const bool speakers = kind == LibraryKind::Speakers;
    const KindTexts texts = TextsOf(kind);
    base::UserText ignored;
    base::UserText& why = failure ? *failure : ignored;
    device::CDeviceHandler* handler = host_.FindDeviceHandler(devid);
    // The device is looked up again because it may have gone since TakePart saw it.
    if (!handler) {
        SV_LOG(base::LogWarning, texts.notFound, devid);
        why = base::UserText("the device is gone");
        return false;
    }
    const device::DeviceInfo info = handler->GetDeviceInfo();
    // One reading gives the entries and the name the device gets.
    const std::shared_ptr<const model::DeviceObjectMap> library = host_.DefaultLibrary(info.DevName, kind);
    // TakePart only asked whether a library exists, by the type name it was given; the reading
    // here goes by the device's own DevName and can still come back null.
    if (!library) {
        SV_LOG(base::LogWarning, texts.method, "ERROR INTERNAL ERROR devid", devid);
        why = base::UserText("its default library cannot be read");
        return false;
    }
    // Remembered before the transfer so that the device can be set back to it at the end; a
    // speaker library needs no such step.
    const int preset = speakers ? 0 : handler->GetActualPreset();
    publishName(devid, speakers, kEmptyName);
    view_.SetProgress(devid, library->GetCount(), 0);
    // From here on each return has to lift the mute again, as the failure branch and the normal
    // end both do.
    host_.RunOnGui([handler] { handler->SetUpdateMute(true); });
    for (int i = 0; i < library->GetCount(); ++i) {
        const int result = handler->DumpLibraryToDevice(-1, (*library)[i], speakers);
        // The first failed entry ends this device's transfer: the entries after it are not sent,
        // but the other devices go on.
        if (result != 0) {
            view_.SetProgressText(devid, "ERROR", firmware::RowColour::Default);
            SV_LOG(base::LogWarning, texts.failed, devid, " Error=", result);
            why = EntryFailure(result, handler->IsConnected(), i, library->GetCount());
            host_.RunOnGui([handler] { handler->SetUpdateMute(false); });
            return false;
        }
        view_.SetProgress(devid, 1, 0);
    }
    const std::vector<char> name = LibraryNameText(library->title, library->version);
    hub_.PublishValue<char>(devid, speakers ? kSpeakerLibraryName : kPresetLibraryName, name, kNameFlags, nullptr);
    host_.RunOnGui([handler] { handler->SetUpdateMute(false); });
    hub_.PublishValue<int>(devid, kLibraryDone, {0}, 0, nullptr);
    if (!speakers)
        host_.RunOnGui([handler, preset] { handler->SetActualPreset(preset); });
    view_.SetProgressText(devid, "OK", firmware::RowColour::Default);
    handler->RequestDeviceState(device::CDS_RELOAD, 0);
    SV_LOG(base::LogDebug, texts.done, devid);
    // Keeps this worker for half a second with the row at "OK" before the progress is set back to
    // 0.
    host_.Pause(kEndPauseMs);
    view_.SetProgress(devid, 0, 0);
    return true;
}

} // namespace libraries
