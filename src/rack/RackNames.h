#pragma once

// Where the names of the devices standing in a rack and the captions of elements go, in metres. A
// name takes free room only, so that with racks side by side (a stage plan) no name covers a
// device, another element or another name. The names of a rack's devices stand beside the rack
// level with their device (right, else left), else in a column as wide as the rack below it or
// above its own caption; a name line is at most one height unit high and lower where the room is
// narrow; a side where every name keeps its full height wins, else the side where they are
// largest, readable ones first. A caption stands above its element as long as it reads there, else
// beside or below it. Pure functions.

#include "rack/Geometry.h"

#include <optional>
#include <vector>

namespace rack {

// Between a rack and the names beside, below or above it.
inline constexpr float kNameGap = 0.02f;
// How far beside its rack a name may reach.
inline constexpr float kNameBandWidth = 1.0f;
// The place above an element that its own caption takes.
inline constexpr float kCaptionHeight = 0.1f;
// A name line at least this high reads at the zooms a stage plan is worked at,
inline constexpr float kReadableNameHeight = 0.03f;
// and one lower than this many pixels reads at no zoom.
inline constexpr float kReadableNamePixels = 8.0f;
// The height a name line needs to read at the scale (pixels per metre): the larger of the two.
float ReadableNameHeight(float scale);

// A device standing in the rack whose name is shown.
struct NamedDevice {
    MetreRect rect;
    // The width of its name's text over the height of the line it is drawn in.
    float nameAspect = 0;
};

enum class NameSide { None, Right, Left, Below, Above };

struct NamePlace {
    MetreRect rect; // the name's line; its text is drawn no higher and no wider
    bool shown = false;
};

struct RackNames {
    NameSide side = NameSide::None;
    std::vector<NamePlace> places; // one per device, in the order given
};

// The names of devices standing in rack. Obstacles are what is drawn on the sheet besides them
// (elements, other names); nothing is placed outside sheet. A name without any room is not shown.
// The column above the rack stands above the room of the rack's own caption, and above the
// caption where it is shown higher than its room (lifted past the names of racks beside).
RackNames PlaceRackNames(const MetreRect& rack, const std::vector<NamedDevice>& devices,
                         const std::vector<MetreRect>& obstacles, const MetreRect& sheet,
                         const std::optional<MetreRect>& caption = std::nullopt);

// Everything PlaceRackNames looks at for a rack: a change outside leaves its names as they are.
MetreRect RackNamesReach(const MetreRect& rack);

// The caption of an element named on its own (a rack, a picture, a group, a device standing in no
// rack): above it from its left edge with its bottom on the element's top edge, as wide as its
// text and kCaptionHeight high, lower where the room there is short; where it would no longer read
// there, beside the element level with it (right, else left) or below it, where it is largest, or
// of its full height below what stands beside the element and reaches lower (a rack of few units
// between taller ones) or above what stands beside its top and reaches higher (the names above
// racks close beside it); not shown without any room. Obstacles are as for PlaceRackNames. A
// caption that reads above at kReadableNameHeight but is lower there than readable (the height that
// reads at the zoom) goes where its line is highest of the places where it is that high, and stays
// above where none is.
RackNames PlaceCaption(const NamedDevice& owner, const std::vector<MetreRect>& obstacles, const MetreRect& sheet,
                       float readable = kReadableNameHeight);

// Everything PlaceCaption looks at for the owner.
MetreRect CaptionReach(const NamedDevice& owner);
// The room above an element that its caption keeps from the captions of others: as wide as the
// element, kCaptionHeight high.
MetreRect CaptionRoom(const MetreRect& owner);

// Whether area holds the element's centre (edges included): the element stands in it.
bool HoldsCentre(const MetreRect& area, const MetreRect& element);
// The rack (index into racks) that holds the element's centre, the first of them; -1 for none.
int RackHolding(const MetreRect& element, const std::vector<MetreRect>& racks);

} // namespace rack
