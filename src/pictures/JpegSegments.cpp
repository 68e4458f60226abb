/*
 * Walks the bytes with one cursor, at_, that moves only forward: Next has NextMarker set it just
 * past a marker's code, then reads the length there and moves it past the segment. A segment
 * running over the end goes to CutSegment, which completes a copy in cut_ and ends the walk. The
 * view it gives points into cut_, so it lasts no longer than this object.
 */
#include "pictures/JpegSegments.h"

#include <algorithm>
#include <cstring>

namespace pictures {

namespace {

unsigned Byte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::size_t LengthAt(std::string_view bytes, std::size_t at)
{
    // The length counts its own two bytes; below 2, the callers' length - 2 would wrap.
    return std::max<std::size_t>(2, (Byte(bytes, at) << 8) | Byte(bytes, at + 1));
}

} // namespace

bool IsRestart(unsigned marker) { return marker >= 0xD0 && marker <= 0xD7; }

bool HasNoLength(unsigned marker)
{
    return marker < 0xC0 || IsRestart(marker) || marker == kJpegStartOfImage || marker == kJpegEndOfImage;
}

bool JpegSegments::Next(unsigned& marker, std::string_view& segment)
{
    if (!NextMarker(marker))
        return false;
    segment = {};
    if (HasNoLength(marker))
        return true;
    // The first test keeps LengthAt from reading past the end.
    if (at_ + 2 > bytes_.size() || at_ + LengthAt(bytes_, at_) > bytes_.size())
        return CutSegment(segment);
    const std::size_t length = LengthAt(bytes_, at_);
    segment = bytes_.substr(at_ + 2, length - 2);
    at_ += length;
    return true;
}

bool JpegSegments::CutSegment(std::string_view& segment)
{
    const std::size_t left = bytes_.size() - at_;
    cut_.assign(bytes_.substr(at_));
    const auto padTo = [&](std::size_t count) {
        // With one byte 0x00 left, 0xFF follows it: length 255, a segment of 253 bytes.
        while (cut_.size() < count)
            cut_ += (cut_.size() - left) % 2 == 0 ? '\xFF' : '\xD9';
    };
    padTo(2);
    const std::size_t length = LengthAt(cut_, 0);
    padTo(length);
    segment = std::string_view(cut_).substr(2, length - 2);
    at_ = bytes_.size();
    return true;
}

bool JpegSegments::NextMarker(unsigned& marker)
{
    const std::size_t from = at_;
    while (at_ < bytes_.size()) {
        const void* found = std::memchr(bytes_.data() + at_, 0xFF, bytes_.size() - at_);
        if (!found)
            break;
        const auto run = static_cast<std::size_t>(static_cast<const char*>(found) - bytes_.data());
        at_ = run;
        while (at_ < bytes_.size() && Byte(bytes_, at_) == 0xFF)
            ++at_;
        if (at_ == bytes_.size())
            break;
        marker = Byte(bytes_, at_++);
        if (marker != 0x00) {
            // For FF FF DA at 10, run is 10 and markerAt_ 11.
            markerAt_ = at_ - 2;
            skipped_ = run - from;
            return true;
        }
    }
    skipped_ = bytes_.size() - from;
    at_ = bytes_.size();
    return false;
}

} // namespace pictures
