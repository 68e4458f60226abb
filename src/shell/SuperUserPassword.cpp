/*
 * Makes and checks the stored record of a password in two forms. New records are hashes, which
 * readHashRecord recognises by length, tag and work factor; what it refuses is tried as the older
 * scrambled form. To check a hash, the typed text is put through the same derivation and the two
 * keys are compared in constant time.
 */
#include "shell/SuperUserPassword.h"

#include "base/Sha256.h"

#include <random>

namespace shell {

namespace {

// Tag, work factor (uint32, little-endian), salt, derived key.
constexpr std::string_view kHashTag = "PBK2";
// Each record carries its own count, so changing this affects new records only and old ones still
// check.
constexpr std::uint32_t kIterations = 100000;
// A record from a damaged or hostile file cannot make the check run for minutes.
constexpr std::uint32_t kMaxIterations = 2000000;
constexpr std::size_t kSaltLength = 16;
constexpr std::size_t kKeyLength = 32;
// 4 + 4 + 16 + 32 = 56 bytes, so a 16-byte scrambled record cannot pass for a hash.
constexpr std::size_t kRecordLength = kHashTag.size() + 4 + kSaltLength + kKeyLength;

// Must stay as it is for stored scrambled records to be readable. The cast keeps the low byte:
// index 9 gives 268 ^ 0xA5 = 0x1A9, used as 0xA9.
unsigned char scrambleMask(std::size_t index) { return static_cast<unsigned char>(0xA5 ^ (index * 29 + 7)); }

std::string_view counted(std::string_view clearText) { return clearText.substr(0, kSuperUserPasswordLength); }

std::string randomSalt()
{
    std::random_device device;
    std::string salt(kSaltLength, '\0');
    for (char& byte : salt)
        byte = static_cast<char>(device());
    return salt;
}

// Both views point into the record that was parsed, so that text must outlive this.
struct HashRecord {
    std::uint32_t iterations = 0;
    std::string_view salt;
    std::string_view key;
};

bool readHashRecord(std::string_view record, HashRecord& out)
{
    if (record.size() != kRecordLength || record.substr(0, kHashTag.size()) != kHashTag)
        return false;
    std::uint32_t iterations = 0;
    // Starts at the highest byte because the count is little-endian: A0 86 01 00 gives 100000.
    for (std::size_t i = 4; i-- > 0;)
        iterations = (iterations << 8) | static_cast<std::uint8_t>(record[kHashTag.size() + i]);
    if (iterations == 0 || iterations > kMaxIterations)
        return false;
    out.iterations = iterations;
    out.salt = record.substr(kHashTag.size() + 4, kSaltLength);
    out.key = record.substr(kHashTag.size() + 4 + kSaltLength);
    return true;
}

} // namespace

// readHashRecord accepts the result only with a 16-byte salt and a count from 1 to 2000000.
std::string HashSuperUserPassword(std::string_view clearText, std::string_view salt, std::uint32_t iterations)
{
    if (counted(clearText).empty())
        return {};
    std::string record(kHashTag);
    for (int shift = 0; shift < 32; shift += 8)
        record += static_cast<char>(iterations >> shift);
    record += salt;
    record += base::Pbkdf2HmacSha256(counted(clearText), salt, iterations, kKeyLength);
    return record;
}

std::string HashSuperUserPassword(std::string_view clearText)
{
    return HashSuperUserPassword(clearText, randomSalt(), kIterations);
}

bool IsSuperUserPasswordSet(std::string_view record)
{
    HashRecord hash;
    return readHashRecord(record, hash) || !UnscramblePassword(record).empty();
}

bool CheckSuperUserPassword(std::string_view typed, std::string_view record)
{
    if (counted(typed).empty())
        return false;
    HashRecord hash;
    if (readHashRecord(record, hash))
        return base::ConstantTimeEquals(base::Pbkdf2HmacSha256(counted(typed), hash.salt, hash.iterations, kKeyLength),
                                        hash.key);
    // The emptiness test also refuses a record of the wrong length, and keeps a typed zero byte
    // from matching a scrambled empty password.
    return !UnscramblePassword(record).empty() && base::ConstantTimeEquals(ScramblePassword(typed), record);
}

std::string ScramblePassword(std::string_view clearText)
{
    std::string scrambled(kSuperUserPasswordLength, '\0');
    for (std::size_t i = 0; i < kSuperUserPasswordLength; ++i) {
        const unsigned char clear = i < clearText.size() ? static_cast<unsigned char>(clearText[i]) : 0;
        scrambled[i] = static_cast<char>(clear ^ scrambleMask(i));
    }
    return scrambled;
}

std::string UnscramblePassword(std::string_view scrambled)
{
    if (scrambled.size() != kSuperUserPasswordLength)
        return {};
    std::string clear;
    for (std::size_t i = 0; i < kSuperUserPasswordLength; ++i) {
        const auto byte = static_cast<char>(static_cast<unsigned char>(scrambled[i]) ^ scrambleMask(i));
        // A zero byte is padding and ends the password; a full 16 characters leave none.
        if (byte == '\0')
            break;
        clear += byte;
    }
    return clear;
}

} // namespace shell
