/*
 * Answers the system commands' questions with message boxes and file dialogs, and passes their
 * work on to the main window, which holds the devices and the layout. Every question that opens
 * its own box first checks for an automatic run, where its text goes to the prompter instead and a
 * fixed answer comes back. Importing takes two calls: ReadSystemFile parses on a worker without
 * touching the system, then LoadSystemWithProgress clears the system and builds the new one on the
 * GUI thread. The device queries check HasDevices before they touch Devices, so without devices
 * they answer false or an empty list.
 */
#include "app/WindowSystemCommands.h"

#include "app/DesignerHost.h"
#include "app/DeviceViews.h"
#include "app/FileDialogFolder.h"
#include "app/NoRackBox.h"
#include "app/Prompter.h"
#include "app/Sonvard3.h"
#include "app/Tr.h"
#include "app/WorkAside.h"
#include "base/Log.h"
#include "device/CDeviceHandler.h"
#include "rack/LayoutBudget.h"
#include "shell/DeviceSystem.h"
#include "widgets/ScaledFileDialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QThreadPool>

#include <algorithm>

namespace app {

namespace {
constexpr int kStatusMs = 5000;
constexpr int kRed = 255;
constexpr int kGreen = 0x00FF00;

// Compares canonical paths, so a link or a path with ".." in it still matches its target. The
// canonical path of a file that does not exist is empty; without the check for that, two different
// missing files would count as the same one.
bool IsSameFile(const QString& a, const QString& b)
{
    const QString canonical = QFileInfo(a).canonicalFilePath();
    return !canonical.isEmpty() && canonical == QFileInfo(b).canonicalFilePath();
}

// The file chooser of the system files. A save's chooser asks before it replaces a file, except
// the one the commands ask about themselves, so that a save over it asks one question.
class SystemFileDialog : public widgets::ScaledFileDialog {
public:
    SystemFileDialog(QWidget* parent, const QString& caption, const QString& folder, QString askedOver)
        : widgets::ScaledFileDialog(parent, caption, folder), askedOver_(std::move(askedOver))
    {
    }

protected:
    // The option is set on each accept, both on and off, because the dialog stays open when the
    // user declines to replace a file and the next name may be a different one. With an empty
    // askedOver_ the dialog asks about every existing file itself.
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        const bool asked = !askedOver_.isEmpty() && !chosen.isEmpty() && IsSameFile(chosen.front(), askedOver_);
        setOption(QFileDialog::DontConfirmOverwrite, asked);
        QFileDialog::accept();
    }

private:
    const QString askedOver_;
};

// What a save over file loses, one sentence per kind of loss.
QString LossesText(const QString& file, const sysfile::LayoutLosses& losses)
{
    // The two kinds of loss are told independently. With leftOut 3 and cut 1 the text has two
    // sentences, the plural one about 3 elements and the singular one about a cut text; with both
    // at 0 it is empty.
    QStringList told;
    if (losses.leftOut == 1)
        told << T("%1 holds 1 more text, rack or bitmap than the rack layout could open from it: saving over it loses "
                  "it.")
                    .arg(file);
    else if (losses.leftOut > 1)
        told << T("%1 holds %2 more texts, racks and bitmaps than the rack layout could open from it: saving over it "
                  "loses them.")
                    .arg(file)
                    .arg(losses.leftOut);
    const auto most = static_cast<qulonglong>(rack::kMaxElementTextBytes);
    if (losses.cut == 1)
        told << T("%1 holds a text longer than %2 bytes, which the rack layout cut when it opened it: saving over it "
                  "loses its end.")
                    .arg(file)
                    .arg(most);
    else if (losses.cut > 1)
        told << T("%1 holds %2 texts longer than %3 bytes, which the rack layout cut when it opened them: saving over "
                  "it loses their ends.")
                    .arg(file)
                    .arg(losses.cut)
                    .arg(most);
    return told.join(' ');
}
} // namespace

