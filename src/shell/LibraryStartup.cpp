/*
 * Turns the product table into library entries and runs the two library steps on them. InitLibrary
 * gives a catalog and the selected types away to the hook; ReadLibraries builds a catalog of its
 * own for the scan and then shows the messages of the resulting index, if there is one.
 */
#include "shell/LibraryStartup.h"

#include "shell/StartupLoading.h"

namespace shell {

std::vector<libraries::ProductEntry> LibraryProducts(const PRODUCTNAMES& products)
{
    std::vector<libraries::ProductEntry> entries;
    for (const PRODUCTNAME& product : products.products)
        entries.push_back({product.ProductName, product.Type});
    return entries;
}

LibraryStartup::LibraryStartup(const model::DeviceObjectMap& typeLists, libraries::LibraryOverview& overview,
                               libraries::LibraryRights rights, libraries::LibraryScanContext scan, ShowDeviceTypes show)
    : typeLists_(typeLists)
    , overview_(overview)
    , rights_(std::move(rights))
    , scan_(std::move(scan))
    , show_(std::move(show))
{
}

void LibraryStartup::InitLibrary(const PRODUCTNAMES& products)
{
    auto entries = LibraryProducts(products);
    // The types must be selected before the next statement, which moves entries into the catalog.
    auto types = libraries::SelectLibraryDeviceTypes(entries, rights_);
    if (show_)
        show_(std::make_unique<libraries::LibraryCatalog>(typeLists_, std::move(entries)), std::move(types));
}

void LibraryStartup::ReadLibraries(const PRODUCTNAMES& products, LoadingView& view)
{
    const libraries::LibraryCatalog catalog(typeLists_, LibraryProducts(products));
    overview_.ReadLibraries(catalog, scan_);
    if (const auto index = overview_.Index())
        for (const base::UserText& message : index->Messages())
            view.ShowMessage(message);
}

} // namespace shell
