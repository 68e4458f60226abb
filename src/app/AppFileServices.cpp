/*
 * Runs the file dialogs directly on the calling thread and hands messages and progress changes to
 * the GUI executor as closures. Both dialogs take the same path: startPath picks where they open,
 * filterOf builds the name filter, and remember reports the accepted file to the folder memory
 * that startPath asks next time. The closures copy their texts and numbers but reach the prompter
 * by pointer and the progress view through this object, so these must live until the last closure
 * has run. The cancel flag bypasses the queue: it is cleared and read on the caller's thread.
 */
#include "app/AppFileServices.h"

#include "app/FileDialogFolder.h"
#include "app/Prompter.h"
#include "app/Tr.h"
#include "device/GuiExecutor.h"
#include "device/ProgressView.h"
#include "libraries/LibraryOverview.h"
#include "shell/Translation.h"
#include "widgets/ScaledFileDialog.h"

#include <QFileDialog>
#include <QPointer>

namespace app {

namespace {

// Qt separates filters with ";;" and takes the patterns from the parentheses: type name "Presets"
// with patterns "*.xml" gives "Presets (*.xml);;All files (*)", the selector's own type first.
QString filterOf(const device::FileSelector& selector)
{
    return QString::fromStdString(selector.typeName + " (" + selector.patterns + ");;") + QFileDialog::tr("All files (*)");
}

} // namespace

AppFileServices::AppFileServices(QWidget* owner, device::GuiExecutor& gui, device::ProgressView& progress,
                                 const Prompter& prompter, std::string programDir, std::string guiFilesKey,
                                 FileDialogFolder* folder)
    : owner_(owner), gui_(gui), progress_(progress), prompter_(prompter), programDir_(std::move(programDir)),
      guiFilesKey_(std::move(guiFilesKey)), folder_(folder)
{
}

// A selector that names the program folder starts in the user's folder instead: the program
// folder holds the program's own files and is read-only once installed.
QString AppFileServices::startPath(const device::FileSelector& selector) const
{
    // Without a folder memory the selector's folder stands as it is, even when it is the program
    // folder.
    QString path = QString::fromStdString(selector.folder);
    if (folder_ && (selector.folder.empty() || selector.folder == programDir_))
        path = folder_->Current();
    // With folder "/home/u" and file name "a.xml" the dialog gets "/home/u/a.xml", which both
    // opens the folder and proposes the name.
    if (!selector.fileName.empty())
        path += "/" + QString::fromStdString(selector.fileName);
    return path;
}

// An empty choice is not passed on, so it cannot replace the remembered folder.
void AppFileServices::remember(const std::string& chosen)
{
    if (folder_ && !chosen.empty())
        folder_->Remember(QString::fromStdString(chosen));
}

std::string AppFileServices::ChooseOpenFile(const device::FileSelector& selector)
{
    widgets::ScaledFileDialog dialog(owner_, T(selector.title), startPath(selector), filterOf(selector));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling gives an empty string, which is how callers tell it from a chosen file; the
    // remembered folder then stays unchanged.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    remember(chosen);
    return chosen;
}

std::string AppFileServices::ChooseSaveFile(const device::FileSelector& selector)
{
    widgets::ScaledFileDialog dialog(owner_, T(selector.title), startPath(selector), filterOf(selector));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Reduces the default extension to what follows its last dot: "*.xml" and ".xml" both give
    // "xml". Without a dot, find_last_of returns npos, npos + 1 wraps to 0, and "xml" is kept
    // whole.
    const std::string extension = selector.defaultExtension.substr(selector.defaultExtension.find_last_of('.') + 1);
    dialog.setDefaultSuffix(QString::fromStdString(extension));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    const std::string chosen = dialog.selectedFiles().front().toStdString();
    remember(chosen);
    return chosen;
}

void AppFileServices::Exclamation(const std::string& text)
{
    // The closure may run after the window is gone; the QPointer is null by then, where a plain
    // pointer would dangle.
    QPointer<QWidget> owner = owner_;
    const Prompter* prompter = &prompter_;
    // The text is captured by value because the caller's string may be gone when the closure runs;
    // it is translated only there, on the GUI thread.
    gui_.RunOnGuiThread([owner, prompter, text] { prompter->Exclamation(owner, T(text)); });
}

void AppFileServices::ErrorPrompt(const std::string& text)
{
    QPointer<QWidget> owner = owner_;
    const Prompter* prompter = &prompter_;
    gui_.RunOnGuiThread([owner, prompter, text] { prompter->Exclamation(owner, T(text)); });
}

std::shared_ptr<const model::DeviceObjectMap> AppFileServices::FindDefaultPresetLibrary(const std::string& devName) const
{
    return overview_ ? overview_->FindPresetLibrary(devName) : nullptr;
}

std::shared_ptr<const model::DeviceObjectMap> AppFileServices::FindDefaultSpeakerLibrary(const std::string& devName) const
{
    return overview_ ? overview_->FindSpeakerLibrary(devName) : nullptr;
}

std::string AppFileServices::Translate(const std::string& text) const { return shell::Translate(text); }

void AppFileServices::StartProgress(int total, const std::string& text)
{
    // Cleared at once: the transfer that starts polls the flag before the window opens.
    progress_.ClearCanceled();
    gui_.RunOnGuiThread([this, total, text] {
        progress_.Reset();
        progress_.SetTotal(total);
        progress_.SetText(text);
        progress_.SetCancelable(true);
        progress_.Open();
    });
}

void AppFileServices::SetProgress(int position, int total, const std::string& text)
{
    // The total travels with each position, so a transfer may correct its total while it runs.
    gui_.RunOnGuiThread([this, position, total, text] {
        progress_.SetTotal(total);
        progress_.SetPos(position);
        progress_.SetText(text);
    });
}

bool AppFileServices::IsProgressCanceled() const { return progress_.IsCanceled(); }

void AppFileServices::EndProgress()
{
    gui_.RunOnGuiThread([this] { progress_.Close(); });
}

} // namespace app
