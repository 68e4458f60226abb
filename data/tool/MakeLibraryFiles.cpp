// Build tool: writes the library files this product line ships into the program folder: the
// default preset and speaker libraries and device settings of every product (plain and
// enciphered), a firmware release per product, and FIR coefficient samples.
// Usage: sv_make_library_files <dspobj.xml> <productname2.xml> <settings.ini> <manufacturer name>
//        <program folder>

#include "LibraryData.h"

#include "base/IniSettings.h"
#include "model/CipherKeys.h"
#include "model/DescriptionFiles.h"
#include "shell/ProductTable.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <dspobj.xml> <productname2.xml> <settings.ini> <manufacturer name> <folder>\n",
                     argv[0]);
        return 2;
    }
    std::string bytes, error;
    model::DeviceObjectMap types;
    if (!model::ReadFileBytes(argv[1], bytes) || model::ReadDescriptionMap(types, bytes, "", argv[1], error) < 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    shell::PRODUCTNAMES table;
    if (!model::ReadFileBytes(argv[2], bytes) || !table.FromXml(bytes, error)) {
        std::fprintf(stderr, "cannot read %s: %s\n", argv[2], error.c_str());
        return 1;
    }
    std::vector<libraries::ProductEntry> products;
    for (const shell::PRODUCTNAME& product : table.products)
        products.push_back({product.ProductName, product.Type});
    const libraries::LibraryCatalog catalog(types, std::move(products));
    const auto keys = model::CipherKeys::FromSettings(base::IniSettings::FromFile(argv[3]));
    const datatool::ShippedFiles files{argv[5], keys.GuiFilesKey(argv[4]), keys.AesKey()};
    if (!datatool::WriteDefaultLibraries(catalog, files, error) || !datatool::WriteFirmwareReleases(catalog, files, error) ||
        !datatool::WriteFirSamples(files.folder, error)) {
        std::fprintf(stderr, "cannot write the library files: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
