#pragma once

// What the rack layout may hold, so that every system file the program writes stays within what
// it reads (sysfile::kMaxSystemFileBytes). The layout is the file's "GUI-Objects" element: at
// most kMaxLayoutElements texts, racks and bitmaps, each with its texts cut to
// kMaxElementTextBytes, and pictures of at most pictures::kMaxImageBytes each and, of those that
// come in (dropped, pasted, chosen as a file), kMaxLayoutPictureBytes together, as stored (the
// document writes every byte as two hexadecimal digits and has no way to share a picture between
// bitmaps, so each copy counts). A layout read from a file keeps every picture its file held: it was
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
// All pictures of the layout together, as stored, for a picture that comes in: eight of the
// largest, or hundreds of logos and stage plans.
inline constexpr std::uint64_t kMaxLayoutPictureBytes = std::uint64_t(128) << 20;
// The longest label text, name or file name an element keeps, in bytes.
inline constexpr std::size_t kMaxElementTextBytes = 4096;

// What the layout's pictures hold decoded together, whatever the file holds, shared out so that
// the smallest are held whole (PictureShares); each at most pictures::kMaxOneHeldPictureBytes.
inline constexpr std::uint64_t kMaxHeldPictureBytes = std::uint64_t(256) << 20;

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

} // namespace rack
