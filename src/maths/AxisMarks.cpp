/*
 * Computes where an axis gets its marks and which of them carry a label. BuildMarks filters out
 * bounds it cannot use and then hands over to the linear or the logarithmic builder, which clears
 * the list and refills it. Both builders compute positions as whole multiples of a step, so
 * rounding errors do not add up.
 */
#include "maths/AxisMarks.h"

#include <cmath>
#include <cstdio>

namespace maths {
namespace {

constexpr int kDefaultMarkResolution = 10;   // mark intervals when a resolution is below 1

// Picks the table entry nearest to norm by comparing with the midpoints, so the table must ascend.
// With 1, 2, 5 a norm of 3.4 gives 2 and 3.6 gives 5. An empty table gives 0, which leads to no
// marks.
double ChooseStepFactor(double norm, const std::vector<float>& steps)
{
    if (steps.empty())
        return 0;
    if (steps.size() == 1)
        return steps.front();
    for (std::size_t i = 0; i + 1 < steps.size(); ++i) {
        if (norm < steps[i] + (steps[i + 1] - steps[i]) * 0.5)
            return steps[i];
    }
    return steps.back();
}

// A multiple of the step that should be zero but carries rounding noise prints as 0.
double SnapToZero(double value, double step)
{
    return std::fabs(value) < std::fabs(step) * 1e-6 ? 0.0 : value;
}

void BuildLinearMarks(double min, double max, int resolution, const std::vector<float>& steps,
                      AxisMarkList& marks)
{
    // Splits the raw step into a power of ten and a factor: 0 to 95 in 10 intervals gives 9.5, and
    // a table of 1, 2, 5, 10 turns that into step 10.
    const double raw = (max - min) / resolution;
    const double e = std::floor(std::log10(raw));
    const double norm = raw * std::pow(10.0, -e);
    const double step = std::pow(10.0, e) * ChooseStepFactor(norm, steps);
    marks.clear();
    // Written as a negation so that a NaN step, as from max below min, is caught too.
    if (!(step > 0) || !std::isfinite(step))
        return;
    // Cuts min towards zero to a multiple of the step: with step 10, 12 starts at 10 and -12 at
    // -10.
    const double start = min - std::fmod(min, step);
    for (int k = 0; k < kMaxAxisMarks && start + k * step <= max; ++k) {
        const double value = SnapToZero(start + k * step, step);
        marks.push_back({static_cast<float>(value), FormatMarkValue(static_cast<float>(value))});
    }
}

struct LogMarkWalk {
    AxisMarkList& marks;
    bool labelIntermediate;
    double step = 0;

    void Add(double value, bool labelled)
    {
        marks.push_back({static_cast<float>(value),
                         labelled ? FormatMarkValue(static_cast<float>(value)) : std::string()});
    }

    bool IntermediateLabelled(double value) const
    {
        if (!labelIntermediate)
            return false;
        // Labels every second step: with step 10, 220 and 240 are labelled and 230 is not. A step
        // below 1 truncates to 0, and then each mark is labelled.
        const long long every = 2 * static_cast<long long>(step);
        return every == 0 || static_cast<long long>(value) % every == 0;
    }
};

// Walks from decade to decade with ten steps in each. For 20 to 20000 it sets 20, 30 and so on up
// to 90, then 100, 200 and onwards; only the decades are labelled there, as the range exceeds one
// decade. A mark that falls on max is left out.
void BuildLogMarks(double min, double max, AxisMarkList& marks)
{
    const double ratio = std::log10(max / min);
    marks.clear();
    int d = static_cast<int>(std::floor(std::log10(min)));
    double decade = std::pow(10.0, d);
    if (min > decade)
        decade = std::pow(10.0, ++d);

    LogMarkWalk walk{marks, ratio <= 1};
    walk.step = ratio > 1 ? decade / 10
                          : std::pow(10.0, static_cast<int>(std::log10((max - min) / 20) + 0.5));
    if (!(walk.step > 0))
        return;
    // Marks are indexed multiples of the step (no repeated float addition, which could stall).
    double base = 0;
    // The small allowance keeps a min that is itself a multiple from being skipped through
    // rounding.
    long long j = static_cast<long long>(std::ceil(min / walk.step - 1e-9));
    double f = base + j * walk.step;
    while (f < max && static_cast<int>(marks.size()) < kMaxAxisMarks) {
        if (f < decade * (1 - 1e-9)) {
            walk.Add(f, walk.IntermediateLabelled(f));
            f = base + ++j * walk.step;
            continue;
        }
        walk.Add(decade, true);
        base = decade;
        decade = std::pow(10.0, ++d);
        walk.step = decade / 10;
        // The last, partial decade gets finer steps when few would fit: from 10000 to 20000 the
        // step goes from 10000 to 5000 to 2000, giving 12000 to 18000.
        if (decade > max) {
            const double rest = max - base;
            if (rest / walk.step <= 4)
                walk.step = decade / 20;
            if (rest / walk.step <= 4)
                walk.step = decade / 50;
        }
        j = 1;
        f = base + walk.step;
    }
}

} // namespace

std::string FormatMarkValue(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    for (char* c = text; *c; ++c) {
        if (*c == ',') // a locale decimal comma
            *c = '.';
    }
    return text;
}

bool KeepsMarks(float min, float max, bool log)
{
    return min == max || !std::isfinite(min) || !std::isfinite(max) || (log && min <= 0);
}

void BuildMarks(float min, float max, int resolution, const std::vector<float>& steps, bool log,
                AxisMarkList& marks)
{
    if (KeepsMarks(min, max, log))
        return;
    // Also keeps the linear builder from dividing by 0.
    if (resolution < 1)
        resolution = kDefaultMarkResolution;
    if (log) {
        BuildLogMarks(min, max, marks);
    } else {
        BuildLinearMarks(min, max, resolution, steps, marks);
    }
}

} // namespace maths
