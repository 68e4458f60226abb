#pragma once

// What the rack layout may hold, so that every system file the program writes stays within what
// it reads (sysfile::kMaxSystemFileBytes). The layout is the file's "GUI-Objects" element: at
// most kMaxLayoutElements texts, racks and bitmaps, each with its texts cut to
// kMaxElementTextBytes, and pictures of at most kMaxImageBytes each and, of those that come in
// (dropped, pasted, chosen as a file), kMaxLayoutPictureBytes together, as stored (the document
// writes every byte as two hexadecimal digits and has no way to share a picture between bitmaps,
// so each copy counts). A layout read from a file keeps every picture its file held: it was
// within the file's bound. The largest written form of a layout made here, MaxLayoutXmlBytes,
// leaves the rest of the file room for the devices and groups.

#include "sysfile/SystemFileStore.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rack {

// The most texts, racks and bitmaps the sheet holds, however they come onto it (added, pasted,
// dropped or read): far more than a stage needs, few enough that the sheet still paints, clears
// and saves at once.
inline constexpr int kMaxLayoutElements = 1000;
// The largest picture one bitmap takes (its encoded bytes as stored).
inline constexpr std::size_t kMaxImageBytes = std::size_t(16) << 20;
// All pictures of the layout together, as stored, for a picture that comes in: eight of the
// largest, or hundreds of logos and stage plans.
inline constexpr std::uint64_t kMaxLayoutPictureBytes = std::uint64_t(128) << 20;
// The longest side of a picture the layout takes, in pixels.
inline constexpr int kMaxPictureSide = 8192;
// The longest label text, name or file name an element keeps, in bytes.
inline constexpr std::size_t kMaxElementTextBytes = 4096;

// What the layout's pictures take decoded, whatever the file holds. Each bitmap holds its picture
// at the size it is drawn (HeldPictureSize), 4 bytes a pixel, at most kMaxOneHeldPictureBytes
// (4096 x 4096 pixels' worth, however far the sheet is zoomed in); together they hold at most
// kMaxHeldPictureBytes, shared out so that the smallest are held whole (PictureShares). A decode
// takes, besides the picture it makes, what its picture needs whatever size it is decoded at (a
// picture decoded whole at the size its decoder makes, the coefficients of a progressive JPEG:
// PictureCoding): a picture that needs more than kMaxPictureDecodeBytes is not taken, and the user
// is told; the decodes under way take at most kMaxDecodingBytes together (DecodeGate), or one of
// them alone.
inline constexpr std::uint64_t kMaxHeldPictureBytes = std::uint64_t(256) << 20;
inline constexpr std::uint64_t kMaxOneHeldPictureBytes = std::uint64_t(64) << 20;
inline constexpr std::uint64_t kMaxPictureDecodeBytes = std::uint64_t(128) << 20;
inline constexpr std::uint64_t kMaxDecodingBytes = std::uint64_t(256) << 20;

// The most bytes one text, rack or bitmap writes besides its picture's digits: its tags and
// common fields with the longest numbers (well under kElementFrameBytes) and two texts at their
// bound with every byte escaped to six ("&apos;").
inline constexpr std::uint64_t kElementFrameBytes = 2048;
inline constexpr std::uint64_t kMaxElementXmlBytes = kElementFrameBytes + 2 * 6 * kMaxElementTextBytes;
// The most bytes the "GUI-Objects" element takes written.
constexpr std::uint64_t MaxLayoutXmlBytes()
{
    return kElementFrameBytes + std::uint64_t(kMaxLayoutElements) * kMaxElementXmlBytes + 2 * kMaxLayoutPictureBytes;
}
// What a system file keeps for its head, devices and groups beside the largest layout.
inline constexpr std::uint64_t kSystemRoomBesideLayout = sysfile::kMaxSystemFileBytes - MaxLayoutXmlBytes();
static_assert(MaxLayoutXmlBytes() < sysfile::kMaxSystemFileBytes / 3, "the devices keep most of a system file");

// text cut to kMaxElementTextBytes between two characters as a reader sees them: a letter goes
// with its accents, a flag or an emoji whole; never inside a UTF-8 sequence.
std::string BoundedText(std::string_view text);
// A size for the user in megabytes of 1,048,576 bytes (as the file managers count them), with
// one decimal where it has one: "16", "3.2", "0.1". A size is rounded up, so that one above a
// bound never reads as the bound; the room left is rounded down.
enum class Rounding { Up, Down };
std::string MegabytesText(std::uint64_t bytes, Rounding rounding = Rounding::Up);

} // namespace rack
