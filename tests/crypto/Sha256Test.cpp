// SHA-256, HMAC-SHA-256 and PBKDF2-HMAC-SHA-256 against libcrypto, over the lengths where the
// padding and the key handling change.

#include "base/Sha256.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <random>
#include <string>

namespace {

// Draws one generator step for each byte and keeps its low eight bits. The generator is taken by
// reference, so successive calls continue its sequence instead of repeating the same bytes.
std::string Random(std::mt19937& rng, std::size_t n)
{
    std::string bytes(n, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(rng());
    return bytes;
}

std::string Text(const base::Sha256Digest& digest) { return {digest.begin(), digest.end()}; }

std::string OpenSslSha256(const std::string& bytes)
{
    unsigned char out[32];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), out, &length, EVP_sha256(), nullptr);
    // Built with an explicit length because a digest may hold zero bytes, which would end a C
    // string early.
    return {reinterpret_cast<char*>(out), length};
}

std::string OpenSslHmac(const std::string& key, const std::string& message)
{
    unsigned char out[32];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), out, &length);
    return {reinterpret_cast<char*>(out), length};
}

std::string OpenSslPbkdf2(const std::string& password, const std::string& salt, int iterations, std::size_t length)
{
    std::string out(length, '\0');
    PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                      reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()), iterations,
                      EVP_sha256(), static_cast<int>(length), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

TEST(Sha256Test, DigestsAndMacsAgreeWithLibcrypto)
{
    // The fixed seed gives the same inputs on every run, so a failure at a printed length can be
    // repeated.
    std::mt19937 rng(7);
    // Padding adds a 0x80 byte and an 8-byte length: 55 + 9 = 64 fills one block, while 56 spills
    // into a second. Likewise 119 + 9 = 128 fills two, and 120 needs a third.
    for (std::size_t n : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 128, 1000}) {
        const std::string bytes = Random(rng, n);
        EXPECT_EQ(Text(base::Sha256(bytes)), OpenSslSha256(bytes)) << n;
        // Keys shorter than, as long as and longer than a block.
        for (std::size_t keyLength : {0, 16, 64, 65, 200}) {
            // HMAC fills a key of up to 64 bytes with zeros but hashes a longer one first, so 64
            // and 65 take different paths.
            const std::string key = Random(rng, keyLength);
            EXPECT_EQ(Text(base::HmacSha256(key, bytes)), OpenSslHmac(key, bytes)) << n << "/" << keyLength;
        }
    }
}

TEST(Sha256Test, Pbkdf2AgreesWithLibcrypto)
{
    std::mt19937 rng(11);
    // Output comes in 32-byte blocks: 20 cuts the first short, 64 takes two whole ones, and 75
    // takes two and 11 bytes of a third. The 70-byte password is longer than an HMAC block.
    const struct {
        std::size_t password, salt;
        int iterations;
        std::size_t length;
    } rows[] = {{8, 16, 1, 32}, {16, 16, 1000, 32}, {0, 0, 3, 20}, {70, 40, 5, 64}, {12, 8, 2, 75}};
    for (const auto& row : rows) {
        const std::string password = Random(rng, row.password);
        const std::string salt = Random(rng, row.salt);
        EXPECT_EQ(base::Pbkdf2HmacSha256(password, salt, row.iterations, row.length),
                  OpenSslPbkdf2(password, salt, row.iterations, row.length))
            << row.password << "/" << row.iterations << "/" << row.length;
    }
}

TEST(Sha256Test, ConstantTimeEqualsComparesWholeStrings)
{
    EXPECT_TRUE(base::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(base::ConstantTimeEquals("abc", "abd"));
    // The shorter string is a prefix of the longer, so comparing only the common length would call
    // them equal.
    EXPECT_FALSE(base::ConstantTimeEquals("abc", "ab"));
    EXPECT_TRUE(base::ConstantTimeEquals("", ""));
}

} // namespace
