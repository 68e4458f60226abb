#pragma once

// A JPEG's segments, one marker after another, each with its length where it has one, found as its
// decoder (libjpeg) finds them: it skips every byte up to a marker (a stray byte before a segment,
// as many real files hold, and the entropy-coded data after a scan's header alike), fill bytes
// 0xFF and a stuffed zero 0xFF 0x00, and takes a length below 2 as 2. A segment cut by the end of
// the bytes is read on into the end of image the decoder makes up there (0xFF 0xD9, again and
// again), its length too: a scan so cut is still a scan. Made and used on one thread, over bytes
// that outlive it.

#include <cstddef>
#include <string>
#include <string_view>

namespace pictures {

inline constexpr unsigned kJpegStartOfImage = 0xD8;
inline constexpr unsigned kJpegEndOfImage = 0xD9;
inline constexpr unsigned kJpegStartOfScan = 0xDA;

// A restart, or a code below the frame markers: the decoder passes such a code in a scan's data
// looking for its restart, so the bytes after it are read on as the walk reads any bytes. The start
// and the end of the image have no length either.
bool HasNoLength(unsigned marker);
bool IsRestart(unsigned marker);

class JpegSegments {
public:
    JpegSegments(std::string_view bytes, std::size_t at) : bytes_(bytes), at_(at) {}

    // The next marker and what its length holds (empty without one); false at the end of the bytes.
    bool Next(unsigned& marker, std::string_view& segment);

    // Of the marker Next gave last: where the 0xFF right before its code stands, how many bytes the
    // walk passed before its 0xFF bytes (stray bytes, or a scan's coded data; once Next is false,
    // those up to the end of the bytes), and where what follows it begins (the end of the bytes
    // for a cut segment).
    std::size_t MarkerAt() const { return markerAt_; }
    std::size_t Skipped() const { return skipped_; }
    std::size_t End() const { return at_; }

private:
    bool CutSegment(std::string_view& segment);
    bool NextMarker(unsigned& marker);

    std::string_view bytes_;
    std::size_t at_;
    std::size_t markerAt_ = 0;
    std::size_t skipped_ = 0;
    std::string cut_;
};

} // namespace pictures
