/*
 * Checks the stream cipher against fixed keystreams, then that the stream runs on across calls,
 * that setting the key restarts it, and which key lengths are accepted. The keystream is made
 * visible by encrypting zero bytes, and Hex turns it into text for the comparison.
 */
#include "base/Snow2.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // The unsigned type keeps c >> 4 within 0 to 15; as a negative char, a byte from 0x80 up would
    // index before the digits.
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string Keystream(const std::string& key, const std::string& nonce, std::size_t n)
{
    base::Snow2 cipher;
    EXPECT_TRUE(cipher.SetKey(key, nonce));
    std::string zeros(n, '\0');
    // The cipher combines its stream with the data by XOR, so zero bytes come out as the keystream
    // itself.
    cipher.Crypt(zeros);
    return zeros;
}

struct VectorCase {
    std::string key;
    std::string nonce;
    // The number of keystream bytes to pass over before comparing.
    std::size_t offset;
    std::string expected;
};

TEST(Snow2Test, KeystreamMatchesKnownVectors)
{
    const std::string zeroNonce(16, '\0');
    const std::string paperKey = std::string("\x80", 1) + std::string(15, '\0');
    const VectorCase cases[] = {
        {"ABCDEFGH        ", "90902468", 0,
         "e71586db08f490e6e774fbf5a48a235ab2852bbe57601a7062a56f718e703953"
         "26c7821e846fc6cfe6b78080c5d9fc8fb2021fd84502885953de40dec9fdf38e"},
        {"ABCDEFGH        ", "90902468", 64,
         "5ba2c9148540bb80a5a3d15756b029913d2e34da44261e3035ee64f252dc340c"
         "c59dd74af611c05c3b1ffbfb4330c8d2bc5f558e56fce994b355ee7b84bad351"},
        {"12345678abcdefgh", "90902468", 0,
         "fb86fe58ca84b86a66fdc09fbe0d896fd2e152e0de942399e78094a5d30bf245"
         "e456e91115a60907294911de03d44bdcd715bfc8e1592b63b8bdf60a37f153f9"},
        {"ABCDEFGH        ", "ab", 0, "4ed16b13913183af"},
        // Published test vectors: words 8D590AE9 A74A7D05 ... byte-reversed on output.
        {paperKey, zeroNonce, 0, "e90a598d057d4aa7"},
    };
    for (const auto& c : cases) {
        // Two hex digits make one byte: the second case expects 128 digits at offset 64, so 64 +
        // 64 = 128 bytes are generated and the first half is cut off.
        const std::string stream = Keystream(c.key, c.nonce, c.offset + c.expected.size() / 2);
        EXPECT_EQ(Hex(stream.substr(c.offset)), c.expected) << c.key << " / " << c.nonce;
    }
}

TEST(Snow2Test, StreamRunsOnAcrossCallsOfAnySizeAndRekeyingRestartsIt)
{
    const std::string whole = Keystream("12345678abcdefgh", "90902468", 100);
    base::Snow2 cipher;
    ASSERT_TRUE(cipher.SetKey("12345678abcdefgh", "90902468"));
    std::string pieces;
    // The sizes add up to the 100 bytes of the whole stream. They cut inside the cipher's
    // four-byte words, at 1, 11 and 15, so unused bytes of a word have to be kept for the next
    // call; the empty chunk must not move the stream.
    for (std::size_t size : {1u, 3u, 7u, 4u, 0u, 85u}) {
        std::string chunk(size, '\0');
        cipher.Crypt(chunk);
        pieces += chunk;
    }
    EXPECT_EQ(pieces, whole);

    ASSERT_TRUE(cipher.SetKey("12345678abcdefgh", "90902468"));
    std::string again(5, '\0');
    cipher.Crypt(again);
    EXPECT_EQ(again, whole.substr(0, 5));
}

TEST(Snow2Test, RefusesOtherKeyLengthsAndWorksOnlyWhenKeyed)
{
    base::Snow2 cipher;
    std::string data = "abc";
    // Without a key the call fails and leaves the data as it was.
    EXPECT_FALSE(cipher.Crypt(data));
    EXPECT_EQ(data, "abc");
    // The lengths 15, 17, 31 and 33 lie right beside the accepted 16 and 32; a refused key also
    // leaves the cipher without a key.
    for (std::size_t length : {0u, 8u, 15u, 17u, 24u, 31u, 33u})
        EXPECT_FALSE(cipher.SetKey(std::string(length, 'k'), "")) << length;
    EXPECT_FALSE(cipher.IsKeyed());
    EXPECT_TRUE(cipher.SetKey(std::string(32, 'k'), ""));
    EXPECT_TRUE(cipher.Crypt(data));
    EXPECT_NE(data, "abc");
}

TEST(Snow2Test, ThirtyTwoByteKeyUsesAllOfItsBytes)
{
    const std::string a = Keystream(std::string(32, 'k'), "90902468", 32);
    // Only the last byte differs from the first key, so a key schedule that ignored it would give
    // equal streams; the sixteen-byte key below rules out that a long key is simply cut in half.
    const std::string b = Keystream(std::string(31, 'k') + "j", "90902468", 32);
    const std::string c = Keystream(std::string(16, 'k'), "90902468", 32);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
}

} // namespace
