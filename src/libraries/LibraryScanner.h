#pragma once

// The start-up scan of the library overview: the default preset and speaker libraries of every
// product from "<program folder>/products/<name>/<name>.(c)dlb|.(c)slb" and the firmware
// configurations of "<program folder>/Firmware/*.cfg" (the first 200 by name), checked and
// indexed. A library's heads are checked here; its objects are read when it is first used, from
// the file as it is then (DefaultLibrary). The catalog's description lists must outlive the index.
// Runs on a worker thread; it only reads files and its own results.

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryIndex.h"

#include <memory>
#include <string>

namespace libraries {

struct LibraryScanContext {
    std::string programFolder; // "/" separated, no trailing "/"
    bool debugMode = false;    // plain default libraries
    std::string fileKey;       // key of the enciphered libraries; never logged
    std::string aesKey;        // key of the firmware configurations; never logged
};

inline constexpr int kMaxFirmwareFiles = 200;
inline constexpr int32_t kNoLibraryType = 99;

class LibraryScanner {
public:
    LibraryScanner(const LibraryCatalog& catalog, LibraryScanContext context);

    // The three scans and the grid rows.
    std::unique_ptr<LibraryIndex> ReadLibraries();

    int ScanDefaultLibraries(LibraryIndex& index);
    int ScanDefaultSpeakerLibraries(LibraryIndex& index);
    // -1 when the firmware folder cannot be listed.
    int ScanFirmware(LibraryIndex& index);
    void FillRows(LibraryIndex& index);

private:
    int scanLibraries(LibraryIndex& index, bool speakers);

    const LibraryCatalog& catalog_;
    LibraryScanContext context_;
};

} // namespace libraries
