#pragma once

// The admin command "ImportOldGui": converts description files of the older one-file layout
// into one file per page, written to the folder "temp" of the user's folder (the program
// folder may be read-only). Page names become file names only when they are plain names.
// GUI thread only.

#include <functional>
#include <string>

namespace model {
class CDispatchBase;
}

namespace app {

struct OldGuiImportResult {
    int written = 0;
    int skipped = 0;
};

// Converts one file; report receives the messages for the user.
OldGuiImportResult ImportOldGuiList(const std::string& path, const std::string& guiType, const std::string& userMode,
                                    const std::string& targetFolder, model::CDispatchBase& hub,
                                    const std::function<void(const std::string&)>& report);

// The four files of the older layout in the program folder; the pages of all of them.
OldGuiImportResult ImportOldGuis(const std::string& programDir, const std::string& targetFolder,
                                 model::CDispatchBase& hub, const std::function<void(const std::string&)>& report);

} // namespace app
