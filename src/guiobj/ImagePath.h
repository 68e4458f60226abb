#pragma once

// Image names read from GUI description files name files of the program folder, also in its
// subfolders ("Grafik/logo.png", or "Grafik\logo.png" as Windows writes it: a backslash is a
// folder separator). A name with a "." or ".." part, an empty part, a drive or an absolute form
// is refused, so a description file cannot reach files elsewhere.

#include <optional>
#include <string>
#include <string_view>

namespace guiobj {

// folder + "/" + name, or nothing for a refused name.
std::optional<std::string> ResolveImagePath(std::string_view folder, std::string_view name);

} // namespace guiobj
