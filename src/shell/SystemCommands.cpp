/*
 * Runs the store, load and rebuild commands through the host, which owns the dialogs and the
 * system itself. Files are read and checked in ReadSystem; LoadOpened then replaces the system and
 * records in opened_ the path and the layout parts that did not fit. ExportSystem uses that record
 * to ask before a save would lose those parts, and AskStoreSystem repeats the export until it is
 * stored, declined or abandoned.
 */
#include "shell/SystemCommands.h"

#include "base/Log.h"
#include "sysfile/SystemFile.h"

#include <filesystem>

namespace shell {

namespace {
const char* const kLoadError = "Error on loading system file";
const char* const kStoreError = "Error on storing system file";
const char* const kSlotMissing = "System File Not Found";
const char* const kTooLarge = "The system is too large for a system file and was not stored.";

bool IsSameFile(const std::string& a, const std::string& b)
{
    // Compares the files rather than the spelling of their paths. An error, such as a path that
    // does not exist yet, counts as not the same.
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}
} // namespace

ExportOutcome SystemCommands::ExportSystem()
{
    host_.StoreAllDevices();
    if (const std::vector<std::string> leftOut = host_.DevicesOutsideRack();
        !leftOut.empty() && !host_.StoreLeavingOut(leftOut))
        return ExportOutcome::WentBack;
    const auto path = ChooseFileToStore();
    if (!path)
        return ExportOutcome::Cancelled;
    std::string text = host_.SaveSystemFile();
    // Measured before the move below, after which the text's size can no longer be relied on.
    const bool tooLarge = text.size() > sysfile::kMaxSystemFileBytes;
    std::string error;
    if (!sysfile::WriteSystemFile(*path, std::move(text), keys_, error)) {
        SV_LOG(base::LogWarning, "Sonvard3::ExportImportSystem: ERROR writing ", *path, ": ", error);
        host_.ReportError(tooLarge ? kTooLarge : kStoreError);
        return ExportOutcome::Failed;
    }
    // The file now holds just what the system holds, so a later save over it has nothing more to
    // lose and need not ask.
    if (opened_ && IsSameFile(*path, opened_->path))
        opened_->losses = {};
    return ExportOutcome::Stored;
}

std::optional<std::string> SystemCommands::ChooseFileToStore()
{
    const bool losing = opened_ && opened_->losses.Any();
    for (;;) {
        // The opened path is handed over only when a save would lose something, since only then
        // does the question below stand in for the selector's own.
        auto path = host_.ChooseSystemFile(true, losing ? opened_->path : std::string());
        if (!path || !losing || !IsSameFile(*path, opened_->path))
            return path;
        const ClearAnswer answer = host_.AskSaveOverLosing(*path, opened_->losses);
        if (answer == ClearAnswer::Yes)
            return path;
        if (answer == ClearAnswer::Cancel)
            return std::nullopt;
    }
}

void SystemCommands::LoadOpened(const std::string& path, std::unique_ptr<sysfile::SystemText> text)
{
    host_.SetMouseLock(true);
    const sysfile::LayoutLosses losses = host_.LoadSystemWithProgress(std::move(text));
    host_.SetMouseLock(false);
    if (opened_)
        *opened_ = {path, losses};
}

// Reads and checks a file before anything is cleared. A slot whose file cannot be read is
// named as missing; an import's unreadable file and a text that is not a system are errors.
std::unique_ptr<sysfile::SystemText> SystemCommands::ReadSystem(const std::string& path, bool slot)
{
    std::string error;
    std::unique_ptr<sysfile::SystemText> text = host_.ReadSystemFile(path, keys_, error);
    if (!text) {
        SV_LOG(base::LogNote, "Sonvard3::ExportImportSystem: ", path, ": ", error);
        if (slot)
            host_.Inform(kSlotMissing);
        else
            host_.ReportError(kLoadError);
        return nullptr;
    }
    if (!text->IsSystem()) {
        SV_LOG(base::LogNote, "Sonvard3::ExportImportSystem: ", path, ": not a system file of this mode");
        host_.ReportError(kLoadError);
        return nullptr;
    }
    return text;
}

bool SystemCommands::ImportSystem()
{
    const ClearAnswer answer = host_.AskClearSystem();
    if (answer == ClearAnswer::Cancel)
        return false;
    const auto path = host_.ChooseSystemFile(false, {});
    if (!path)
        return false;
    auto text = ReadSystem(*path, false);
    if (!text)
        return false;
    // Shown while the planned devices still exist; by now the file is known to hold a system.
    NoticeSpeakerChanges(true);
    host_.ClearSystem(answer);
    LoadOpened(*path, std::move(text));
    return true;
}

bool SystemCommands::LoadSystemSlot(int slot, const std::vector<std::string>& slots, bool autoUpdate)
{
    // Slots count from 1: with eight of them, 0 and 9 are refused and slot 1 reads slots[0].
    if (slot < 1 || slot > static_cast<int>(slots.size()))
        return false;
    const std::string& path = slots[size_t(slot - 1)];
    if (path.empty()) {
        host_.Inform("Empty Slot");
        return false;
    }
    // Unlike an import, a slot load asks no clearing question and does not call ClearSystem; the
    // load itself replaces the system.
    auto text = ReadSystem(path, true);
    if (!text)
        return false;
    LoadOpened(path, std::move(text));
    if (autoUpdate) {
        // LoadOpened has released the lock, so it is taken again for the merge, which releases it.
        host_.SetMouseLock(true);
        host_.SendConfigToNetwork();
    }
    return true;
}

bool SystemCommands::ReceiveConfigFromNetwork()
{
    if (!host_.HasRealDevice()) {
        host_.ReportHint("Please Scan Network first");
        return false;
    }
    if (!host_.Confirm("System will be cleared and rebuild by device. Are you sure?", QuestionButtons::OkCancel))
        return false;
    host_.ClearSystem(ClearAnswer::No);
    // The rebuilt system comes from no file, so the old path and losses must not raise the losing
    // question at the next export.
    if (opened_)
        *opened_ = {};
    host_.RebuildSystemByDevice();
    return true;
}

bool SystemCommands::AskStoreSystem()
{
    if (host_.HasPlacedDevice()) {
        for (;;) {
            const ClearAnswer answer = host_.AskYesNoCancel("Do you want to store the system?");
            if (answer == ClearAnswer::Cancel)
                return false;
            if (answer == ClearAnswer::No)
                break;
            // Cancelled and Failed match neither test below, so the loop asks again.
            const ExportOutcome outcome = ExportSystem();
            if (outcome == ExportOutcome::WentBack)
                return false;
            if (outcome == ExportOutcome::Stored)
                break;
        }
    }
    // Reached also when no device is placed, and covers real devices as well as planned ones.
    NoticeSpeakerChanges(false);
    return true;
}

void SystemCommands::NoticeSpeakerChanges(bool plannedOnly)
{
    const std::vector<int> changed = host_.SpeakerChangedDevices(plannedOnly);
    if (!changed.empty())
        host_.ShowDeviceSpeakerChanged(changed);
}

} // namespace shell
