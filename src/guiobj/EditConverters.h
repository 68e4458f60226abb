#pragma once

// The converters a number field of a device page owns, and the choice among them by the unit
// text of its description: a dB pattern, one of the unit converters, or a plain unit after
// the number. GUI thread only.

#include "guiobj/ConvertDouble.h"
#include "guiobj/ValueConverters.h"

namespace guiobj {

class EditConverters {
public:
    // Chooses the display for a unit text; answers the converter the field shows with.
    const Convert& SetUnit(const QString& unit);

    const Convert& Current() const { return *current; }
    ConvertDouble& Double() { return convertDouble; }
    const ConvertDouble& Double() const { return convertDouble; }

private:
    ConvertDouble convertDouble;
    ConvertdBf convertdBf;
    ConvertdBs_48k convertdBs48k;
    ConvertdBs_96k convertdBs96k;
    ConvertHex convertHex;
    ConvertIP convertIP;
    const Convert* current = &convertDouble;
};

} // namespace guiobj
