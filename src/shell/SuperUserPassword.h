#pragma once

// The super-user password as "login.bin" keeps it: a salted, iterated hash (PBKDF2 with
// HMAC-SHA-256), so that the file never holds the password itself. Files of the older form hold
// the 16-byte scrambled password, which is still checked and counted. Only the first 16
// characters of a password count, in both forms. Pure functions; any thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

inline constexpr std::size_t kSuperUserPasswordLength = 16;

// The record of a new password; empty for an empty password (there is no empty password).
std::string HashSuperUserPassword(std::string_view clearText);
// A record with its salt and work factor given (tests, and the check of a typed password).
std::string HashSuperUserPassword(std::string_view clearText, std::string_view salt, std::uint32_t iterations);
// Whether the record holds a password: a well-formed hash, or an older scrambled form whose
// password is not empty.
bool IsSuperUserPasswordSet(std::string_view record);
// Whether typed is the password of the record; false when the record holds none.
bool CheckSuperUserPassword(std::string_view typed, std::string_view record);

// The older form: every byte of the password (cut to 16 and padded with zero bytes) XOR-ed with
// a mask of its index.
std::string ScramblePassword(std::string_view clearText);
// The password of a scrambled text; empty unless it is exactly 16 bytes.
std::string UnscramblePassword(std::string_view scrambled);

} // namespace shell
