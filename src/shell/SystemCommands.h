#pragma once

// The commands on the system as a whole: export and import of system files, the eight shortcut
// slots. Outside debug mode a system file is stored enciphered with the manufacturer's file
// key, in debug mode plain. An import reads and checks the file before it clears the system, so
// a cancel or an unreadable file leaves the system as it was; write failures are reported.
// Threading: GUI thread (the host's dialogs and the loading run there).

#include <optional>
#include <string>
#include <vector>

namespace shell {

enum class ClearAnswer { Yes, No, Cancel };

// What the commands need of the main window.
class SystemCommandHost {
public:
    virtual ~SystemCommandHost() = default;
    // The clearing question (Yes: group parameters are cleared too; No: they stay).
    virtual ClearAnswer AskClearSystem() = 0;
    // The file selector; none when cancelled.
    virtual std::optional<std::string> ChooseSystemFile(bool save) = 0;
    // An error: status text in red and an information box.
    virtual void ReportError(const std::string& text) = 0;
    virtual void Inform(const std::string& text) = 0;
    virtual void SetMouseLock(bool on) = 0;

    // Every device stores its rack-designer values.
    virtual void StoreAllDevices() = 0;
    // The system's text with its groups.
    virtual std::string SaveSystemFile() = 0;
    // Takes every device out of the system after the clearing question's answer.
    virtual void ClearSystem(ClearAnswer answer) = 0;
    // Replaces the system by the one of the text.
    virtual void LoadSystemWithProgress(const std::string& text) = 0;
    virtual void SendConfigToNetwork() = 0;
};

struct SystemFileKeys {
    std::string fileKey;
    bool debugMode = false; // plain files
};

class SystemCommands {
public:
    SystemCommands(SystemCommandHost& host, SystemFileKeys keys) : host_(host), keys_(std::move(keys)) {}

    // True when the file was written.
    bool ExportSystem();
    // True when a system was loaded.
    bool ImportSystem();
    // True when a system was loaded from the slot (1 to the number of slots).
    bool LoadSystemSlot(int slot, const std::vector<std::string>& slots, bool autoUpdate);

    // The file's bytes from the system text and back (the cipher works both ways).
    std::string Encode(const std::string& text) const;

private:
    SystemCommandHost& host_;
    SystemFileKeys keys_;
};

// A text that begins as a system file; a damaged one loads as far as it can be read.
bool IsWellFormedSystemText(const std::string& text);

} // namespace shell
