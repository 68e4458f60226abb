#include "guiobj/ImagePath.h"

namespace guiobj {

std::optional<std::string> ResolveImagePath(std::string_view folder, std::string_view name)
{
    if (name.find_first_of("\\:") != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Every part between slashes must be a plain name: not empty, not "." and not "..".
    for (std::size_t begin = 0;;) {
        const std::size_t end = name.find('/', begin);
        const std::string_view part = name.substr(begin, end == std::string_view::npos ? end : end - begin);
        if (part.empty() || part == "." || part == "..")
            return std::nullopt;
        if (end == std::string_view::npos)
            break;
        begin = end + 1;
    }
    std::string path(folder);
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += name;
    return path;
}

} // namespace guiobj
