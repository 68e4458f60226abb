#pragma once

// Where an element lies: the metres are what the designer keeps, and every change of them (a drag,
// a key, a typed value, a drop, an arrangement) is held here on the sheet, or in the container the
// element lies in, and in the form the designer document reads back (the document writes the size
// and the left and top edges; its reader adds the size to the left edge). So every element stays
// on the sheet, and a layout saved opens as it was left. Pure functions.

#include "rack/Geometry.h"

namespace rack {

// rect as the document reads it back from what it writes: its right edge the left edge plus its
// width (right - left) as single-precision floats add them, and likewise bottom. A rectangle in
// this form stays as it is.
MetreRect AsWritten(const MetreRect& rect);

// rect held on area, in the written form: its size at least kMinElementSize (at most area's), then
// moved the least way that puts it on area. A rectangle that lies on area in the written form
// stays as it is; what is no number lies at area's left or top edge.
MetreRect PlaceOn(const MetreRect& rect, const MetreRect& area);

// rect with its right and bottom edges cut to area's, held on area (PlaceOn): a size typed larger
// than the room stops at the area's edge, as a handle does.
MetreRect CutTo(const MetreRect& rect, const MetreRect& area);

// How far elements whose union is bounds may shift within area: a side that would pass an edge of
// area stops on it; bounds reaching past an edge already go no further that way and are not
// pulled back.
MetrePoint ClipShift(const MetreRect& bounds, const MetreRect& area, MetrePoint shift);

// rect, one of the elements whose union is bounds, shifted with them by wanted within area and held
// there (PlaceOn), keeping its size: where the shift stops at an edge of area, an element whose side
// lay on the union's side lies on that edge.
MetreRect ShiftedOn(const MetreRect& rect, MetrePoint wanted, const MetreRect& bounds, const MetreRect& area);

} // namespace rack
