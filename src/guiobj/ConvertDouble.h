#pragma once

// The number field's default converter: a real number within [min, max], shown with a fixed
// number of decimals and a unit text after it, or in the plain number text when no display
// pattern is set. The unit text is shown as written and never read as a format.

#include "guiobj/Convert.h"

#include <limits>

namespace guiobj {

class ConvertDouble : public Convert {
public:
    QVariant Format(const QVariant& value) const override;
    QVariant Scan(const QVariant& text) const override;
    int Filter(int chr) const override;

    ConvertDouble& MinMax(double min, double max);
    // Shows values with `decimals` decimals followed by `suffix` ("%.<decimals>f<suffix>").
    ConvertDouble& SetPattern(int decimals, const QString& suffix);
    // The display pattern as text, empty while none is set.
    QString Pattern() const;

private:
    double min = -std::numeric_limits<double>::max();
    double max = std::numeric_limits<double>::max();
    int decimals = -1;
    QString suffix;
};

} // namespace guiobj
