/*
 * Converts metre rectangles to tile words, option rectangles and new corners, and finds what the
 * channel states of several devices have in common. The functions keep no state between calls, so
 * no order of calls is needed. Lists that answer to an input list keep its order, and input with
 * nothing to work on gives an empty result.
 */
#include "rack/TileLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace rack {

namespace {

constexpr double kMaxMillimetres = 65000.0;
constexpr float kMinOptionSide = 0.001f;
constexpr float kMaxOptionSide = 0.1f;

int Millimetres(float metres)
{
    const double mm = std::round(static_cast<double>(metres) * 1000.0);
    // Written as a negation so that NaN ends here too, before the cast to int.
    if (!(mm > 0))
        return 0;
    // The limit keeps each edge within 16 bits: 70 m gives 70000 and is held at 65000.
    return static_cast<int>(std::min(mm, kMaxMillimetres));
}

} // namespace

std::vector<int> TileWords(const MetreRect& rect, bool locked, bool captionShown)
{
    const int left = Millimetres(rect.left);
    const int top = Millimetres(rect.top);
    const int flags = (locked ? kWordLocked : 0) | (captionShown ? kWordCaptionShown : 0);
    // Shifted as unsigned because a top edge from 32768 mm up sets the highest bit. Left 1.5 m and
    // top 2 m give 2000 * 65536 + 1500 = 131073500.
    return {static_cast<int>(static_cast<unsigned>(top) << 16 | static_cast<unsigned>(left)), flags, 0, 0};
}

std::optional<std::pair<float, float>> TileWordsPosition(const std::vector<int>& words)
{
    if (words.size() != 4)
        return std::nullopt;
    const unsigned word = static_cast<unsigned>(words[0]);
    return std::pair{static_cast<float>((word & 0xFFFFu) / 1000.0), static_cast<float>((word >> 16) / 1000.0)};
}

int RackUnitsOf(double cy) { return static_cast<int>(cy * 22.497 + 0.5); }

std::vector<MetreRect> ChannelOptionRects(float width, float height, int n, bool amplifier)
{
    std::vector<MetreRect> rects;
    if (n <= 0)
        return rects;
    const float count = static_cast<float>(n);
    if (width >= height) {
        // Four channels on 0.6 x 0.2 m: min(0.15, 0.2) is cut to 0.1, and the row starts at (0.6 -
        // 0.4) / 2 = 0.1.
        const float side = std::clamp(std::min(width / count, height), kMinOptionSide, kMaxOptionSide);
        const float first = (width - count * side) / 2;
        for (int i = 0; i < n; ++i) {
            const float left = first + static_cast<float>(i) * side;
            rects.push_back({left, left + side, (height - side) / 2, (height - side) / 2 + side});
        }
        return rects;
    }
    float side = std::min(height / count, width);
    // An amplifier's options skip the limits, so two channels on a tile 0.4 wide and 0.8 high get
    // squares of 0.4.
    if (!amplifier)
        side = std::clamp(side, kMinOptionSide, kMaxOptionSide);
    const float top = amplifier ? 0.0f : (height - count * side) / 2;
    for (int i = 0; i < n; ++i) {
        const float y = top + static_cast<float>(i) * side;
        rects.push_back({(width - side) / 2, (width - side) / 2 + side, y, y + side});
    }
    return rects;
}

std::vector<std::pair<float, float>> ArrangedPositions(const std::vector<MetreRect>& rects, int mode)
{
    std::vector<std::pair<float, float>> positions;
    if (rects.size() < 2 || (mode != 1 && mode != 2))
        return positions;
    std::vector<size_t> order(rects.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so rectangles with equal edges follow one another as given, and the earliest of them
    // stays put if they come first.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return mode == 1 ? rects[a].left < rects[b].left : rects[a].top < rects[b].top;
    });
    positions.resize(rects.size());
    const MetreRect& first = rects[order.front()];
    positions[order.front()] = {first.left, first.top};
    float next = mode == 1 ? first.right : first.bottom;
    for (size_t k = 1; k < order.size(); ++k) {
        const MetreRect& r = rects[order[k]];
        // Stored under the rectangle's own index, not its rank in the sort.
        positions[order[k]] = mode == 1 ? std::pair{next, first.top} : std::pair{first.left, next};
        next += mode == 1 ? r.Width() : r.Height();
    }
    return positions;
}

CommonStates CommonGroupStates(const std::vector<std::vector<int>>& perDevice)
{
    CommonStates common;
    if (perDevice.empty())
        return common;
    common.states = perDevice.front();
    for (size_t c = 0; c < common.states.size(); ++c)
        if (common.states[c] != 0)
            common.channels.insert(static_cast<int>(c));
    for (size_t d = 1; d < perDevice.size(); ++d) {
        const std::vector<int>& states = perDevice[d];
        for (auto it = common.channels.begin(); it != common.channels.end();) {
            const size_t c = static_cast<size_t>(*it);
            if (c >= states.size() || states[c] == 0) {
                // erase returns the next channel, so the loop must not advance again.
                it = common.channels.erase(it);
                continue;
            }
            // The channel stays in the set though its state becomes 0: {2, 1} and {1, 1} give
            // states {0, 1} and channels {0, 1}.
            if (states[c] != common.states[c])
                common.states[c] = 0;
            ++it;
        }
    }
    return common;
}

} // namespace rack
