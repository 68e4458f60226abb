#pragma once

// A JPEG as its decoder is handed it: each comment (COM), Exif (APP1) and colour profile (APP2)
// segment stands replaced by an empty application segment of 4 bytes that no reader keeps (APP13).
// Qt's JPEG reader keeps those three kinds whole, appending each to a list it walks end to end for
// the next (time growing with the square of their number: 50,000 comments of 8 bytes took 7.9 s of
// CPU) and copying their texts several times over (240 comments of 64 KB made a peak of 143 MB),
// while the program shows none of them (no texts, no Exif turn, no colour profile). Otherwise the
// decoder meets the same markers in the same places, in a scan's coded data too (whose end such a
// segment marks), and decodes the same picture. Read forward a piece at a time from bytes that
// outlive it, up to the end of the image (the decoder reads nothing after it); one thread.

#include "pictures/JpegSegments.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace pictures {

class JpegForDecoder {
public:
    explicit JpegForDecoder(std::string_view jpeg);

    // The next bytes, at most most of them, into out; 0 once all are given.
    std::size_t Read(char* out, std::size_t most);
    // Whether bytes are left to give.
    bool IsAtEnd() const { return standInLeft_ == 0 && at_ == bytes_.size(); }
    // The segments replaced so far.
    std::uint64_t Replaced() const { return replaced_; }

    static bool IsKeptByQt(unsigned marker);

private:
    struct Span {
        std::size_t from;
        std::size_t to;
    };
    void FindNextKept();

    std::string_view bytes_;
    JpegSegments segments_;
    std::size_t at_ = 0;
    Span next_{};            // the next segment to replace; empty at the end of the bytes
    std::size_t standInLeft_ = 0; // of the stand-in being given
    std::uint64_t replaced_ = 0;
};

} // namespace pictures
