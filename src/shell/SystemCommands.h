#pragma once

// The commands on the system as a whole: export and import of system files, the eight shortcut
// slots, rebuilding the system from the devices on the network and the store question when the
// program closes. System files go through the one store of sysfile (enciphered outside debug
// mode, written atomically). An import reads and checks the file before it clears the system, so
// a cancel or an unreadable file leaves the system as it was; write failures are reported. A file
// is read and parsed through the host, which does it off the GUI thread where it is large.
// Threading: GUI thread (the host's dialogs and the loading run there).

#include "sysfile/SystemFileStore.h"
#include "sysfile/SystemLoadReport.h"
#include "sysfile/SystemText.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace shell {

enum class ClearAnswer { Yes, No, Cancel };
enum class QuestionButtons { YesNo, OkCancel };
enum class ExportOutcome { Stored, Cancelled, Failed, WentBack };

// What the commands need of the main window.
class SystemCommandHost {
public:
    virtual ~SystemCommandHost() = default;
    // The clearing question (Yes: group parameters are cleared too; No: they stay).
    virtual ClearAnswer AskClearSystem() = 0;
    // A question with two buttons; true for Yes or OK.
    virtual bool Confirm(const std::string& question, QuestionButtons buttons) = 0;
    // A question with Yes, No and Cancel.
    virtual ClearAnswer AskYesNoCancel(const std::string& question) = 0;
    // The file selector; none when cancelled. A save's selector asks before it replaces a file,
    // except askedOver (when not empty): the commands ask about that one themselves.
    virtual std::optional<std::string> ChooseSystemFile(bool save, const std::string& askedOver) = 0;
    // An error: status text in red and an information box.
    virtual void ReportError(const std::string& text) = 0;
    // A hint: status text in green and an information box.
    virtual void ReportHint(const std::string& text) = 0;
    virtual void Inform(const std::string& text) = 0;
    // Asked before a system file is written that leaves out the devices named (those in no rack):
    // true stores the system without them, false goes back to the program to place them.
    virtual bool StoreLeavingOut(const std::vector<std::string>& devices) = 0;
    virtual void SetMouseLock(bool on) = 0;

    // Every device stores its rack-designer values.
    virtual void StoreAllDevices() = 0;
    // The system's text with its groups.
    virtual std::string SaveSystemFile() = 0;
    // Takes every device out of the system after the clearing question's answer.
    virtual void ClearSystem(ClearAnswer answer) = 0;
    // The system file at path (deciphered with keys) made ready to be loaded: read and parsed, off
    // the GUI thread where it is large, with the progress "Loading System ... " while the window
    // answers. Null, with the reason in error, when the file cannot be read.
    virtual std::unique_ptr<sysfile::SystemText> ReadSystemFile(const std::string& path,
                                                                const sysfile::SystemFileKeys& keys,
                                                                std::string& error) = 0;
    // Replaces the system by the one of the text, which it then drops (a large one takes a while
    // to free); what of its layout the rack layout does not hold (elements it had no room for,
    // texts it cut).
    virtual sysfile::LayoutLosses LoadSystemWithProgress(std::unique_ptr<sysfile::SystemText> text) = 0;
    // Asked before a save over the file the system was opened from, which holds parts of the
    // layout that the system does not: Yes saves over it (they are lost), No chooses another name.
    virtual ClearAnswer AskSaveOverLosing(const std::string& path, const sysfile::LayoutLosses& losses) = 0;
    // Merges the planned devices into the real ones; the merge releases the mouse lock.
    virtual void SendConfigToNetwork() = 0;

    // Whether a real device (found on the network) is known.
    virtual bool HasRealDevice() = 0;
    // Rebuilds groups and rack from the group records that all devices hold.
    virtual void RebuildSystemByDevice() = 0;
    // Whether a device stands in the rack.
    virtual bool HasPlacedDevice() = 0;
    // The devices that stand in no rack, which a system file does not hold, as "name (type)".
    virtual std::vector<std::string> DevicesOutsideRack() = 0;
    // The devices with speaker changes not yet stored: the planned ones only, or all.
    virtual std::vector<int> SpeakerChangedDevices(bool plannedOnly) = 0;
    // The speaker-changed notice; returns when the user closed it.
    virtual void ShowDeviceSpeakerChanged(const std::vector<int>& devids) = 0;
};

using sysfile::SystemFileKeys;

// The file the system was last opened from, and what of its layout the system does not hold: a
// save over it would lose that.
struct OpenedSystem {
    std::string path;
    sysfile::LayoutLosses losses;
};

class SystemCommands {
public:
    // opened is kept by the caller from one command to the next; without it no file is known.
    SystemCommands(SystemCommandHost& host, SystemFileKeys keys, OpenedSystem* opened = nullptr)
        : host_(host), keys_(std::move(keys)), opened_(opened)
    {
    }

    // A system that would leave devices out (those in no rack) names them before anything is
    // written, and goes on only when the user stores it without them. A save over the file the
    // system came from, when that holds more of the layout than the system, asks first.
    ExportOutcome ExportSystem();
    // True when a system was loaded.
    bool ImportSystem();
    // True when a system was loaded from the slot (1 to the number of slots).
    bool LoadSystemSlot(int slot, const std::vector<std::string>& slots, bool autoUpdate);
    // The speaker-changed notice for the devices that have unstored speaker changes (the planned
    // ones only: a clearing deletes them, while real devices keep their parameters); nothing
    // when there are none.
    void NoticeSpeakerChanges(bool plannedOnly);
    // "Receive Config from Network": the system rebuilt from the real devices, after a question.
    // True when it was rebuilt.
    bool ReceiveConfigFromNetwork();
    // The question at closing, asked while the window still shows. A cancelled file dialog or a
    // failed export asks again, so that a system is never lost silently. False when the user
    // chose Cancel, or went back to place the devices a system file leaves out: the program goes
    // on running.
    bool AskStoreSystem();

private:
    // The checked text of a system file, or none after the error was shown.
    std::unique_ptr<sysfile::SystemText> ReadSystem(const std::string& path, bool slot);
    // The file to store the system in; none when the user cancelled.
    std::optional<std::string> ChooseFileToStore();
    void LoadOpened(const std::string& path, std::unique_ptr<sysfile::SystemText> text);

    SystemCommandHost& host_;
    SystemFileKeys keys_;
    OpenedSystem* opened_;
};

} // namespace shell
