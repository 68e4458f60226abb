/*
 * Owns the library windows and hands them what they need from the context, mostly as callbacks.
 * The start-up steps fill the overview index, and their result is passed to the library dialog on
 * the GUI thread. The same index then feeds the overview window and tells the mixer whether a
 * catalog can be built. The mixer window is made separately from the constructor, so
 * InitLibraryMixer has to run before the mixer is used.
 */
#include "app/LibraryTools.h"

#include "app/FirFilterLoader.h"
#include "app/LibraryDialogC.h"
#include "app/LibraryInfoC.h"
#include "app/LibraryMixerC.h"
#include "device/GuiExecutor.h"
#include "model/CDispatchBase.h"
#include "shell/LibraryStartup.h"

#include <QMetaObject>

namespace app {

LibraryTools::LibraryTools(Context context) : context_(std::move(context))
{
    LibraryDialogC::Hooks hooks;
    // Built anew at each call, so a change of debug mode reaches the dialog.
    hooks.form = [this] { return libraries::FileForm{context_.fileKey, context_.isDebugMode()}; };
    hooks.isManufacturerMode = context_.isManufacturerMode;
    hooks.setStatusText = context_.setStatusText;
    dialog_ = new LibraryDialogC(context_.window, context_.prompter, context_.programDir, std::move(hooks));
    firLoader_ = std::make_unique<FirFilterLoader>(context_.window, context_.hub, context_.prompter,
                                                   QString::fromStdString(context_.programDir), context_.firSender);
}

LibraryTools::~LibraryTools()
{
    // A QPointer turns null once its dialog is destroyed elsewhere, and deleting null does
    // nothing, so neither dialog is freed twice.
    delete dialog_.data();
    delete mixer_.data();
}

void LibraryTools::InitLibraryMixer()
{
    if (mixer_)
        return;
    LibraryMixerC::Hooks mixerHooks;
    mixerHooks.handlers = context_.handlers;
    mixerHooks.rights = context_.rights;
    mixerHooks.isManufacturerMode = context_.isManufacturerMode;
    mixerHooks.catalog = [this]() -> std::unique_ptr<libraries::LibraryCatalog> {
        if (!overview_.Index() || !context_.products)
            return nullptr; // the start-up loading has not read the products yet
        return std::make_unique<libraries::LibraryCatalog>(context_.hub.GetTypeLists(), context_.products());
    };
    mixerHooks.form = [this] { return libraries::FileForm{context_.fileKey, context_.isDebugMode()}; };
    mixer_ = new LibraryMixerC(context_.window, context_.prompter, context_.programDir, std::move(mixerHooks));
}

LibraryDialogC& LibraryTools::Dialog() { return *dialog_; }
LibraryMixerC& LibraryTools::Mixer() { return *mixer_; }

void LibraryTools::OpenLibraryMixer() { mixer_->OpenLibraryMixer(); }

shell::LibrarySteps& LibraryTools::Steps()
{
    // Rights, debug mode and keys are taken at the first call; later calls return the same steps
    // with those values.
    if (!steps_) {
        QPointer<LibraryDialogC> dialog = dialog_;
        device::GuiExecutor& gui = context_.gui;
        auto show = [dialog, &gui](std::unique_ptr<libraries::LibraryCatalog> catalog,
                                   libraries::LibraryDeviceTypes types) {
            // The shared_ptr keeps the posted lambda copyable, which the move-only unique_ptr
            // would prevent. The dialog is tested when the lambda runs, as it may be gone by then.
            auto shared = std::make_shared<std::unique_ptr<libraries::LibraryCatalog>>(std::move(catalog));
            gui.RunOnGuiThread([dialog, shared, types = std::move(types)] {
                if (dialog)
                    dialog->InitLibrary(std::move(*shared), types);
            });
        };
        libraries::LibraryScanContext scan{context_.programDir, context_.isDebugMode(), context_.fileKey,
                                           context_.aesKey};
        steps_ = std::make_unique<shell::LibraryStartup>(context_.hub.GetTypeLists(), overview_, context_.rights(),
                                                         std::move(scan), std::move(show));
    }
    return *steps_;
}

void LibraryTools::ShowOverview()
{
    LibraryInfoC window(context_.window);
    // Holds the index while the window runs; it can be null before the scan, and Fill then gets
    // null.
    const auto index = overview_.Index();
    window.Fill(index.get());
    window.exec();
}

void LibraryTools::EditLibrary()
{
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void LibraryTools::LoadFirFilter(int devid, bool firstBank, int channel)
{
    // The arguments are captured by value because the call runs after this method has returned; Qt
    // drops it if the window is destroyed first.
    QMetaObject::invokeMethod(
        context_.window, [this, devid, firstBank, channel] { firLoader_->LoadFirFilter(devid, firstBank, channel); },
        Qt::QueuedConnection);
}

} // namespace app
