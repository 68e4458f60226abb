/*
 * Builds a splitter of vertical meters that share two styles, one for the first meter and one for
 * the rest. Each style is a static built on first use, and the constructor applies them as it adds
 * the meters from left to right.
 */
#include "widgets/MeterBridge.h"

#include "widgets/ControlConstants.h"
#include "widgets/RegisteredStyles.h"

using namespace widgets;

namespace {

CMeter::Style BridgeStyle(int markSize)
{
    CMeter::Style style = CMeter::StyleDefault();
    style.colorA = QColor(0, 255, 0);
    style.colorB = QColor(255, 0, 255);
    style.markSize = markSize;
    return style;
}

void MakeBridgeMeter(CMeter& meter, const CMeter::Style& style)
{
    meter.SetVertical(true);
    meter.ShowText(false);
    meter.SetStyle(style);
}

} // namespace

// Both are rebuilt in place when the skin changes, after the default they copy.
const CMeter::Style& MeterBridge::StyleMain()
{
    // The registration sits inside the initialiser, so it happens once however often the style is
    // asked for. The callback writes to this same static, which keeps references handed out
    // earlier valid.
    static CMeter::Style style = [] {
        CMeter::Style built = BridgeStyle(0);
        RegisterControlStyle([] { style = BridgeStyle(0); });
        return built;
    }();
    return style;
}

const CMeter::Style& MeterBridge::StyleOthers()
{
    static CMeter::Style style = [] {
        CMeter::Style built = BridgeStyle(CMeter::StyleDefault().markSize);
        RegisterControlStyle([] { style = BridgeStyle(CMeter::StyleDefault().markSize); });
        return built;
    }();
    return style;
}

MeterBridge::MeterBridge(QWidget* parent)
    : QSplitter(Qt::Horizontal, parent), style(&StyleOthers()), first(0, 1, false, false)
{
    MakeBridgeMeter(first, StyleMain());
    // The first meter is a member, so it is destroyed before the splitter base and leaves its
    // children in time not to be deleted twice.
    addWidget(&first);
    for (int i = 1; i < kMeterBridgeMeterCount; ++i) {
        auto* meter = new CMeter(0, 1, false, false);
        MakeBridgeMeter(*meter, *style);
        addWidget(meter);
        others.push_back(meter);
    }
}

CMeter* MeterBridge::Meter(int i)
{
    if (i == 0)
        return &first;
    if (i < 1 || i >= MeterCount())
        return nullptr;
    return others[static_cast<size_t>(i - 1)];
}
