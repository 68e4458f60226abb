#include "guiobj/ImagePath.h"

namespace guiobj {

std::optional<std::string> ResolveImagePath(std::string_view folder, std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return std::nullopt;
    if (name.find_first_of("/\\:") != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace guiobj
