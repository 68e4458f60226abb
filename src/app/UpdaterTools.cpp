/*
 * Connects the updater window with the library and firmware runs: it collects the device rows,
 * starts a run on the job queue for the marked devices, and is the view that the run reports to.
 * The two hosts give a run its devices, libraries, paths and pauses, while progress, messages and
 * the end are handed on to the GUI thread. Messages and closing summaries of the runs pass through
 * one queue, one box at a time, and EndRun finishes by filling the grid again.
 */
#include "app/UpdaterTools.h"

#include "app/LinesWithinScreen.h"
#include "app/MainProgress.h"
#include "app/Prompter.h"
#include "app/Tr.h"
#include "app/UpdaterC.h"
#include "base/Log.h"
#include "comm/JobQueue.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/GuiExecutor.h"
#include "device/ProgressView.h"
#include "firmware/ComFirmwareLink.h"
#include "firmware/FirmwareRun.h"
#include "libraries/LibraryIndex.h"
#include "libraries/LibraryOverview.h"
#include "libraries/LibraryRun.h"
#include "libraries/UpdaterRows.h"
#include "shell/DeviceSystem.h"

#include <QMessageBox>
#include <QPushButton>

namespace app {

namespace {
// The time between the request to disconnect and the start of the firmware run.
constexpr int kDisconnectPauseMs = 1000;
constexpr int kExitCode = 9999;
// Failed devices named in a summary's text; a longer list is whole in its details.
constexpr int kNamedFailures = 20;
// Devices named in the question that offers the updater.
constexpr int kNamedDevices = 12;

// A summary's text with a line per failed device under it.
QString WithLines(const QString& text, const QStringList& lines)
{
    // "Done" with the lines A and B becomes "Done", an empty line, A and B; without lines the text
    // stays as it is.
    return lines.isEmpty() ? text : text + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n'));
}

// A run's summary names every device that failed: a long list shows its first ones in the text,
// as many as the screen holds, and all of them in the box's details, where they scroll.
void ShowSummary(const Prompter& prompter, QWidget* parent, const QString& title, const QString& text,
                 const QStringList& failed)
{
    // In an automatic run the whole list is printed and no box is opened, since exec() would wait
    // for a user.
    if (prompter.IsAutomatic())
        return prompter.Information(parent, WithLines(text, failed));
    QMessageBox box(QMessageBox::Information, title, QString(), QMessageBox::Ok, parent);
    box.setObjectName("UpdaterSummary");
    NameLinesWithinScreen(box, text, failed, kNamedFailures);
    box.exec();
}

// A question with the lines it names under its text, as many as the screen holds.
bool Ask(QWidget* parent, const QString& title, const QString& text, const QStringList& lines, const QString& yes,
         const QString& no)
{
    QMessageBox box(QMessageBox::Question, title, QString(), QMessageBox::NoButton, parent);
    QPushButton* confirm = box.addButton(yes, QMessageBox::AcceptRole);
    box.addButton(no, QMessageBox::RejectRole);
    NameLinesWithinScreen(box, text, lines, kNamedDevices);
    box.exec();
    // Closing the box with Escape picks the button with the reject role, so anything but a press
    // of the first button is a no.
    return box.clickedButton() == confirm;
}

QColor ColourOf(firmware::RowColour colour)
{
    switch (colour) {
    case firmware::RowColour::Blue: return QColor(0, 0, 255);
    case firmware::RowColour::Red: return QColor(255, 0, 0);
    case firmware::RowColour::Green: return QColor(0, 255, 0);
    // An invalid colour, which leaves the bar its own.
    default: return {};
    }
}
} // namespace

// The devices and releases of a firmware run.
class UpdaterTools::FirmwareHost final : public firmware::FirmwareRunHost {
public:
    // Holds a reference to the context, which therefore has to outlive the host.
    explicit FirmwareHost(const Context& context) : context_(context) {}

