#pragma once

// The main window's updater: the "Updater" window filled from the device map and the library
// overview, its library and firmware runs on the window's job queue (the updater's view of them
// hands every call to the GUI thread), the flag that stops live-data polling during a library
// run, and the question after a network scan that offers the updater.
// Threading: made, used and destroyed on the GUI thread; the runs call the view and the hosts
// from the job queue worker and their pools.

#include "firmware/FirmwareConstants.h"
#include "firmware/UpdaterRunView.h"
#include "libraries/UpdaterRows.h"

#include <QPointer>
#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QWidget;

namespace comm {
class JobQueue;
}
namespace device {
class GuiExecutor;
class ProgressView;
} // namespace device
namespace iocp {
class IOCPPool;
}
namespace libraries {
class LibraryOverview;
}
namespace model {
class CDispatchBase;
}
namespace shell {
class DeviceSystem;
}

namespace app {

class Prompter;
class UpdaterC;

class UpdaterTools final : public firmware::UpdaterRunView {
public:
    struct Context {
        QWidget& window;
        const Prompter& prompter;
        device::GuiExecutor& gui;
        model::CDispatchBase& hub;
        iocp::IOCPPool& pool;
        comm::JobQueue& jobs;
        device::ProgressView& progress;
        const libraries::LibraryOverview& overview;
        std::string aesKey; // never logged
        int32_t manufacturerId = 0;
        std::function<bool()> isDebugMode;
        std::function<bool()> isManufacturerMode;
        // The main window's mouse lock (any thread).
        std::function<void(bool)> setMouseLock;
        // The device map; null before the window was first shown.
        std::function<shell::DeviceSystem*()> devices;
        firmware::FirmwareTimings timings{};
    };
    // The boxes the updater shows; texts are translated keys. Tests give their own.
    struct Prompts {
        std::function<void(const QString& title, const QString& text)> message;
        std::function<bool(const QString& title, const QString& text, const QString& yes, const QString& no)> question;
        // A run's summary and the devices that failed, a line each; unset: message, with the lines
        // under the text.
        std::function<void(const QString& title, const QString& text, const QStringList& failed)> summary = {};
        // A question naming devices, a line each: as many as the screen holds under its text and
        // how many more; unset: question, with every line under the text.
        std::function<bool(const QString& title, const QString& text, const QStringList& lines, const QString& yes,
                           const QString& no)>
            linesQuestion = {};
    };

    explicit UpdaterTools(Context context);
    ~UpdaterTools() override;

    // Tools > "Updater": fills the grid and shows the window.
    void ShowUpdateDlg();
    void FillGrid();
    // The device reports another firmware version: its row shows it (GUI thread).
    void DeviceVersionChanged(int devid);
    // The window's "Library" (0) and "Speaker" (1), and "Firmware".
    void UpdateLibrary(int kind);
    void UpdateFirmware();
    // After a scan created its devices: offers the updater when a device needs an update, naming
    // the devices that do.
    void AskForUpdatesCB(bool informUpdate);
    // Set while a library run goes on: the model handlers' live-data polling pauses. Any thread.
    bool IsLibraryUpdateRunning() const { return libraryUpdateRunning_; }

    UpdaterC& Window();
    void SetPrompts(Prompts prompts) { prompts_ = std::move(prompts); }
    // The waits of the firmware updates (tests shorten them).
    void SetTimings(const firmware::FirmwareTimings& timings) { context_.timings = timings; }

    // UpdaterRunView (any thread).
    void SetProgress(int devid, int code, int total) override;
    void SetProgressText(int devid, const std::string& text, firmware::RowColour colour) override;
    void StartBusy(const std::string& text) override;
    void StartProgress(int total, const std::string& text) override;
    void EndProgress() override;
    void SetMouseLock(bool on) override;
    void Message(const std::string& title, const base::UserText& text) override;
    void EndRun(firmware::RunEnd end) override;

private:
    class FirmwareHost;
    class LibraryHost;

    QStringList devicesNeedingUpdate();
    // The grid's rows as the devices' records stand now.
    std::vector<libraries::UpdaterRow> currentRows() const;
    // "name, serial n, address: what failed" for each device, in the user's language.
    QStringList failedLines(const std::vector<firmware::FailedDevice>& failed) const;
    // A box with the devices a run did not update under its text.
    void showSummary(const QString& title, const QString& text, const QStringList& failed);
    void onGui(std::function<void()> call);
    void showInTurn(std::function<void()> box);

    Context context_;
    Prompts prompts_;
    QPointer<UpdaterC> window_;
    std::atomic<bool> libraryUpdateRunning_{false};
    // The runs' boxes waiting for the one open to close (GUI thread).
    std::deque<std::function<void()>> boxes_;
    bool showingBoxes_ = false;
    std::unique_ptr<FirmwareHost> firmwareHost_;
    std::unique_ptr<LibraryHost> libraryHost_;
};

} // namespace app
