#pragma once

// Key stepping shared by the bar slider and the image slider: one step down or up inside
// [lo, hi], optionally landing on multiples of the step.

#include <optional>

namespace widgets {

struct SliderRange {
    int lo = 0;
    int hi = 0;
    int step = 1;
    bool roundToSteps = true;
};

// The next value a step down resp. up gives; a missing value starts from hi resp. lo.
int SliderStepDown(std::optional<int> value, const SliderRange& range);
int SliderStepUp(std::optional<int> value, const SliderRange& range);

// Which way a key steps: -1 down, +1 up, 0 not a stepping key.
int SliderKeyDirection(int key, bool keypad);

} // namespace widgets
