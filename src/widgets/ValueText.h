#pragma once

// Number text shown by the meters: 15 significant digits, trailing zeros removed, fixed notation
// for decimal exponents -6..14, otherwise d.ddde-N or d.dddeN; never depends on the C locale.

#include <QString>

namespace widgets {

QString FormatValueText(double value);

} // namespace widgets
