#pragma once

// Image names read from GUI description files name files of the program folder's image
// folder. A name with a path separator, a "..", a drive or an absolute form is refused, so a
// description file cannot reach files elsewhere.

#include <optional>
#include <string>
#include <string_view>

namespace guiobj {

// folder + "/" + name, or nothing for a refused name.
std::optional<std::string> ResolveImagePath(std::string_view folder, std::string_view name);

} // namespace guiobj
