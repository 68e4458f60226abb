/*
 * Answers fixed questions about a model family by switch or comparison, with no changing state.
 * The switches in ClassName and LimiterObjectId list the enumerators without a default label, so a
 * compiler that warns about unhandled ones can point out a family added later. SpeakerTypes and
 * the comparisons give such a family their fallback silently, so each has to be looked through by
 * hand.
 */
#include "models/ModelFamily.h"

namespace models {

std::string_view ClassName(ModelFamily family)
{
    switch (family) {
    case ModelFamily::Kelo12:
        return "CKelo12DeviceHandler";
    case ModelFamily::Kelo44:
        return "CKelo44DeviceHandler";
    case ModelFamily::Kelo24:
        return "CKelo24DeviceHandler";
    case ModelFamily::Kelo2S:
        return "CKelo2SDeviceHandler";
    case ModelFamily::KELO3JUV:
        return "KELO3JUVDeviceHandler";
    case ModelFamily::KELO3:
        return "KELO3DeviceHandler";
    case ModelFamily::KELO88:
        return "KELO88Handler";
    case ModelFamily::Z6:
        return "Z6DeviceHandler";
    case ModelFamily::Morra:
        return "TARVI_MorraBeamDeviceHandler";
    case ModelFamily::VORQ:
        return "TARVI_VORQDeviceHandler";
    case ModelFamily::RWB:
        return "RWBxxxDeviceHandler";
    }
    // Reached only for a value that is none of the enumerators, such as a cast int.
    return "CDeviceHandler";
}

int LimiterObjectId(ModelFamily family)
{
    switch (family) {
    case ModelFamily::Kelo12:
    case ModelFamily::Kelo44:
    case ModelFamily::Kelo24:
    case ModelFamily::Kelo2S:
    case ModelFamily::KELO3:
    case ModelFamily::Z6:
        return 28;
    case ModelFamily::KELO3JUV:
    case ModelFamily::KELO88:
    case ModelFamily::Morra:
    case ModelFamily::VORQ:
        return 29;
    case ModelFamily::RWB:
        return 0;
    }
    return 0;
}

bool IsBeamFamily(ModelFamily family)
{
    return family == ModelFamily::KELO3JUV || family == ModelFamily::Morra || family == ModelFamily::VORQ;
}

std::span<const int> SpeakerTypes(ModelFamily family)
{
    // The arrays must be static: the returned span only points at them.
    static constexpr int kKeloProcessors[] = {114, 120, 121};
    static constexpr int kKelo3[] = {107, 108, 117};
    static constexpr int kKelo88[] = {124};
    static constexpr int kZ6[] = {102, 108};
    switch (family) {
    case ModelFamily::Kelo44:
    case ModelFamily::Kelo24:
        return kKeloProcessors;
    case ModelFamily::KELO3:
        return kKelo3;
    case ModelFamily::KELO88:
        return kKelo88;
    case ModelFamily::Z6:
        return kZ6;
    default:
        // An empty span, which no device type matches.
        return {};
    }
}

bool AnswersDaisyChain(ModelFamily family)
{
    return family == ModelFamily::Kelo12 || family == ModelFamily::Kelo44 || family == ModelFamily::Kelo24 ||
           family == ModelFamily::KELO3;
}

bool SpeakersAfterPresets(ModelFamily family)
{
    // Written as an exclusion, so a new family counts as true until it is named here.
    return family != ModelFamily::Kelo12 && family != ModelFamily::Kelo2S;
}

} // namespace models
