#include "pictures/JpegForDecoder.h"

#include <algorithm>
#include <cstring>

namespace pictures {

namespace {

constexpr unsigned kComment = 0xFE;
constexpr unsigned kExif = 0xE1;
constexpr unsigned kColourProfile = 0xE2;
// An empty APP13 segment: its marker and a length of 2.
constexpr std::string_view kStandIn("\xFF\xED\x00\x02", 4);

} // namespace

bool JpegForDecoder::IsKeptByQt(unsigned marker)
{
    return marker == kComment || marker == kExif || marker == kColourProfile;
}

JpegForDecoder::JpegForDecoder(std::string_view jpeg) : bytes_(jpeg), segments_(jpeg, 0) { FindNextKept(); }

void JpegForDecoder::FindNextKept()
{
    unsigned marker = 0;
    std::string_view segment;
    while (segments_.Next(marker, segment) && marker != kJpegEndOfImage) {
        if (IsKeptByQt(marker)) {
            next_ = {segments_.MarkerAt(), segments_.End()};
            return;
        }
    }
    // An empty range at the end: Read copies the rest as it is and finds nothing to replace.
    next_ = {bytes_.size(), bytes_.size()};
}

std::size_t JpegForDecoder::Read(char* out, std::size_t most)
{
    std::size_t given = 0;
    while (given < most && !IsAtEnd()) {
        if (standInLeft_ > 0) {
            const std::size_t count = std::min(most - given, standInLeft_);
            std::memcpy(out + given, kStandIn.data() + (kStandIn.size() - standInLeft_), count);
            standInLeft_ -= count;
            given += count;
        } else if (at_ == next_.from && next_.from < next_.to) {
            at_ = next_.to;
            standInLeft_ = kStandIn.size();
            ++replaced_;
            FindNextKept();
        } else {
            const std::size_t count = std::min(most - given, next_.from - at_);
            std::memcpy(out + given, bytes_.data() + at_, count);
            at_ += count;
            given += count;
        }
    }
    return given;
}

} // namespace pictures
