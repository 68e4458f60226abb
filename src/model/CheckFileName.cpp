#include "model/CheckFileName.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace model {

namespace {

bool loadFile(const std::string& path, std::string& content)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::string loaded((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (file.bad())
        return false;
    content = std::move(loaded);
    return !content.empty();
}

} // namespace

bool CheckFileName(const std::string& path, std::string& content, const ShowMessage& showMessage)
{
    if (path.empty()) {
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
