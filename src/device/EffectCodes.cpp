/*
 * Turns effect and section codes into printable names and decides from the copy flags whether a
 * section takes part.
 */
#include "device/EffectCodes.h"

namespace device {

namespace {
// Indexed by EffectCode, so the order must follow the enum.
constexpr const char* kEffectNames[] = {
    "E_UNUSED", "E_GAIN",   "E_MUTE",    "E_DELAY",   "E_PHASE", "E_IIR",  "E_FIR",
    "E_XOVER",  "E_RMSLIM", "E_PEAKLIM", "E_OUTSUM",  "E_SPEAKER", "E_DYNEQ", "E_BEAM",
    "E_MICGAIN", "E_48V",   "E_NAME",    "E_BUS",     "E_COMP",  "E_MODE",
};
constexpr const char* kSectionNames[] = {"S_UNDEF", "S_IN", "S_OUT", "S_BUS"};
} // namespace

std::string EffectName(int effect)
{
    // The range check keeps unknown codes off the table; 25, for example, gives "E_25".
    if (effect >= 0 && effect < int(std::size(kEffectNames)))
        return kEffectNames[effect];
    return "E_" + std::to_string(effect);
}

std::string SectionName(int section)
{
    if (section >= 0 && section < int(std::size(kSectionNames)))
        return kSectionNames[section];
    return "S_" + std::to_string(section);
}

bool SectionSelected(int section, int flags)
{
    switch (section) {
    case S_IN:
        return flags & CopyFlag::Inputs;
    case S_OUT:
        return flags & CopyFlag::Outputs;
    case S_BUS:
        return flags & CopyFlag::Buses;
    // S_UNDEF and unknown sections have no flag bit, so they pass whatever the flags.
    default:
        return true;
    }
}

} // namespace device
