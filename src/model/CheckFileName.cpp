/*
 * Reads a file and reduces each kind of failure to false plus an optional message.
 */
#include "model/CheckFileName.h"

#include "model/DescriptionFiles.h"

#include <utility>

namespace model {

namespace {

// Reads into a local string, so content is unchanged on failure.
bool loadFile(const std::string& path, std::string& content)
{
    std::string loaded;
    if (!ReadFileBytes(path, loaded) || loaded.empty())
        return false;
    content = std::move(loaded);
    return true;
}

} // namespace

bool CheckFileName(const std::string& path, std::string& content, const ShowMessage& showMessage)
{
    if (path.empty()) {
        // Calling an empty std::function would throw.
        if (showMessage)
            showMessage("Invalid Filename");
        return false;
    }
    if (loadFile(path, content))
        return true;
    if (showMessage)
        showMessage("File '" + path + "' not found");
    return false;
}

} // namespace model
