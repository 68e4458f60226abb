/*
 * Carries the plot keys of a description over to a strip chart; an absent mode or timer key leaves
 * the chart's setting alone.
 */
#include "guiobj/TimePlotKinds.h"

#include "base/NumberText.h"
#include "guiobj/ImageCache.h"

namespace guiobj {

namespace {
constexpr int kCurveMin = 0;
constexpr int kCurveMax = 1000;
}

void ReadTimePlotKeys(const CInit& descriptor, CTimeDiagram2& plot)
{
    const QColor darkRed(128, 0, 0);
    QColor color = darkRed;
    if (const std::string* mode = descriptor.FindParam("Mode"))
        plot.SetMode(base::ScanInt(*mode));
    if (const std::string* text = descriptor.FindParam("color"))
        color = StrToColor(*text, darkRed);
    if (const std::string* mode = descriptor.FindParam("TimeMode"))
        plot.SetTimeMode(base::ScanInt(*mode));
    if (const std::string* ms = descriptor.FindParam("TimerMs"))
        plot.SetTimerMs(base::ScanInt(*ms));
    // Set even without a colour key, since the value interface takes its bounds from curve 0's
    // range.
    plot.SetCurve(0, color, 1, kCurveMin, kCurveMax);
}

SV_INSTANTIATE_KIND(CTimeDiagramObj)
SV_INSTANTIATE_KIND(CUIPMeterObj)

} // namespace guiobj
