/*
 * Reads the built description file with the system key and the product table without one, and
 * hands both to tests as parsed objects; Types() draws its key from Keys(), and both keep their
 * result in a function-local static.
 */
#pragma once

// The built program folder's device descriptions and product table, as the library windows'
// tests read them (once per test program).

#include "libraries/LibraryCatalog.h"
#include "model/CipherKeys.h"
#include "model/DescriptionFiles.h"
#include "shell/LibraryStartup.h"

#include <string>
#include <vector>

namespace shippedlibraries {

inline const std::string kProgramFolder = SONVARD_BINARY_DIR "/data";

inline const model::CipherKeys& Keys()
{
    static const model::CipherKeys keys;
    return keys;
}

inline std::string FileKey() { return Keys().GuiFilesKey("Nordvik Audio Systems"); }

inline const model::DeviceObjectMap& Types()
{
    // Filled on the first call only, so a file changed on disk later in the run is not seen.
    static const model::DeviceObjectMap types = [] {
        model::DeviceObjectMap map;
        std::string bytes, error;
        model::ReadFileBytes(kProgramFolder + "/dspobj.xml$", bytes);
        model::ReadDescriptionMap(map, bytes, Keys().systemKey, "dspobj.xml$", error);
        return map;
    }();
    return types;
}

// Unlike Types(), this reads and parses the table again on each call, and the caller owns the
// returned list.
inline std::vector<libraries::ProductEntry> Products()
{
    shell::PRODUCTNAMES table;
    std::string bytes, error;
    model::ReadFileBytes(kProgramFolder + "/productname2.xml", bytes);
    table.FromXml(bytes, error);
    return shell::LibraryProducts(table);
}

} // namespace shippedlibraries
