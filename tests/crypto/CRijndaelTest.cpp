#include "model/CRijndael.h"

#include "base/AesSbox.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::string FromHex(std::string_view hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

std::string RandomBytes(std::mt19937& rng, std::size_t n)
{
    std::string bytes(n, '\0');
    for (auto& b : bytes)
        b = static_cast<char>(rng());
    return bytes;
}

std::string Decipher(const std::string& key, const std::string& cipherText, int blockLength = 16)
{
    model::CRijndael cipher;
    cipher.MakeKey(key.data(), std::string(32, '\0').data(), static_cast<int>(key.size()), blockLength);
    std::string plain(cipherText.size(), '\0');
    cipher.Decrypt(cipherText.data(), plain.data(), static_cast<unsigned>(cipherText.size()));
    return plain;
}

std::string OpenSslEncrypt(const std::string& key, const std::string& plain)
{
    const EVP_CIPHER* kind = key.size() == 16 ? EVP_aes_128_ecb() : key.size() == 24 ? EVP_aes_192_ecb() : EVP_aes_256_ecb();
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    EVP_EncryptInit_ex(ctx.get(), kind, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr);
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    std::string out(plain.size() + 32, '\0');
    int length = 0;
    int tail = 0;
    EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length,
                      reinterpret_cast<const unsigned char*>(plain.data()), static_cast<int>(plain.size()));
    EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(out.data()) + length, &tail);
    out.resize(static_cast<std::size_t>(length + tail));
    return out;
}

// Textbook Rijndael encryption for any block length, as an oracle for the 24- and 32-byte
// blocks that libcrypto does not offer.
std::string RijndaelEncrypt(const std::string& key, const std::string& plain)
{
    const int nk = static_cast<int>(key.size()) / 4;
    const int nb = static_cast<int>(plain.size()) / 4;
    const int rounds = std::max(nk, nb) + 6;
    std::vector<std::array<std::uint8_t, 4>> w(static_cast<std::size_t>(nb * (rounds + 1)));
    std::uint8_t rcon = 1;
    for (int i = 0; i < nb * (rounds + 1); ++i) {
        if (i < nk) {
            for (int k = 0; k < 4; ++k)
                w[i][k] = static_cast<std::uint8_t>(key[4 * i + k]);
            continue;
        }
        auto t = w[i - 1];
        if (i % nk == 0) {
            t = {base::kAesSbox[t[1]], base::kAesSbox[t[2]], base::kAesSbox[t[3]], base::kAesSbox[t[0]]};
            t[0] ^= rcon;
            rcon = base::GfMultiply(rcon, 2);
        } else if (nk > 6 && i % nk == 4) {
            for (auto& b : t)
                b = base::kAesSbox[b];
        }
        for (int k = 0; k < 4; ++k)
            w[i][k] = w[i - nk][k] ^ t[k];
    }
    const int shifts[4] = {0, 1, nb == 8 ? 3 : 2, nb == 8 ? 4 : 3};
    std::vector<std::uint8_t> s(plain.begin(), plain.end());
    auto addKey = [&](int r) {
        for (int c = 0; c < nb; ++c)
            for (int k = 0; k < 4; ++k)
                s[4 * c + k] ^= w[r * nb + c][k];
    };
    addKey(0);
    for (int r = 1; r <= rounds; ++r) {
        std::vector<std::uint8_t> t(s.size());
        for (int c = 0; c < nb; ++c)
            for (int k = 0; k < 4; ++k)
                t[4 * c + k] = base::kAesSbox[s[4 * ((c + shifts[k]) % nb) + k]];
        if (r < rounds) {
            for (int c = 0; c < nb; ++c) {
                const std::uint8_t* a = &t[4 * c];
                const std::uint8_t m[4] = {
                    static_cast<std::uint8_t>(base::GfMultiply(a[0], 2) ^ base::GfMultiply(a[1], 3) ^ a[2] ^ a[3]),
                    static_cast<std::uint8_t>(a[0] ^ base::GfMultiply(a[1], 2) ^ base::GfMultiply(a[2], 3) ^ a[3]),
                    static_cast<std::uint8_t>(a[0] ^ a[1] ^ base::GfMultiply(a[2], 2) ^ base::GfMultiply(a[3], 3)),
                    static_cast<std::uint8_t>(base::GfMultiply(a[0], 3) ^ a[1] ^ a[2] ^ base::GfMultiply(a[3], 2))};
                std::copy(m, m + 4, t.begin() + 4 * c);
            }
        }
        s = t;
        addKey(r);
    }
    return std::string(s.begin(), s.end());
}

