#pragma once

// The start-up loading job's library steps: "Init Library" works out the device types the
// library dialog offers and hands them to the window; "Reading Libraries" scans the default
// libraries and firmware configurations into the library overview and shows what the scan
// reports. Both run on the loading job's worker and never touch a widget: the window's hook
// posts what it gets to the GUI thread.

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryDialogModel.h"
#include "libraries/LibraryOverview.h"
#include "shell/ProductTable.h"

#include <functional>
#include <memory>

namespace shell {

class LoadingView;

// The two steps as the loading job calls them.
class LibrarySteps {
public:
    virtual ~LibrarySteps() = default;
    virtual void InitLibrary(const PRODUCTNAMES& products) = 0;
    virtual void ReadLibraries(const PRODUCTNAMES& products, LoadingView& view) = 0;
};

std::vector<libraries::ProductEntry> LibraryProducts(const PRODUCTNAMES& products);

class LibraryStartup final : public LibrarySteps {
public:
    using ShowDeviceTypes =
        std::function<void(std::unique_ptr<libraries::LibraryCatalog>, libraries::LibraryDeviceTypes)>;

    // typeLists: the description lists by type, filled before these steps and unchanged after.
    LibraryStartup(const model::DeviceObjectMap& typeLists, libraries::LibraryOverview& overview,
                   libraries::LibraryRights rights, libraries::LibraryScanContext scan, ShowDeviceTypes show);

    void InitLibrary(const PRODUCTNAMES& products) override;
    void ReadLibraries(const PRODUCTNAMES& products, LoadingView& view) override;

private:
    const model::DeviceObjectMap& typeLists_;
    libraries::LibraryOverview& overview_;
    libraries::LibraryRights rights_;
    libraries::LibraryScanContext scan_;
    ShowDeviceTypes show_;
};

} // namespace shell
