/*
 * Matches the unit text without regard to case and either points current at a special converter or
 * only sets the number pattern of convertDouble, leaving current as it was.
 */
#include "guiobj/EditConverters.h"

#include "guiobj/GuiObjConstants.h"

namespace guiobj {

const Convert& EditConverters::SetUnit(const QString& unit)
{
    const QString key = unit.toLower();
    const std::pair<const char*, const Convert*> switches[] = {
        {"dbf", &convertdBf}, {"dbs_48k", &convertdBs48k}, {"dbs_96k", &convertdBs96k},
        {"hex", &convertHex}, {"ip", &convertIP},
    };
    if (key == QLatin1String("db")) {
        // The suffix takes the unit as written, not the lowered key, so "dB" keeps its capital.
        convertDouble.SetPattern(kDbPatternDecimals, QLatin1Char(' ') + unit);
        return *current;
    }
    for (const auto& [name, convert] : switches) {
        if (key == QLatin1String(name)) {
            current = convert;
            return *current;
        }
    }
    // For "delay" the pattern of convertDouble stays untouched.
    if (key != QLatin1String("delay"))
        convertDouble.SetPattern(kUnitPatternDecimals, QLatin1Char(' ') + unit);
    return *current;
}

} // namespace guiobj