TEST(CRijndaelTest, DeciphersThePublishedAesVectors)
{
    struct Row {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Row rows[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734", "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
         "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const auto& row : rows) {
        model::CRijndael cipher;
        const std::string key = FromHex(row.key);
        cipher.MakeKey(key.data(), "any chain block.", static_cast<int>(key.size()), 16);
        std::string plain(16, '\0');
        cipher.DecryptBlock(FromHex(row.cipher).data(), plain.data());
        EXPECT_EQ(plain, FromHex(row.plain)) << row.key;
    }
}

TEST(CRijndaelTest, RandomBlocksMatchLibcrypto)
{
    std::mt19937 rng(4729);
    for (std::size_t keyLength : {16u, 24u, 32u}) {
        for (int round = 0; round < 20; ++round) {
            const std::string key = RandomBytes(rng, keyLength);
            const std::string plain = RandomBytes(rng, 16 * (1 + rng() % 8));
            EXPECT_EQ(Decipher(key, OpenSslEncrypt(key, plain)), plain) << keyLength;
        }
    }
}

TEST(CRijndaelTest, WideBlocksInvertTheTextbookCipher)
{
    std::mt19937 rng(2468);
    for (int keyLength : {16, 24, 32}) {
        for (int blockLength : {24, 32}) {
            const std::string key = RandomBytes(rng, static_cast<std::size_t>(keyLength));
            const std::string plain = RandomBytes(rng, static_cast<std::size_t>(blockLength));
            EXPECT_EQ(Decipher(key, RijndaelEncrypt(key, plain), blockLength), plain) << keyLength << "/" << blockLength;
        }
    }
    // The textbook oracle agrees with libcrypto where both apply.
    const std::string key = RandomBytes(rng, 16);
    const std::string plain = RandomBytes(rng, 16);
    EXPECT_EQ(RijndaelEncrypt(key, plain), OpenSslEncrypt(key, plain));
}

TEST(CRijndaelTest, BlocksAreDecipheredIndependentlyAndPartialTailsKeepTheirLength)
{
    const std::string key = "0123456789abcdef";
    const std::string a(16, 'a');
    const std::string b(16, 'b');
    const std::string ab = OpenSslEncrypt(key, a + b);
    EXPECT_EQ(Decipher(key, ab.substr(16) + ab.substr(0, 16)), b + a);

    std::string out;
    ASSERT_TRUE(model::DecryptAesWithKey(out, ab.substr(0, 17), key + "-tail"));
    EXPECT_EQ(out.size(), 17u);
    EXPECT_EQ(out.substr(0, 16), a);
    out = "kept";
    EXPECT_FALSE(model::DecryptAesWithKey(out, "", key)); // no block to decipher
    EXPECT_FALSE(model::DecryptAesWithKey(out, ab, "short"));
    EXPECT_EQ(out, "kept");
}

TEST(CRijndaelTest, ReportsEveryMisuseWithItsMessage)
{
    const std::string key(32, 'k');
    const std::string chain(32, '\0');
    char block[32] = {};
    struct Row {
        std::function<void()> call;
        const char* message;
    };
    const Row rows[] = {
        {[&] { model::CRijndael().MakeKey(nullptr, chain.data(), 16, 16); }, "Empty key"},
        {[&] { model::CRijndael().MakeKey(key.data(), chain.data(), 20, 16); }, "Incorrect key length"},
        {[&] { model::CRijndael().MakeKey(key.data(), chain.data(), 16, 8); }, "Incorrect block length"},
        {[&] { model::CRijndael().Decrypt(block, block, 16); }, "Object not Initialized"},
        {[&] { model::CRijndael().DecryptBlock(block, block); }, "Object not Initialized"},
        {[&] {
             model::CRijndael c;
             c.MakeKey(key.data(), chain.data(), 16, 16);
             c.Decrypt(block, block, 0);
         },
         "Data not multiple of Block Size"},
    };
    for (const auto& row : rows) {
        try {
            row.call();
            ADD_FAILURE() << "no error for " << row.message;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), row.message);
        }
    }
}

} // namespace

TEST(CRijndaelTest, EncipheringMatchesLibcryptoAndFillsTheLastBlockWithZeros)
{
    std::mt19937 rng(3000);
    for (std::size_t length : {1u, 15u, 16u, 17u, 100u}) {
        const std::string key = RandomBytes(rng, 17); // only the first 16 bytes count
        const std::string plain = RandomBytes(rng, length);
        std::string sealed;
        ASSERT_TRUE(model::EncryptAesWithKey(sealed, plain, key));
        std::string padded = plain;
        padded.resize((length + 15) / 16 * 16, '\0');
        EXPECT_EQ(sealed, OpenSslEncrypt(key.substr(0, 16), padded)) << length;
        std::string opened;
        ASSERT_TRUE(model::DecryptAesWithKey(opened, sealed, key));
        EXPECT_EQ(opened, padded);
    }
    std::string untouched = "kept";
    EXPECT_FALSE(model::EncryptAesWithKey(untouched, "x", "short key"));
    EXPECT_EQ(untouched, "kept");
}
