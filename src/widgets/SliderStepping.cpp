/*
 * Turns a key into a direction and a value into its neighbour, without keeping any state. The sums
 * run in long long, so a step near the limits of int cannot overflow before the result is held to
 * the range.
 */
#include "widgets/SliderStepping.h"

#include <Qt>

#include <algorithm>
#include <cmath>

namespace widgets {

int SliderStepDown(std::optional<int> value, const SliderRange& r)
{
    if (!value)
        return r.hi;
    const long long v = *value;
    // A value already below lo is returned as it is, not lifted to lo.
    if (v <= r.lo)
        return *value;
    long long next = v - r.step;
    // With step 5, 12 gives floor(11 / 5) * 5 = 10, and 10 gives 5.
    if (r.roundToSteps && r.step > 1)
        next = static_cast<long long>(std::floor(double(v - 1) / r.step)) * r.step;
    return static_cast<int>(std::max<long long>(next, r.lo));
}

int SliderStepUp(std::optional<int> value, const SliderRange& r)
{
    if (!value)
        return r.lo;
    const long long v = *value;
    if (v >= r.hi)
        return *value;
    long long next = v + r.step;
    // With step 5, 12 gives ceil(13 / 5) * 5 = 15, and so does 10.
    if (r.roundToSteps && r.step > 1)
        next = static_cast<long long>(std::ceil(double(v + 1) / r.step)) * r.step;
    return static_cast<int>(std::min<long long>(next, r.hi));
}

int SliderKeyDirection(int key, bool keypad)
{
    if (key == Qt::Key_Left || key == Qt::Key_Down || (keypad && key == Qt::Key_Minus))
        return -1;
    if (key == Qt::Key_Right || key == Qt::Key_Up || (keypad && key == Qt::Key_Plus))
        return 1;
    return 0;
}

} // namespace widgets
