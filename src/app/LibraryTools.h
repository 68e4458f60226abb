#pragma once

// The main window's library tools: the library dialog ("Edit Library"), the library overview
// ("Library Overview") with the index the start-up scan fills, the library mixer ("Library
// Mixer") and the FIR file loading of the device pages, with the steps the start-up loading job
// runs for them.
// Threading: made, used and destroyed on the GUI thread; the loading job runs Steps() on its
// worker, which reaches the windows only through posted calls. Overview() is safe from any
// thread.

#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryOverview.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

class QWidget;

namespace device {
class CDeviceHandler;
class GuiExecutor;
}
namespace model {
class CDispatchBase;
class CDispatchObject0;
}
namespace shell {
class LibrarySteps;
}

namespace app {

class FirFilterLoader;
class LibraryDialogC;
class LibraryInfoC;
class LibraryMixerC;
class Prompter;

class LibraryTools {
public:
    struct Context {
        QWidget* window;
        model::CDispatchBase& hub;
        const Prompter& prompter;
        device::GuiExecutor& gui;
        std::string programDir;
        std::string fileKey; // never logged
        std::string aesKey;  // never logged
        std::function<bool()> isDebugMode;
        std::function<bool()> isManufacturerMode;
        // The user's rights on the libraries, asked for at start-up.
        std::function<libraries::LibraryRights()> rights;
        std::function<void(const QString&, int, int)> setStatusText;
        // The main window's receiver, sender of what a FIR load publishes.
        model::CDispatchObject0* firSender;
        // The device handlers in the main window's order, and the product table once loaded.
        std::function<std::vector<device::CDeviceHandler*>()> handlers;
        std::function<std::vector<libraries::ProductEntry>()> products;
    };

    explicit LibraryTools(Context context);
    ~LibraryTools();

    // The start-up steps "Init Library" and "Reading Libraries"; made for the loading job.
    shell::LibrarySteps& Steps();
    const libraries::LibraryOverview& Overview() const { return overview_; }

    // Tools > "Library Overview": runs the overview window until it is closed.
    void ShowOverview();
    // Tools > "Edit Library": shows the library dialog, not modal.
    void EditLibrary();
    // Builds the mixer window: once, as part of the main window's dialog set-up.
    void InitLibraryMixer();
    // Tools > "Library Mixer": runs the mixer window until it is closed.
    void OpenLibraryMixer();
    // A page's "Load FIR-Filter" of a device's FIR channel; posted, so that the selector does not
    // open inside the value's delivery.
    void LoadFirFilter(int devid, bool firstBank, int channel);

    LibraryDialogC& Dialog();
    LibraryMixerC& Mixer();
    FirFilterLoader& FirLoader() { return *firLoader_; }

private:
    Context context_;
    libraries::LibraryOverview overview_;
    QPointer<LibraryDialogC> dialog_;
    QPointer<LibraryMixerC> mixer_;
    std::unique_ptr<FirFilterLoader> firLoader_;
    std::unique_ptr<shell::LibrarySteps> steps_;
};

} // namespace app
