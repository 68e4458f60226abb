#pragma once

// What one picture the program takes may be and take: its encoded bytes, its sides, what it holds
// decoded and what its decode takes, alone and beside the decodes under way. Each picture is held
// at the size it is drawn (HeldPictureSize), 4 bytes a pixel, at most kMaxOneHeldPictureBytes
// (4096 x 4096 pixels' worth, however far it is zoomed in). A decode takes, besides the picture it
// makes, what its picture needs whatever size it is decoded at (a picture decoded whole at the
// size its decoder makes, the coefficients of a progressive JPEG: PictureCoding): a picture that
// needs more than kMaxPictureDecodeBytes is not taken, and the user is told; the decodes under way
// take at most kMaxDecodingBytes together (DecodeGate), or one of them alone.

#include <cstddef>
#include <cstdint>

namespace pictures {

// The largest picture taken: its encoded bytes, as a file or as stored.
inline constexpr std::size_t kMaxImageBytes = std::size_t(16) << 20;
// The longest side of a picture taken, in pixels.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::uint64_t kMaxOneHeldPictureBytes = std::uint64_t(64) << 20;
inline constexpr std::uint64_t kMaxPictureDecodeBytes = std::uint64_t(128) << 20;
inline constexpr std::uint64_t kMaxDecodingBytes = std::uint64_t(256) << 20;

} // namespace pictures
