#include "shell/SystemCommands.h"

#include "base/Log.h"
#include "model/CryptClass2.h"
#include "model/DescriptionFiles.h"
#include "platform/AtomicFile.h"
#include "sysfile/SystemFile.h"


namespace shell {

namespace {
const char* const kLoadError = "Error on loading system file";
const char* const kStoreError = "Error on storing system file";
} // namespace

bool IsWellFormedSystemText(const std::string& text) { return sysfile::IsSystemText(text); }

std::string SystemCommands::Encode(const std::string& text) const
{
    if (keys_.debugMode)
        return text;
    std::string out;
    if (model::CryptClass2().Crypt(out, text, keys_.fileKey) != 0)
        return {};
    return out;
}

bool SystemCommands::ExportSystem()
{
    host_.StoreAllDevices();
    const auto path = host_.ChooseSystemFile(true);
    if (!path)
        return false;
    const std::string bytes = Encode(host_.SaveSystemFile());
    std::string error;
    if (bytes.empty() || !platform::WriteFileAtomically(*path, bytes, error)) {
        SV_LOG(base::LogWarning, "Sonvard3::ExportImportSystem: ERROR writing ", *path, ": ", error);
        host_.ReportError(kStoreError);
        return false;
    }
    return true;
}

bool SystemCommands::ImportSystem()
{
    const ClearAnswer answer = host_.AskClearSystem();
    if (answer == ClearAnswer::Cancel)
        return false;
    const auto path = host_.ChooseSystemFile(false);
    if (!path)
        return false;
    std::string bytes;
    model::ReadFileBytes(*path, bytes);
    const std::string text = bytes.empty() ? std::string() : Encode(bytes);
    if (!IsWellFormedSystemText(text)) {
        host_.ReportError(kLoadError);
        return false;
    }
    host_.ClearSystem(answer);
    host_.SetMouseLock(true);
    host_.LoadSystemWithProgress(text);
    host_.SetMouseLock(false);
    return true;
}

bool SystemCommands::LoadSystemSlot(int slot, const std::vector<std::string>& slots, bool autoUpdate)
{
    if (slot < 1 || slot > static_cast<int>(slots.size()))
        return false;
    const std::string& path = slots[size_t(slot - 1)];
    if (path.empty()) {
        host_.Inform("Empty Slot");
        return false;
    }
    std::string bytes;
    model::ReadFileBytes(path, bytes);
    if (bytes.empty()) {
        host_.Inform("System File Not Found");
        return false;
    }
    host_.SetMouseLock(true);
    host_.LoadSystemWithProgress(Encode(bytes));
    host_.SetMouseLock(false);
    if (autoUpdate) {
        host_.SetMouseLock(true);
        host_.SendConfigToNetwork();
    }
    return true;
}

} // namespace shell