// By the wording of the question No still removes the devices and keeps the group parameters; only
// Cancel aborts. So the answer No of an automatic run is not a refusal here, unlike in Confirm.
// Escape or closing the box counts as Cancel.
shell::ClearAnswer WindowSystemCommands::AskClearSystem()
{
    const QString question = T("With YES you remove all devices from system and group parameters are cleared. With NO "
                               "devices are removed but group parameters are keeped. With cancel you can abort.");
    if (window_.Prompts().IsAutomatic()) {
        window_.Prompts().Information(&window_, question);
        return shell::ClearAnswer::No;
    }
    const auto answer = QMessageBox::question(&window_, window_.windowTitle(), question,
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (answer == QMessageBox::Yes)
        return shell::ClearAnswer::Yes;
    return answer == QMessageBox::No ? shell::ClearAnswer::No : shell::ClearAnswer::Cancel;
}

bool WindowSystemCommands::Confirm(const std::string& question, shell::QuestionButtons buttons)
{
    if (window_.Prompts().IsAutomatic()) {
        window_.Prompts().Information(&window_, T(question));
        return false;
    }
    const bool okCancel = buttons == shell::QuestionButtons::OkCancel;
    // The same two-way question is shown as OK and Cancel or as Yes and No. The declining button
    // is the default, so pressing Enter without reading does not confirm, and only the confirming
    // button gives true.
    const auto yes = okCancel ? QMessageBox::Ok : QMessageBox::Yes;
    const auto no = okCancel ? QMessageBox::Cancel : QMessageBox::No;
    return QMessageBox::question(&window_, window_.windowTitle(), T(question), yes | no, no) == yes;
}

shell::ClearAnswer WindowSystemCommands::AskYesNoCancel(const std::string& question)
{
    if (window_.Prompts().IsAutomatic()) {
        window_.Prompts().Information(&window_, T(question));
        return shell::ClearAnswer::No;
    }
    // Yes is the default here, unlike in Confirm, so Enter agrees. Closing the box gives Cancel,
    // which callers must keep apart from No.
    const auto answer = QMessageBox::question(&window_, window_.windowTitle(), T(question),
                                              QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes)
        return shell::ClearAnswer::Yes;
    return answer == QMessageBox::No ? shell::ClearAnswer::No : shell::ClearAnswer::Cancel;
}

// The file selector of the window: Qt's own dialog, the same on every desktop.
std::optional<std::string> WindowSystemCommands::ChooseSystemFile(bool save, const std::string& askedOver)
{
    // Nobody could close a modal dialog in an automatic run, so the choice ends as if cancelled
    // before the dialog is built.
    if (window_.Prompts().IsAutomatic())
        return std::nullopt;
    SystemFileDialog dialog(&window_, save ? T("Export System") : T("Import System"), window_.FileFolder().Current(),
                            QString::fromStdString(askedOver));
    dialog.setObjectName("SystemFileDialog");
    dialog.setNameFilters({T("KELO System files") + " (*.dsy)", T("All files") + " (*)"});
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // A save may name a file that does not exist yet, while an import accepts existing files only.
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // A name typed without its ending is the system file of that name, which the dialog asks
    // about before it is replaced.
    if (save)
        dialog.setDefaultSuffix(QStringLiteral("dsy"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    const QString name = dialog.selectedFiles().front();
    if (name.isEmpty())
        return std::nullopt;
    // The folder is remembered only after a file was really chosen, so a cancelled dialog leaves
    // the next one starting where this one did.
    window_.FileFolder().Remember(name);
    return name.toStdString();
}

// The text is shown twice, in the status line for five seconds and through the prompter.
// ReportHint does the same in its own colour, and Inform leaves the status line alone.
void WindowSystemCommands::ReportError(const std::string& text)
{
    window_.SetStatusText(T(text), kStatusMs, kRed);
    window_.Prompts().Information(&window_, T(text));
}

void WindowSystemCommands::ReportHint(const std::string& text)
{
    window_.SetStatusText(T(text), kStatusMs, kGreen);
    window_.Prompts().Information(&window_, T(text));
}

void WindowSystemCommands::Inform(const std::string& text) { window_.Prompts().Information(&window_, T(text)); }

// Gives the box one line per device, in the order received, and returns the box's answer.
bool WindowSystemCommands::StoreLeavingOut(const std::vector<std::string>& devices)
{
    QStringList lines;
    for (const std::string& device : devices)
        lines << QString::fromStdString(device);
    return StoreWithoutDevicesInNoRack(window_.Prompts(), &window_, lines);
}

void WindowSystemCommands::SetMouseLock(bool on) { window_.SetMouseLock(on); }

void WindowSystemCommands::StoreAllDevices() { window_.StoreAllDevices(); }

std::string WindowSystemCommands::SaveSystemFile() { return window_.SaveSystemFile(); }

// Real devices leave the system but stay on the network; after Yes those that stood in the
// rack also lose their group parameters.
void WindowSystemCommands::ClearSystem(shell::ClearAnswer answer)
{
    // The devices are collected before the clear, because afterwards they no longer stand in the
    // rack and could not be told apart from the others. The pointers are used after
    // window_.ClearSystem(), so this relies on the handlers of real devices outliving it. For No
    // and Cancel the list stays empty; the method clears the system whatever the answer, so a
    // caller must not call it after Cancel.
    std::vector<device::CDeviceHandler*> leaving;
    if (answer == shell::ClearAnswer::Yes && window_.HasDevices()) {
        window_.Devices().ForEachHandler([&leaving](device::CDeviceHandler& handler) {
            if (handler.IsPhysical() && handler.IsPlacedInRack())
                leaving.push_back(&handler);
        });
    }
    window_.ClearSystem();
    for (device::CDeviceHandler* handler : leaving)
        handler->ClearGroupParam();
}

// A file of hundreds of megabytes (the pictures of its layout) takes seconds to read, decipher
// and parse, and its pictures to be read from their digits: a worker does it while the window
// answers.
std::unique_ptr<sysfile::SystemText> WindowSystemCommands::ReadSystemFile(const std::string& path,
                                                                          const sysfile::SystemFileKeys& keys,
                                                                          std::string& error)
{
    // The designer is fetched from the window here on the GUI thread, so the worker does not have
    // to touch the window.
    const sysfile::SystemDesigner& designer = window_.Designer();
    std::unique_ptr<sysfile::SystemText> read;
    // The worker writes read and error through references to this call's variables. That works
    // because RunWhileAnswering returns only after the worker is done, and neither is looked at
    // before then.
    RunWhileAnswering(window_, T("Loading System ... "),
                      [&] { read = sysfile::ReadSystemText(path, keys, error, &designer); });
    return read;
}

// Each device the load adds comes to the front in turn; the page of a real device that was in
// front, still live on the network, is shown again at the end rather than the last planned one.
sysfile::LayoutLosses WindowSystemCommands::LoadSystemWithProgress(std::unique_ptr<sysfile::SystemText> text)
{
    // The front page is noted before the clear, which takes devices away and can change it.
    const int front = window_.GetDeviceViews().CurrentDeviceTab();
    window_.ClearSystem();
    // The text must not be null. The load goes through window_.ClearSystem() directly, so real
    // devices keep their group parameters, unlike after a Yes in ClearSystem.
    const sysfile::SystemLoadReport report = window_.LoadSystemText(*text);
    // A large text takes a while to free.
    QThreadPool::globalInstance()->start([read = std::shared_ptr<sysfile::SystemText>(std::move(text))] {});
    // The device is looked up anew, since the one that was in front may be gone after the clear. A
    // planned device that now has the same key is not brought forward.
    const device::CDeviceHandler* shown = window_.HasDevices() ? window_.Devices().FindDeviceHandler(front) : nullptr;
    if (shown && shown->IsPhysical())
        window_.Devices().GUI_SelectDevice(front, false);
    if (!report.IsComplete())
        window_.Prompts().Information(&window_, QString::fromStdString(report.Message()));
    return report.layoutLosses;
}

shell::ClearAnswer WindowSystemCommands::AskSaveOverLosing(const std::string& path,
                                                          const sysfile::LayoutLosses& losses)
{
    // Callers should ask only when something is lost, since with both counts at zero the question
    // would be empty.
    const QString question = LossesText(QFileInfo(QString::fromStdString(path)).fileName(), losses);
    if (window_.Prompts().IsAutomatic()) {
        window_.Prompts().Information(&window_, question);
        return shell::ClearAnswer::No;
    }
    QMessageBox box(QMessageBox::Warning, window_.windowTitle(), question,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &window_);
    // Only the labels change: the buttons keep their standard identities, so Yes still means
    // saving over the file and No choosing another name. The default is No, so Enter alone does
    // not lose anything.
    box.button(QMessageBox::Yes)->setText(T("Save Over It"));
    box.button(QMessageBox::No)->setText(T("Choose Another Name"));
    box.setDefaultButton(QMessageBox::No);
    const int answer = box.exec();
    if (answer == QMessageBox::Yes)
        return shell::ClearAnswer::Yes;
    return answer == QMessageBox::No ? shell::ClearAnswer::No : shell::ClearAnswer::Cancel;
}

void WindowSystemCommands::SendConfigToNetwork() { window_.SendConfigToNetwork(); }

bool WindowSystemCommands::HasRealDevice()
{
    // The callback cannot stop the walk, so every handler is visited and the answers are joined
    // with or.
    bool any = false;
    if (window_.HasDevices())
        window_.Devices().ForEachHandler([&any](device::CDeviceHandler& handler) { any |= handler.IsPhysical(); });
    return any;
}

void WindowSystemCommands::RebuildSystemByDevice() { window_.RebuildSystemByDevice(false); }

bool WindowSystemCommands::HasPlacedDevice()
{
    bool any = false;
    if (window_.HasDevices())
        window_.Devices().ForEachHandler([&any](device::CDeviceHandler& handler) { any |= handler.IsPlacedInRack(); });
    return any;
}

// Lists real and planned devices alike, each as its user name followed by the device name in
// brackets, ready to be shown.
std::vector<std::string> WindowSystemCommands::DevicesOutsideRack()
{
    std::vector<std::string> devices;
    if (window_.HasDevices())
        window_.Devices().ForEachHandler([&devices](device::CDeviceHandler& handler) {
            if (!handler.IsPlacedInRack())
                devices.push_back(handler.GetUserName() + " (" + handler.GetDeviceInfo().DevName + ")");
        });
    return devices;
}

std::vector<int> WindowSystemCommands::SpeakerChangedDevices(bool plannedOnly)
{
    std::vector<int> devids;
    if (!window_.HasDevices())
        return devids;
    window_.Devices().ForEachHandler([&devids, plannedOnly](device::CDeviceHandler& handler) {
        // With plannedOnly a real device is skipped even when its speaker changed; without it the
        // change alone decides.
        if ((!plannedOnly || !handler.IsPhysical()) && handler.HasSpeakerChanges())
            devids.push_back(handler.GetDeviceKey());
    });
    return devids;
}

void WindowSystemCommands::ShowDeviceSpeakerChanged(const std::vector<int>& devids)
{
    window_.ShowDeviceSpeakerChanged(devids);
}

} // namespace app
