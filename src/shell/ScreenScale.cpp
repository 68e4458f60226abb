/*
 * Turns a scale choice into a factor and, at most once per run, into the zoom for pages already
 * open.
 */
#include "shell/ScreenScale.h"

namespace shell {

double ScreenScale::FactorOf(ScreenScaleChoice choice)
{
    switch (choice) {
    case ScreenScaleChoice::Mid: return 1.5;
    case ScreenScaleChoice::High: return 2.0;
    case ScreenScaleChoice::Normal: break;
    }
    return 1.0;
}

std::optional<double> ScreenScale::Close(std::optional<ScreenScaleChoice> choice)
{
    const bool wasOpen = choiceOpen_;
    choiceOpen_ = false;
    if (!wasOpen || !choice)
        return std::nullopt;
    const double chosen = FactorOf(*choice);
    if (chosen == factor_)
        return std::nullopt;
    // Open pages already show factor_, so the zoom is relative to it: from 1.0, Mid gives 1.5.
    const double zoom = chosen / factor_;
    factor_ = chosen;
    return zoom;
}

} // namespace shell
