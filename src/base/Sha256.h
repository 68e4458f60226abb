#pragma once

// SHA-256 (FIPS 180-4), HMAC-SHA-256 (RFC 2104) and PBKDF2 with HMAC-SHA-256 (RFC 8018), for
// keeping secrets such as passwords only as salted, iterated hashes. Pure functions; any thread.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest Sha256(std::string_view bytes);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);
// A derived key of length bytes.
std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                             std::size_t length);
// Compares two byte strings in a time that depends only on their lengths.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

} // namespace base
