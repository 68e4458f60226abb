#include "pictures/PictureHeads.h"

#include "pictures/JpegHead.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace pictures {

namespace {

constexpr std::string_view kPngSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kPngHeaderAt = 16; // after the signature, the header's length and its name
constexpr std::size_t kPngHeaderBytes = 13;

unsigned Byte(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

std::uint32_t BigEndian32(std::string_view bytes, std::size_t at)
{
    return std::uint32_t(Byte(bytes, at)) << 24 | std::uint32_t(Byte(bytes, at + 1)) << 16 |
           std::uint32_t(Byte(bytes, at + 2)) << 8 | std::uint32_t(Byte(bytes, at + 3));
}

int LittleEndian16(std::string_view bytes, std::size_t at)
{
    return static_cast<int>(Byte(bytes, at) | Byte(bytes, at + 1) << 8);
}

std::int32_t LittleEndian32(std::string_view bytes, std::size_t at)
{
    return static_cast<std::int32_t>(std::uint32_t(Byte(bytes, at)) | std::uint32_t(Byte(bytes, at + 1)) << 8 |
                                     std::uint32_t(Byte(bytes, at + 2)) << 16 | std::uint32_t(Byte(bytes, at + 3)) << 24);
}

// A picture decoded whole, of sides above 0.
PictureCoding Whole(std::int64_t width, std::int64_t height)
{
    PictureCoding coding;
    constexpr std::int64_t kLargest = std::numeric_limits<int>::max();
    if (width <= 0 || height <= 0 || width > kLargest || height > kLargest)
        return coding;
    coding.kind = PictureCoding::Kind::Whole;
    coding.size = {static_cast<int>(width), static_cast<int>(height)};
    return coding;
}

// A bitmap's information header: of 40, 64, 108 or 124 bytes with sides of 32 bits (a negative
// height counts from the top), of any other length an old one with sides of 16 bits.
PictureCoding BitmapInfo(std::string_view info)
{
    constexpr std::size_t kOldBytes = 8;
    constexpr std::size_t kNewBytes = 12;
    if (info.size() < kOldBytes)
        return {};
    const std::int32_t length = LittleEndian32(info, 0);
    if (length != 40 && length != 64 && length != 108 && length != 124)
        return Whole(static_cast<std::int16_t>(LittleEndian16(info, 4)),
                     std::abs(static_cast<std::int16_t>(LittleEndian16(info, 6))));
    if (info.size() < kNewBytes)
        return {};
    return Whole(LittleEndian32(info, 4), std::abs(static_cast<std::int64_t>(LittleEndian32(info, 8))));
}

// "BM", the file header of 14 bytes, then the information header.
PictureCoding BmpCoding(std::string_view bytes)
{
    constexpr std::size_t kFileHeaderBytes = 14;
    return bytes.size() < kFileHeaderBytes ? PictureCoding{} : BitmapInfo(bytes.substr(kFileHeaderBytes));
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A whole number of at most 9 digits at `at`, moving past it; -1 where none stands.
std::int64_t Number(std::string_view text, std::size_t& at)
{
    constexpr std::size_t kMostDigits = 9;
    std::int64_t value = 0;
    std::size_t digits = 0;
    for (; at < text.size() && IsDigit(text[at]); ++at, ++digits) {
        if (digits == kMostDigits)
            return -1;
        value = value * 10 + (text[at] - '0');
    }
    return digits == 0 ? -1 : value;
}

// "P1" to "P6", then the width and the height, each after blanks and comments from "#" to the end
// of their line.
PictureCoding PnmCoding(std::string_view bytes)
{
    std::size_t at = 2;
    std::int64_t sides[2] = {};
    for (std::int64_t& side : sides) {
        while (at < bytes.size() && (IsBlank(bytes[at]) || bytes[at] == '#')) {
            if (bytes[at] == '#')
                at = std::min(bytes.size(), bytes.find('\n', at));
            else
                ++at;
        }
        side = Number(bytes, at);
    }
    return Whole(sides[0], sides[1]);
}

// A line "#define <name> <number>": the number, or -1.
std::int64_t DefinedNumber(std::string_view line)
{
    constexpr std::string_view kDefine = "#define";
    if (line.substr(0, kDefine.size()) != kDefine)
        return -1;
    std::size_t at = kDefine.size();
    const auto skip = [&](auto kind) {
        while (at < line.size() && kind(line[at]))
            ++at;
    };
    skip(IsBlank);
    skip([](char c) { return IsDigit(c) || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
    skip(IsBlank);
    const std::int64_t number = Number(line, at);
    skip(IsBlank);
    return at == line.size() ? number : -1;
}

// Lines up to the first that begins with "#" (within the first 4 KiB): it defines the width, the
// line after it the height.
PictureCoding XbmCoding(std::string_view bytes)
{
    constexpr std::size_t kHeadBytes = 4096;
    const std::string_view head = bytes.substr(0, kHeadBytes);
    std::size_t at = 0;
    while (at < head.size() && head[at] != '#')
        at = std::min(head.size(), head.find('\n', at)) + 1;
    if (at >= head.size())
        return {};
    const std::size_t widthEnd = std::min(bytes.size(), bytes.find('\n', at));
    const std::size_t heightEnd = std::min(bytes.size(), bytes.find('\n', std::min(bytes.size(), widthEnd + 1)));
    if (widthEnd >= bytes.size())
        return {};
    return Whole(DefinedNumber(bytes.substr(at, widthEnd - at)),
                 DefinedNumber(bytes.substr(widthEnd + 1, heightEnd - widthEnd - 1)));
}

// The first string of the file: its width and height lead, between blanks.
PictureCoding XpmCoding(std::string_view bytes)
{
    std::size_t at = bytes.find('"');
    if (at == std::string_view::npos)
        return {};
    std::int64_t sides[2] = {};
    ++at;
    for (std::int64_t& side : sides) {
        while (at < bytes.size() && IsBlank(bytes[at]))
            ++at;
        side = Number(bytes, at);
    }
    return Whole(sides[0], sides[1]);
}

// The header chunk comes first; a side of 0 or past 2^31 - 1 is no picture.
PictureCoding PngCoding(std::string_view bytes)
{
    PictureCoding coding;
    if (bytes.size() < kPngHeaderAt + kPngHeaderBytes || bytes.substr(12, 4) != "IHDR")
        return coding;
    const std::uint32_t width = BigEndian32(bytes, kPngHeaderAt);
    const std::uint32_t height = BigEndian32(bytes, kPngHeaderAt + 4);
    constexpr auto kLargest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > kLargest || height > kLargest)
        return coding;
    coding.size = {static_cast<int>(width), static_cast<int>(height)};
    const unsigned interlace = Byte(bytes, kPngHeaderAt + 12);
    coding.kind = interlace == 0 ? PictureCoding::Kind::PngRows : PictureCoding::Kind::PngInterlaced;
    return coding;
}

// A GIF's head: the logical screen, its colour table, then blocks up to the first frame's
// descriptor. An extension is a label and blocks of data, each led by its length, up to an empty
// one; a graphic control extension tells how the frame after it is disposed of (3: what it covers
// is restored, so the decoder copies it first).
class GifHead {
public:
    explicit GifHead(std::string_view bytes) : bytes_(bytes) {}

    PictureCoding Read()
    {
        constexpr std::size_t kScreenAt = 6;
        constexpr std::size_t kFlagsAt = 10;
        constexpr std::size_t kBlocksAt = 13;
        if (bytes_.size() < kBlocksAt)
            return {};
        const int screenWidth = LittleEndian16(bytes_, kScreenAt);
        const int screenHeight = LittleEndian16(bytes_, kScreenAt + 2);
        const unsigned flags = Byte(bytes_, kFlagsAt);
        at_ = kBlocksAt + ColourTableBytes(flags);
        while (at_ < bytes_.size()) {
            const unsigned introducer = Byte(bytes_, at_++);
            if (introducer == ',')
                return Frame(screenWidth, screenHeight);
            if (introducer != '!' || !Extension())
                return {};
        }
        return {};
    }

private:
    static std::size_t ColourTableBytes(unsigned flags)
    {
        constexpr unsigned kHasTable = 0x80;
        return (flags & kHasTable) != 0 ? 3 * (std::size_t(2) << (flags & 0x07)) : 0;
    }

    bool Extension()
    {
        constexpr unsigned kGraphicControl = 0xF9;
        constexpr unsigned kRestoresCovered = 3;
        if (at_ >= bytes_.size())
            return false;
        const unsigned label = Byte(bytes_, at_++);
        bool first = true;
        while (at_ < bytes_.size()) {
            const std::size_t length = Byte(bytes_, at_++);
            if (length == 0)
                return true;
            if (at_ + length > bytes_.size())
                return false;
            if (label == kGraphicControl && first)
                restores_ = ((Byte(bytes_, at_) >> 2) & 0x07) == kRestoresCovered;
            first = false;
            at_ += length;
        }
        return false;
    }

    // A side of the screen that is 0 takes the frame's far edge.
    PictureCoding Frame(int screenWidth, int screenHeight)
    {
        constexpr std::size_t kDescriptorBytes = 9;
        if (at_ + kDescriptorBytes > bytes_.size())
            return {};
        const int left = LittleEndian16(bytes_, at_);
        const int top = LittleEndian16(bytes_, at_ + 2);
        const int width = LittleEndian16(bytes_, at_ + 4);
        const int height = LittleEndian16(bytes_, at_ + 6);
        PictureCoding coding;
        coding.size = {screenWidth > 0 ? screenWidth : left + width, screenHeight > 0 ? screenHeight : top + height};
        if (coding.size.IsEmpty())
            return {};
        coding.kind = PictureCoding::Kind::Gif;
        coding.keepsCoveredArea = restores_;
        return coding;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool restores_ = false;
};

// An icon's or a cursor's directory: its first entry (the one its reader shows) tells where its
// picture lies, a PNG or a bitmap without its file header. A bitmap's side of 0 in the entry is
// its header's (of the height, half: the picture and its mask).
PictureCoding IconCoding(std::string_view bytes)
{
    constexpr std::size_t kEntryAt = 6;
    constexpr std::size_t kEntryBytes = 16;
    if (bytes.size() < kEntryAt + kEntryBytes || LittleEndian16(bytes, 4) == 0)
        return {};
    const auto length = static_cast<std::uint32_t>(LittleEndian32(bytes, kEntryAt + 8));
    const auto from = static_cast<std::uint32_t>(LittleEndian32(bytes, kEntryAt + 12));
    if (from >= bytes.size())
        return {};
    const std::string_view picture = bytes.substr(from, length);
    if (picture.substr(0, kPngSignature.size()) == kPngSignature) {
        PictureCoding coding = PngCoding(picture);
        coding.from = from;
        coding.length = picture.size();
        return coding;
    }
    const PictureCoding info = BitmapInfo(picture);
    if (!info.IsTold())
        return info;
    const int width = Byte(bytes, kEntryAt);
    const int height = Byte(bytes, kEntryAt + 1);
    return Whole(width != 0 ? width : info.size.width, height != 0 ? height : info.size.height / 2);
}


} // namespace

PictureCoding CodingOf(std::string_view bytes)
{
    if (bytes.substr(0, kPngSignature.size()) == kPngSignature)
        return PngCoding(bytes);
    if (IsJpeg(bytes))
        return JpegHeadOf(bytes);
    if (bytes.substr(0, 6) == "GIF87a" || bytes.substr(0, 6) == "GIF89a")
        return GifHead(bytes).Read();
    if (bytes.substr(0, 2) == "BM")
        return BmpCoding(bytes);
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6')
        return PnmCoding(bytes);
    if (bytes.substr(0, 9) == "/* XPM */")
        return XpmCoding(bytes);
    constexpr std::string_view kIcon("\0\0\1\0", 4), kCursor("\0\0\2\0", 4);
    if (bytes.substr(0, 4) == kIcon || bytes.substr(0, 4) == kCursor)
        return IconCoding(bytes);
    return XbmCoding(bytes);
}

bool IsJpeg(std::string_view bytes) { return bytes.size() >= 2 && Byte(bytes, 0) == 0xFF && Byte(bytes, 1) == 0xD8; }

} // namespace pictures