    bool FindDevice(int devid, firmware::RunDevice& out) override
    {
        // The device system is asked for at each call and not kept, since there may be none at the
        // time.
        shell::DeviceSystem* devices = context_.devices();
        device::CDeviceHandler* handler = devices ? devices->FindDeviceHandler(devid) : nullptr;
        // out stays untouched when the device is not found.
        if (!handler)
            return false;
        const device::DeviceInfo info = handler->GetDeviceInfo();
        out.ethernet = info.Con.Kind == device::ConEthernet;
        out.ip = info.Con.IpToString();
        out.type = info.Type;
        return true;
    }
    std::string FirmwareConfigPath(int32_t type) override
    {
        const auto index = context_.overview.Index();
        // An empty path means that there is no index yet or that it knows no firmware for this
        // type.
        if (!index)
            return {};
        const libraries::FirmwareInfo* info = index->FindFirmwareOfType(type);
        return info ? index->FirmwareFolder() + "/" + info->configFile : std::string();
    }
    std::unique_ptr<firmware::FwUpdateBase> MakeEngine(const std::string&) override
    {
        return firmware::MakeComEngine(context_.pool, context_.gui, context_.timings);
    }
    int32_t ManufacturerId() override { return context_.manufacturerId; }
    int CheckMask() override
    {
        return firmware::CheckMaskForMode(context_.isDebugMode(), context_.isManufacturerMode());
    }
    int32_t Today() override { return firmware::TodayUtcDate(); }
    void TakeUpAgain(int devid) override
    {
        // The call takes a copy of the devices function and the id, and nothing of the host. The
        // device system is looked up when the call runs on the GUI thread, and a device that is
        // gone by then is passed over.
        context_.gui.RunOnGuiThread([devices = context_.devices, devid] {
            if (shell::DeviceSystem* map = devices())
                map->AwaitReturn(devid);
        });
    }
    void LeaveDisconnected(int devid) override
    {
        // For a device the run leaves disconnected; like TakeUpAgain it finds the handler on the
        // GUI thread, at the time the call runs.
        context_.gui.RunOnGuiThread([devices = context_.devices, devid] {
            shell::DeviceSystem* map = devices();
            if (device::CDeviceHandler* handler = map ? map->FindDeviceHandler(devid) : nullptr)
                handler->StayDisconnected();
        });
    }
    void LeaveUnreached(int devid) override
    {
        // The counterpart for a device the run could not reach: the handler is told to wait and
        // not to stay disconnected.
        context_.gui.RunOnGuiThread([devices = context_.devices, devid] {
            shell::DeviceSystem* map = devices();
            if (device::CDeviceHandler* handler = map ? map->FindDeviceHandler(devid) : nullptr)
                handler->AwaitUnreached();
        });
    }

private:
    const Context& context_;
};

// The devices and default libraries of a library run.
class UpdaterTools::LibraryHost final : public libraries::LibraryRunHost {
public:
    // running is the owner's flag, atomic because the run on the job queue sets it while other
    // threads may read it.
    LibraryHost(const Context& context, std::atomic<bool>& running) : context_(context), running_(running) {}

