#pragma once

// The parts of a comma-separated attribute text ("Bold,,Italic", "0,-10,-20"), empty parts
// dropped, each kept exactly as written.

#include <string_view>
#include <vector>

namespace guiobj {

std::vector<std::string_view> SplitCommaList(std::string_view text);

} // namespace guiobj
