#pragma once

// A drag on the designer's sheet: one gesture whose kind is fixed at its press, a move of the
// elements selected, a resize of one element by the part of its frame pressed (the edges that
// follow the pointer, Handle), or a rubber band from the bare sheet whose corner at the press stays
// on its metres at every zoom. Each step takes the pointer in the sheet's pixels at the scale of
// the moment and turns its way from the press into metres: snapped to the grid's pixels unless Alt
// is held; with Ctrl the proportions stay, with Shift the opposite edges move the other way. What
// that makes is held in the area (the sheet) in metres: a moved edge stops on the area's edge, and
// a resized element keeps kMinElementSize; with Ctrl the whole drag stops where its first edge
// meets the area's edge, so the proportions stay there too. The press is kept in metres, so a zoom
// during the drag changes nothing of it. A cancel puts back the places at the press. A plain value.

#include "rack/Geometry.h"
#include "rack/HandleGeometry.h"

#include <vector>

namespace rack {

class Gesture {
public:
    // A move of the elements that lay at starts when the press came at press.
    static Gesture Move(std::vector<MetreRect> starts, MetrePoint press, const MetreRect& area);
    // A resize of the element that lay at start by the part of its frame pressed: a Handle code that
    // names edges (neither Inside nor Outside).
    static Gesture Resize(const MetreRect& start, int handle, MetrePoint press, const MetreRect& area);
    // A rubber band from a press on the bare sheet.
    static Gesture Band(MetrePoint press);

    bool IsMove() const { return kind_ == Kind::Move; }
    bool IsBand() const { return kind_ == Kind::Band; }
    int HandleCode() const { return handle_; }
    // The places (one per start; none for a band) with the pointer at pixel at of the sheet, at the
    // scale, keys held.
    std::vector<MetreRect> At(PixelPoint at, float scale, DragKeys keys) const;
    // The places at the press: what a cancel puts back.
    const std::vector<MetreRect>& Starts() const { return starts_; }
    // The band with the pointer at pixel at of the sheet, at the scale: from the press's pixel at
    // that scale to the pointer's, both taken in.
    PixelRect BandAt(PixelPoint at, float scale) const;

private:
    enum class Kind { Move, Resize, Band };
    Gesture(Kind kind, std::vector<MetreRect> starts, int handle, MetrePoint press, const MetreRect& area);
    // The pointer's way from the press in metres, snapped unless Alt is held.
    MetrePoint Way(PixelPoint at, float scale, bool alt) const;
    MetreRect Resized(MetrePoint way, DragKeys keys) const;

    Kind kind_;
    std::vector<MetreRect> starts_;
    int handle_;
    MetrePoint press_;
    MetreRect area_;
};

} // namespace rack
