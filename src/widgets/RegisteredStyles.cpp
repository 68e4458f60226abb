#include "widgets/RegisteredStyles.h"

#include <vector>

namespace widgets {

namespace {

std::vector<std::function<void()>>& Registered()
{
    static std::vector<std::function<void()>> styles;
    return styles;
}

} // namespace

void RegisterControlStyle(std::function<void()> rebuild) { Registered().push_back(std::move(rebuild)); }

void RebuildControlStyles()
{
    // A style built on its first use while another is rebuilt registers behind the walk.
    for (std::size_t i = 0; i < Registered().size(); ++i)
        Registered()[i]();
}

} // namespace widgets
