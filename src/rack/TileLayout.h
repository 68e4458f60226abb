#pragma once

// Where device and group tiles go: the four GUI parameter words that keep a tile's place and
// flags on its device, the rack units of a product, the channel options laid out on a tile, the
// arrangements of a selection and of a daisy chain, and the channel states common to several
// devices. Pure functions.

#include "rack/Geometry.h"

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace rack {

// GUI parameter words: word 0 the left edge in millimetres (low 16 bits) and the top edge
// (high 16 bits), each held in 0 .. 65000; word 1 bit 0 locked, bit 1 caption shown; words 2
// and 3 zero. Millimetres are rounded to the nearest, so that a place read back from the words
// writes the same words again.
std::vector<int> TileWords(const MetreRect& rect, bool locked, bool captionShown);
// The top-left corner (metres) of exactly four words; none otherwise.
std::optional<std::pair<float, float>> TileWordsPosition(const std::vector<int>& words);
inline constexpr int kWordLocked = 1;
inline constexpr int kWordCaptionShown = 2;

// Rack units of a product of cy metres height: cy x 22.497, rounded half up.
int RackUnitsOf(double cy);

// The channel options of a tile of width x height metres with n channels: a centred row when
// the tile is at least as wide as high, else a column (an amplifier's starts at the top edge,
// a box's is centred). Each option's rectangle relative to the tile.
std::vector<MetreRect> ChannelOptionRects(float width, float height, int n, bool amplifier);
// The style of channel option i: eight looks, repeated for more channels.
inline constexpr int kOptionStyles = 8;
inline int OptionStyleOf(int channel) { return ((channel % kOptionStyles) + kOptionStyles) % kOptionStyles; }

// "Arrange Horizontal" (mode 1) and "Arrange Vertical" (mode 2): the new top-left corners of
// the rectangles, in their order; the one furthest left (top) stays, the others follow it
// edge to edge at its top (left). Empty for fewer than two or another mode.
std::vector<std::pair<float, float>> ArrangedPositions(const std::vector<MetreRect>& rects, int mode);

// Channel states (0 cannot join, 1 not in the group, 2 in it) common to several devices: the
// first device's states, 0 where another device differs; and the channels that every device
// has with a state other than 0.
struct CommonStates {
    std::vector<int> states;
    std::set<int> channels;
};
CommonStates CommonGroupStates(const std::vector<std::vector<int>>& perDevice);

} // namespace rack
