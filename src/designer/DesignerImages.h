#pragma once

// The rack designer's image set: 40 small pictures (toolbar buttons, tile lamps, group option
// looks), drawn once on first use, by name or by their place in the set. GUI thread only.

#include <QImage>

#include <string_view>

namespace designer {

inline constexpr int kDesignerImageCount = 40;

// Image index of the set, or an empty image for an unknown name or index.
QImage DesignerImage(int index);
QImage DesignerImage(std::string_view name);
// The index of a name, -1 when the set has none.
int DesignerImageIndex(std::string_view name);

} // namespace designer
