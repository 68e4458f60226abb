#pragma once

// Byte-level constants of the binary serialization shared by its reader and writer.

#include <cstdint>
#include <string_view>

namespace base {

inline constexpr std::string_view kEnvelopeStart{"data", 4};
inline constexpr std::string_view kEnvelopeEnd{"end\0", 4};
inline constexpr std::uint8_t kPackedLongMark = 0xFF;
inline constexpr std::size_t kShortStringLimit = 127;

// Type ids of tagged values.
inline constexpr std::size_t kValueTypeVoid = 0;
inline constexpr std::size_t kValueTypeInt = 1;
inline constexpr std::size_t kValueTypeDouble = 2;
inline constexpr std::size_t kValueTypeInt64 = 10;
inline constexpr std::size_t kValueTypeBool = 11;

} // namespace base
