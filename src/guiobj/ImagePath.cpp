/*
 * Turns a picture name into a path under a folder by unifying the slashes, refusing unsuitable
 * names and joining the rest.
 */
#include "guiobj/ImagePath.h"

namespace guiobj {

std::optional<std::string> ResolveImagePath(std::string_view folder, std::string_view original)
{
    std::string name(original);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // A NUL would end the path early for C file functions.
    if (name.find(':') != std::string::npos || name.find('\0') != std::string::npos)
        return std::nullopt;
    // Every part between slashes must be a plain name: not empty, not "." and not "..".
    const std::string_view parts = name;
    // A leading, doubled or trailing slash shows up here as an empty part, so "/a", "a//b" and
    // "a/" are refused.
    for (std::size_t begin = 0;;) {
        const std::size_t end = parts.find('/', begin);
        const std::string_view part = parts.substr(begin, end == std::string_view::npos ? end : end - begin);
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
