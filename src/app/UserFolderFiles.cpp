/*
 * Goes through four file names in the user's folder and has the leftover temporaries of each one
 * removed; a file that had none adds nothing to the log.
 */
#include "app/UserFolderFiles.h"

#include "base/Log.h"
#include "platform/AtomicFile.h"
#include "shell/LoginState.h"
#include "shell/MainSettings.h"

namespace app {

void RemoveStaleSaves(const std::string& userDir)
{
    for (const std::string_view name : {shell::kConfigFile, kDockLayoutFile, kDesignerLayoutFile, shell::kLoginFile}) {
        const std::string path = userDir + "/" + std::string(name);
        if (const int removed = platform::RemoveStaleTemporaries(path); removed > 0)
            SV_LOG(base::LogInfo, "RemoveStaleSaves: removed ", removed, " temporary files of an unfinished save of ",
                   path);
    }
}

} // namespace app
