#pragma once

// What the preset, speaker, setting and library operations of a device handler need of the
// main window: file selectors, message boxes, the progress window, the GUI-files key, the
// program folder, the default libraries of each device type and the handler map. The
// application shell implements it with its dialogs; tests use a small fake.
// Threading: ChooseOpenFile and ChooseSaveFile are called on the GUI thread. The others may be
// called from any thread; Exclamation and ErrorPrompt never block a caller off the GUI thread
// (the box opens later on the GUI thread).

#include <memory>
#include <string>

namespace model {
class DeviceObjectMap;
}

namespace device {

class CDeviceHandler;

// One file selector as an operation sets it up.
struct FileSelector {
    std::string title;
    std::string typeName;
    std::string patterns;          // blank-separated, "*.prs *.cprs"
    std::string defaultExtension;  // "*.cprs"
    std::string folder;
    std::string fileName;          // preset name, may be empty
};

class DeviceFileServices {
public:
    virtual ~DeviceFileServices() = default;

    // The chosen file with its full path; empty when the user cancelled.
    virtual std::string ChooseOpenFile(const FileSelector& selector) = 0;
    virtual std::string ChooseSaveFile(const FileSelector& selector) = 0;

    virtual void Exclamation(const std::string& text) = 0;
    // The "Error" prompt with its one "Ok" button.
    virtual void ErrorPrompt(const std::string& text) = 0;
    // Text of the translation table for an English key.
    virtual std::string Translate(const std::string& text) const = 0;

    virtual void StartProgress(int total, const std::string& text) = 0;
    virtual void SetProgress(int position, int total, const std::string& text) = 0;
    virtual void EndProgress() = 0;
    // Whether the user cancelled the progress window since the last StartProgress. Any thread.
    virtual bool IsProgressCanceled() const { return false; }

    // The key of the enciphered user files. Never logged.
    virtual std::string GetGuiFilesKey() const = 0;
    // The folder of the program file, with "/" separators and no trailing "/".
    virtual std::string GetProgramFolder() const = 0;

    virtual CDeviceHandler* FindDeviceHandler(int devid) = 0;
    // The default libraries of a device type name; null when there is none.
    virtual std::shared_ptr<const model::DeviceObjectMap> FindDefaultPresetLibrary(const std::string& devName) const = 0;
    virtual std::shared_ptr<const model::DeviceObjectMap> FindDefaultSpeakerLibrary(
        const std::string& devName) const = 0;
};

} // namespace device