    device::CDeviceHandler* FindDeviceHandler(int devid) override
    {
        shell::DeviceSystem* devices = context_.devices();
        return devices ? devices->FindDeviceHandler(devid) : nullptr;
    }
    std::shared_ptr<const model::DeviceObjectMap> DefaultLibrary(const std::string& typeName,
                                                               libraries::LibraryKind kind) override
    {
        return kind == libraries::LibraryKind::Speakers ? context_.overview.FindSpeakerLibrary(typeName)
                                                        : context_.overview.FindPresetLibrary(typeName);
    }
    bool HasDefaultLibrary(const std::string& typeName, libraries::LibraryKind kind) override
    {
        const auto index = context_.overview.Index();
        // Without an index no type has a default library, so the answer is false.
        return index && (kind == libraries::LibraryKind::Speakers ? index->HasSpeakerLibrary(typeName)
                                                                  : index->HasPresetLibrary(typeName));
    }
    void SetLibraryUpdateRunning(bool on) override { running_ = on; }
    void RunOnGui(std::function<void()> call) override { context_.gui.CallAndWait(std::move(call)); }
    void Pause(int ms) override { context_.jobs.Pause(ms); }

private:
    const Context& context_;
    std::atomic<bool>& running_;
};

// The members are built from context_, not from the parameter, which is empty after the move. Both
// hosts keep references to context_, and the library host one to libraryUpdateRunning_, so they
// must not outlive this object.
UpdaterTools::UpdaterTools(Context context)
    : context_(std::move(context)), window_(new UpdaterC(&context_.window)),
      firmwareHost_(std::make_unique<FirmwareHost>(context_)),
      libraryHost_(std::make_unique<LibraryHost>(context_, libraryUpdateRunning_))
{
    window_->setWindowFlag(Qt::Window);
    window_->SetActions({[this](int kind) { UpdateLibrary(kind); }, [this] { UpdateFirmware(); },
                         [this](int devid, const std::string& name) {
                             // Refuses a name that is empty, that another device has, or that
                             // SetDeviceName turns down. If device 3 is called "Hall", renaming
                             // device 7 to "Hall" gives false and the window puts the old name
                             // back. The device itself is left out of the search, or its own name
                             // would count as taken.
                             shell::DeviceSystem* devices = context_.devices();
                             if (!devices)
                                 return false;
                             for (int other : devices->GetDeviceIds()) {
                                 device::DeviceInfo info;
                                 if (other != devid && devices->GetDeviceInfo(other, info) == 0 && info.UserName == name)
                                     return false;
                             }
                             return !name.empty() && devices->SetDeviceName(devid, name);
                         },
                         [this](const QString& text) { prompts_.message(QString(), text); }});
    // The prompts capture the prompter and the window and not this object, so they need those two
    // to exist when they are called.
    const Prompter& prompter = context_.prompter;
    QWidget* parent = window_;
    prompts_.message = [&prompter, parent](const QString& title, const QString& text) {
        if (prompter.IsAutomatic())
            return prompter.Information(parent, text);
        QMessageBox::information(parent, title, text);
    };
    prompts_.summary = [&prompter, parent](const QString& title, const QString& text, const QStringList& failed) {
        ShowSummary(prompter, parent, title, text, failed);
    };
    prompts_.question = [&prompter, parent](const QString& title, const QString& text, const QString& yes,
                                            const QString& no) {
        // In an automatic run a question counts as declined without being shown, so with these
        // prompts UpdateFirmware stops before it disconnects a device.
        return !prompter.IsAutomatic() && Ask(parent, title, text, {}, yes, no);
    };
    prompts_.linesQuestion = [&prompter, parent](const QString& title, const QString& text, const QStringList& lines,
                                                 const QString& yes, const QString& no) {
        return !prompter.IsAutomatic() && Ask(parent, title, text, lines, yes, no);
    };
}

// The window is a child of the main window, which may have deleted it before; window_ is null then
// and the delete does nothing.
UpdaterTools::~UpdaterTools() { delete window_.data(); }

UpdaterC& UpdaterTools::Window() { return *window_; }

void UpdaterTools::onGui(std::function<void()> call) { context_.gui.RunOnGuiThread(std::move(call)); }

void UpdaterTools::ShowUpdateDlg()
{
    FillGrid();
    // From another thread only the refill is passed on; the window has to be opened on the GUI
    // thread.
    if (!context_.gui.IsGuiThread())
        return;
    // open() returns at once, while exec() would hold the caller until the window closes.
    window_->open();
    window_->raise();
}

// Collects all devices, each with the note whether it is physical, and leaves the choice to
// UpdaterRows. Without a device system the list is empty, and without an index a null pointer is
// passed on.
std::vector<libraries::UpdaterRow> UpdaterTools::currentRows() const
{
    std::vector<std::pair<device::DeviceInfo, bool>> devices;
    if (shell::DeviceSystem* map = context_.devices())
        for (int devid : map->GetDeviceIds())
            if (device::CDeviceHandler* handler = map->FindDeviceHandler(devid))
                devices.emplace_back(handler->GetDeviceInfo(), handler->IsPhysical());
    const auto index = context_.overview.Index();
    return libraries::UpdaterRows(devices, index.get());
}

void UpdaterTools::FillGrid()
{
    // The rows are collected on the caller's thread and travel by value. The window pointer is
    // tested when the call runs, because the window may be deleted in between.
    onGui([window = window_, rows = currentRows()] {
        if (window)
            window->Fill(rows);
    });
}

void UpdaterTools::DeviceVersionChanged(int devid)
{
    // A closed window is filled anew when it opens.
    if (!window_ || !window_->isVisible())
        return;
    // Goes through ShowRecord and not Fill, which would clear every mark and bar while a run may
    // be reporting to them.
    for (const libraries::UpdaterRow& row : currentRows())
        if (row.devid == devid)
            window_->ShowRecord(row);
}

void UpdaterTools::UpdateLibrary(int kind)
{
    // Kind 1 means speakers; any other value means presets.
    const auto libraryKind = kind == 1 ? libraries::LibraryKind::Speakers : libraries::LibraryKind::Presets;
    libraries::LibraryRun run(*libraryHost_, *this, context_.hub);
    // Splits the marked devices into those that take part and those left out with a reason. If
    // none takes part, the summary lists the reasons and no job is started.
    libraries::LibraryRunDevices devices = run.TakePart(window_->MarkedRows(), libraryKind);
    if (devices.taking.empty()) {
        showSummary(T("Library Update"),
                    T("No device to update. Check if device is marked, is Online and Library is available for Update!"),
                    failedLines(devices.leftOut));
        return;
    }
    // The first run object ends with this method, so the job makes its own and owns the device
    // list. The devices left out travel in that list as well.
    context_.jobs.Do([this, devices = std::move(devices), libraryKind] {
        libraries::LibraryRun(*libraryHost_, *this, context_.hub).UpdateThread(devices, libraryKind);
    });
}

void UpdaterTools::UpdateFirmware()
{
    shell::DeviceSystem* devices = context_.devices();
    std::vector<int> devids;
    for (const auto& [devid, typeName] : window_->MarkedRows()) {
        device::CDeviceHandler* handler = devices ? devices->FindDeviceHandler(devid) : nullptr;
        // Marks may be older than the device list: a device that has gone, or that is not
        // physical, is dropped without a message.
        if (handler && handler->IsPhysical())
            devids.push_back(devid);
    }
    SV_LOG(base::LogInfo, "UpdaterC::UpdateFirmware. Updating ", static_cast<int>(devids.size()));
    if (devids.empty()) {
        prompts_.message(T("Firmware Update"),
                         T("No device to update. Check if device is marked and Firmware is available for Update!"));
        return;
    }
    // The question comes first: a cancelled update leaves every connection as it was.
    if (!prompts_.question(T("Firmware Update"),
                           T("For updating firmware the connections will be closed. Please keep devive ON while updating!"),
                           T("Ok"), T("Cancel")))
        return;
    // Every device is let go for its flash, connected or on its way back after a loss, and loses
    // its retries: no link of the program's meets the flash, and none follows a flash that stops
    // part way.
    for (int devid : devids)
        if (device::CDeviceHandler* handler = devices->FindDeviceHandler(devid))
            handler->ChangeDeviceState(device::CDS_DISCONNECT, 0);
    // Locked before the job is queued, so that no click reaches the window during the pause that
    // follows.
    SetMouseLock(true);
    context_.jobs.Do([this, devids = std::move(devids)] {
        // Pausing inside the job gives the devices time to disconnect while the GUI thread goes
        // on.
        context_.jobs.Pause(kDisconnectPauseMs);
        // The run gets ids and not handlers, so each device is looked up afresh through the host
        // after the pause.
        firmware::FirmwareRun(*firmwareHost_, *this, context_.aesKey).UpdateFirmwareWQ(devids);
    });
}

// The real devices whose libraries or firmware differ from what the program ships, each as
// "name (type): what they need", in the user's language. Planned devices are not asked about:
// the updater does not list them.
QStringList UpdaterTools::devicesNeedingUpdate()
{
    QStringList lines;
    shell::DeviceSystem* devices = context_.devices();
    const auto index = context_.overview.Index();
    if (!devices || !index)
        return lines;
    for (int devid : devices->GetDeviceIds()) {
        const device::CDeviceHandler* handler = devices->FindDeviceHandler(devid);
        if (!handler || !handler->IsPhysical())
            continue;
        const device::DeviceInfo info = handler->GetDeviceInfo();
        // A state of 2 is the one the grid paints red. A device with preset and firmware at 2
        // gives a line such as "Hall (type): Preset, Firmware"; one without a 2 gives no line.
        const libraries::VersionStates states = index->CheckVersion(info);
        QStringList needs;
        if (states.preset == 2)
            needs << T("Preset");
        if (states.speaker == 2)
            needs << T("Speaker");
        if (states.firmware == 2)
            needs << T("Firmware");
        if (!needs.isEmpty())
            lines << QStringLiteral("%1 (%2): %3")
                         .arg(QString::fromStdString(info.UserName), QString::fromStdString(info.DevName),
                              needs.join(QStringLiteral(", ")));
    }
    return lines;
}

// The question names the devices: a long list shows its first ones and how many more there are.
void UpdaterTools::AskForUpdatesCB(bool informUpdate)
{
    if (!informUpdate)
        return;
    QStringList devices = devicesNeedingUpdate();
    if (devices.isEmpty())
        return;
    const QString text = T("One or more devices need Preset, Speaker or Firmware Update.");
    // Prompts without linesQuestion get the same lines inside the text of the plain question,
    // there without a limit on their number.
    if (prompts_.linesQuestion ? prompts_.linesQuestion(T("Update"), text, devices, T("Update"), T("Cancel"))
                               : prompts_.question(T("Update"), WithLines(text, devices), T("Update"), T("Cancel")))
        ShowUpdateDlg();
}

// UpdaterRunView --------------------------------------------------------------------------------

void UpdaterTools::SetProgress(int devid, int code, int total)
{
    // The run calls this from its own thread. The values are copied and the window is tested on
    // the GUI thread, so a report that arrives after the window has gone is dropped.
    onGui([window = window_, devid, code, total] {
        if (window)
            window->SetProgress(devid, code, total);
    });
}

void UpdaterTools::SetProgressText(int devid, const std::string& text, firmware::RowColour colour)
{
    // The text stays a key until it is shown, so it is looked up in the language current at that
    // moment.
    context_.gui.CallAndWait([window = window_, devid, text, colour] {
        if (window)
            window->SetProgressText(devid, T(text), ColourOf(colour));
    });
}

void UpdaterTools::StartBusy(const std::string& text) { StartProgress(0, text); }

void UpdaterTools::StartProgress(int total, const std::string& text)
{
    // The posted call uses this object's context, so the object has to exist until the call has
    // run.
    onGui([this, total, text] { OpenProgress(context_.progress, total, T(text).toStdString()); });
}

void UpdaterTools::EndProgress()
{
    onGui([this] { context_.progress.Close(); });
}

void UpdaterTools::SetMouseLock(bool on)
{
    // Two locks go on and off together: the owner's through the context, and the updater window's
    // own, by which it lets mouse events pass. Each call with true needs a later one with false.
    context_.setMouseLock(on);
    onGui([window = window_, on] {
        if (window)
            window->setAttribute(Qt::WA_TransparentForMouseEvents, on);
    });
}

// A box runs its own event loop: one posted while another is open waits for it to close, so
// the boxes show in the order the runs posted them.
void UpdaterTools::showInTurn(std::function<void()> box)
{
    onGui([this, box = std::move(box)]() mutable {
        // boxes_ and showingBoxes_ are touched on the GUI thread alone, so they need no lock.
        boxes_.push_back(std::move(box));
        // While box A is open, its event loop may run this for B and C. Both are queued and return
        // here at once; when A closes, the loop below, still running from the first call, shows B
        // and then C.
        if (showingBoxes_)
            return;
        showingBoxes_ = true;
        while (!boxes_.empty()) {
            // Taken out of the queue before it runs, because new boxes may be added while it is
            // open.
            const std::function<void()> next = std::move(boxes_.front());
            boxes_.pop_front();
            next();
        }
        showingBoxes_ = false;
    });
}

void UpdaterTools::Message(const std::string& title, const base::UserText& text)
{
    // Title and text are translated when the box's turn comes, not when the run posts it.
    showInTurn([this, title, text] { prompts_.message(T(title), T(text)); });
}

QStringList UpdaterTools::failedLines(const std::vector<firmware::FailedDevice>& failed) const
{
    QStringList lines;
    shell::DeviceSystem* devices = context_.devices();
    for (const firmware::FailedDevice& device : failed) {
        // The id stands for the name when neither the window nor the device system knows the
        // device; serial and address are empty then.
        QString name = QString::number(device.devid);
        QString serial;
        QString address;
        // The window's row comes first, so that the summary uses the name the user sees in the
        // grid, also for a device that is no longer in the system.
        if (const libraries::UpdaterRow* row = window_ ? window_->RowOf(device.devid) : nullptr) {
            name = QString::fromStdString(row->userName);
            serial = QString::number(row->serial);
            address = QString::fromStdString(row->ip);
        } else if (device::CDeviceHandler* handler = devices ? devices->FindDeviceHandler(device.devid) : nullptr) {
            const device::DeviceInfo info = handler->GetDeviceInfo();
            name = QString::fromStdString(info.UserName);
            serial = QString::number(info.Serial);
            address = QString::fromStdString(info.Con.IpToString());
        }
        // A device left partly written waits for the user, who is told how to take it up again, as
        // is one the run could not reach.
        const QString line = device.leftDisconnected
                                 ? T("%1, serial %2, %3: %4. It stays disconnected: restart it, then choose "
                                     "Reconnect in its menu.")
                             : device.unreached ? T("%1, serial %2, %3: %4. Check that it is switched on and "
                                                    "connected, then choose Reconnect in its menu.")
                                                : T("%1, serial %2, %3: %4");
        // All four values go in with one call: a device name that itself contains "%2" stays as it
        // is, while a chain of single calls would fill it in.
        lines << line.arg(name, serial, address, T(device.what));
    }
    return lines;
}

void UpdaterTools::showSummary(const QString& title, const QString& text, const QStringList& failed)
{
    // Prompts without a summary get the failed devices as lines in a plain message.
    if (prompts_.summary)
        prompts_.summary(title, text, failed);
    else
        prompts_.message(title, WithLines(text, failed));
}

void UpdaterTools::EndRun(firmware::RunEnd end)
{
    // Queued like the messages, so the summary comes after those the run has posted before it.
    showInTurn([this, end = std::move(end)] {
        showSummary(T(end.title), T(end.text), failedLines(end.failed));
        // The window is tested after the question, since it may be deleted while the box is open.
        // Yes ends the window with kExitCode as its result, which tells this end from a plain
        // Close.
        if (end.askExit && prompts_.question(T("Exit Updater"), T("Do you want to Exit Updater?"), T("Yes"), T("No"))
            && window_)
            window_->done(kExitCode);
        // The run's follow-up waits until the user has closed both boxes.
        if (end.afterClosed)
            end.afterClosed();
        // Comes last because filling clears the marks and bars and may change the names that
        // failedLines has just read.
        FillGrid();
    });
}

} // namespace app
