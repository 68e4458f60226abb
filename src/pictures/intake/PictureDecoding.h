#pragma once

// A picture's bytes decoded at the size it is held at, by what its decoder makes, never by what its
// header tells alone (PictureCoding): a PNG (also one in an icon) is read by ReadPng straight into
// the size held; a JPEG by Qt's reader at the nearest eighth above it, handed over without the
// segments that reader would keep (JpegForDecoder); a GIF by Qt's reader whole, at the size of its
// logical screen; a BMP, PNM, XBM, XPM or an icon's bitmap by Qt's reader whole, costed at 4 bytes
// a pixel as that reader counts; a picture of any other format by Qt's reader whole, at a size
// known only once it is made (costed at the most Qt's reader lets a decoder make, its allocation
// limit). A JPEG whose scans take more work than a picture taken may is refused before it is
// decoded. What a decoder made is checked against what was asked: a picture decoded whole is held
// at the size held for the size it came out at, and an image of another size than asked is scaled
// to it. Whole pictures are scaled a strip of rows at a time (AreaScaler), never copied whole into
// another format. Images only, so any thread may decode.

#include "pictures/intake/PictureIntake.h"

#include <QImage>

#include <cstdint>

namespace pictures {

// An image as a picture is held for drawing: 4 bytes a pixel, premultiplied where it has alpha.
QImage HeldForm(QImage image);
// An image at held, scaled down a strip of rows at a time, as held for drawing.
QImage ScaledToHeld(const QImage& image, QSize held);
// The size of the picture the decoder of bytes makes, as their head tells it; invalid when the
// head tells none.
QSize MadeSizeOf(const QByteArray& bytes);
// The most Qt's reader lets a decoder make: its allocation limit, within what one decode may take.
std::uint64_t MostAWholeDecodeMakes();
// Brings Qt's allocation limit (one for the whole program) within what one decode may take, so
// that a picture whose head tells no size is costed at the most its decoder may make. GUI thread,
// before the decodes it bounds run.
void BoundWholeDecodes();

// Decodes bytes at the size heldFor gives for the picture their decoder makes, within the bounds:
// its sides, what its decode takes and the room beside the decodes under way (decoding's gate).
// intake takes the picture's size and, where it is refused, why.
QImage DecodeHeld(const QByteArray& bytes, const HeldFor& heldFor, const Decoding& decoding, PictureIntake& intake);
// The same for the top-left corner of the picture, at most corner on each side, at the picture's own
// pixels: never scaled. Read clipped where its decoder reads so (a PNG in rows down to the corner's
// last row, a JPEG by Qt's clip), else decoded whole and cut.
QImage DecodeCorner(const QByteArray& bytes, QSize corner, const Decoding& decoding, PictureIntake& intake);

} // namespace pictures
