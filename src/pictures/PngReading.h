#pragma once

// A PNG read with libpng straight into the size it is held at, never decoded whole where its rows
// allow: one stored in rows is read a row at a time and scaled as it comes (AreaScaler), whatever
// its depth and colours (16 bits a channel are read as 8, a palette or a grey as colours, a
// transparent colour as alpha); one stored in passes (interlaced) is read whole at 4 bytes a pixel
// and then scaled. Its top-left corner is read as it is, pixel for pixel: down to the corner's last
// row where it is stored in rows. What libpng allocates is counted and may not pass what the coding says it takes
// (PngDecoderBytes): a PNG that asks for more fails. Text, colour profiles and other chunks the
// picture does not need are skipped unread. Once the last row is in, nothing more is read: image
// data past it (however long a stream it inflates to) is left unread. Any thread; reads share
// nothing.

#include "pictures/AreaScaler.h"
#include "pictures/PictureCoding.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace pictures {

struct PngRead {
    enum class Outcome { Read, Damaged, Stopped };

    Outcome outcome = Outcome::Damaged;
    bool opaque = false;             // every pixel written is opaque
    std::string fault;               // what libpng found wrong, when damaged
    std::uint64_t decoderBytes = 0;  // the most libpng held at once
    std::uint64_t bytesRead = 0;     // of the PNG, by libpng
};

// Reads the PNG of bytes (the part of them its coding tells: an icon holds one), whose coding is a
// PNG's, into target, at most as large as the picture on each side. stopped is asked before every read of bytes: once it answers true the read ends
// (Stopped).
PngRead ReadPng(std::string_view bytes, const PictureCoding& coding, PixelRows target,
                const std::function<bool()>& stopped);
// The same for the top-left target.size pixels of the picture, unscaled.
PngRead ReadPngCorner(std::string_view bytes, const PictureCoding& coding, PixelRows target,
                      const std::function<bool()>& stopped);

} // namespace pictures
