#pragma once

// The updater's library runs: the default preset or speaker library of each marked device's type
// written into the device, entry by entry, up to ten devices at a time. Live-data polling stays
// off while a run goes on, until the user has closed its summary. The run succeeds when every
// marked device that could take part took the whole library: a device whose type ships no
// library of the kind is left out without changing the outcome, one that is gone or not
// connected fails the run. The summary names each marked device not updated, and why.
// Threading: UpdateThread runs on the main window's job queue worker, its device jobs on the
// run's pool; the handlers stay in the device map meanwhile (the view's mouse lock). The host's
// calls must be safe from there.

#include "base/UserText.h"
#include "firmware/UpdaterRunView.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace device {
class CDeviceHandler;
}
namespace model {
class CDispatchBase;
class DeviceObjectMap;
} // namespace model

namespace libraries {

enum class LibraryKind : int { Presets = 0, Speakers = 1 };

// The program as a library run sees it.
class LibraryRunHost {
public:
    virtual ~LibraryRunHost() = default;
    // Null when the device is gone.
    virtual device::CDeviceHandler* FindDeviceHandler(int devid) = 0;
    // The default library of a type name as its file holds it now; null when none is shipped.
    virtual std::shared_ptr<const model::DeviceObjectMap> DefaultLibrary(const std::string& typeName,
                                                                       LibraryKind kind) = 0;
    virtual bool HasDefaultLibrary(const std::string& typeName, LibraryKind kind) = 0;
    // The program-wide flag that stops the live-data polling: set by the run, cleared on the
    // GUI thread once its summary was closed.
    virtual void SetLibraryUpdateRunning(bool on) = 0;
    // Runs call on the GUI thread and returns when it has run (the update mute, the preset).
    virtual void RunOnGui(std::function<void()> call) = 0;
    virtual void Pause(int ms) = 0;
};

// The marked devices of a run: those taking part, and those left out with why, in grid order.
struct LibraryRunDevices {
    std::vector<int> taking;
    std::vector<firmware::FailedDevice> leftOut;
    // Of those left out, the devices that could not take part (gone, planned, not connected):
    // they make the run fail. The others' types ship no library of the kind.
    int unreachable = 0;
};

class LibraryRun {
public:
    static constexpr int kThreads = 10;

    LibraryRun(LibraryRunHost& host, firmware::UpdaterRunView& view, model::CDispatchBase& hub);

    // The marked rows (device id, type name) that take part: real, connected devices whose type
    // has a default library of the kind. The others are logged and left out.
    LibraryRunDevices TakePart(const std::vector<std::pair<int, std::string>>& marked, LibraryKind kind);
    // The run over the devices taking part; true when each of them took its library and no
    // marked device was unreachable.
    bool UpdateThread(const LibraryRunDevices& devices, LibraryKind kind);
    // One device; true when it took the whole library, else failure (when given) says why.
    bool DumpLibraryToDevice(int devid, LibraryKind kind, base::UserText* failure = nullptr);

private:
    void publishName(int devid, bool speakers, const std::string& text);

    LibraryRunHost& host_;
    firmware::UpdaterRunView& view_;
    model::CDispatchBase& hub_;
};

// The 16-byte name of a library in a device: its title cut to 14 characters followed by its
// version ("%02d"), cut or NUL-filled to 16 bytes.
std::vector<char> LibraryNameText(const std::string& title, const std::string& version);

} // namespace libraries
