/*
 * Generates a keystream sixteen 32-bit words at a time and XORs it onto data. SetKey fills the
 * register from key and nonce and runs the initialisation clocks; from then on Crypt draws blocks
 * from NextBlock and keeps the unused end of the last one for the next call. Both kinds of clock
 * overwrite one cell in place instead of shifting the array, so cell indices wrap modulo 16. The
 * field arithmetic and the AES column mixing are looked up in tables built at compile time. Crypt
 * refuses to work until SetKey has succeeded.
 */
#include "base/Snow2.h"

#include "base/AesSbox.h"

#include <cstring>

namespace base {
namespace {

// Multiplication by powers of beta, a root of x^8 + x^7 + x^5 + x^3 + 1 in GF(2^8).
constexpr std::uint16_t kBetaPolynomial = 0x1A9;

// Beta is the element 2, so BetaPower(1) is 2 and BetaPower(8) is 0x100 reduced by the polynomial,
// 0xA9.
constexpr std::uint8_t BetaPower(int exponent)
{
    std::uint8_t value = 1;
    for (int i = 0; i < exponent; ++i)
        value = GfMultiply(value, 2, kBetaPolynomial);
    return value;
}

constexpr std::uint32_t PackBetaProducts(std::uint8_t c, const std::array<std::uint8_t, 4>& factors)
{
    return (std::uint32_t{GfMultiply(c, factors[0], kBetaPolynomial)} << 24)
        | (std::uint32_t{GfMultiply(c, factors[1], kBetaPolynomial)} << 16)
        | (std::uint32_t{GfMultiply(c, factors[2], kBetaPolynomial)} << 8) | GfMultiply(c, factors[3], kBetaPolynomial);
}

// mulAlpha and divAlpha are indexed by the byte that a shift pushes out of a word, t[j] by byte j
// of the word, counted from the least significant.
struct Tables {
    std::array<std::uint32_t, 256> mulAlpha{};
    std::array<std::uint32_t, 256> divAlpha{};
    std::array<std::array<std::uint32_t, 256>, 4> t{};
};

constexpr Tables MakeTables()
{
    Tables tables;
    const std::array<std::uint8_t, 4> alpha = {BetaPower(23), BetaPower(245), BetaPower(48), BetaPower(239)};
    // These exponents follow from those of alpha by dividing by its last coefficient, modulo 255:
    // 255 - 239 = 16, 23 - 239 + 255 = 39, 245 - 239 = 6 and 48 - 239 + 255 = 64. Changing one
    // list means recomputing the other.
    const std::array<std::uint8_t, 4> inverseAlpha = {BetaPower(16), BetaPower(39), BetaPower(6), BetaPower(64)};
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<std::uint8_t>(i);
        tables.mulAlpha[i] = PackBetaProducts(c, alpha);
        tables.divAlpha[i] = PackBetaProducts(c, inverseAlpha);
        const std::uint32_t s1 = kAesSbox[i];
        const std::uint32_t s2 = GfMultiply(kAesSbox[i], 2);
        const std::uint32_t s3 = GfMultiply(kAesSbox[i], 3);
        // Column of the AES MixColumn matrix for input byte j, least significant output byte first.
        tables.t[0][i] = (s3 << 24) | (s1 << 16) | (s1 << 8) | s2;
        tables.t[1][i] = (s1 << 24) | (s1 << 16) | (s2 << 8) | s3;
        tables.t[2][i] = (s1 << 24) | (s2 << 16) | (s3 << 8) | s1;
        tables.t[3][i] = (s2 << 24) | (s3 << 16) | (s1 << 8) | s1;
    }
    return tables;
}

constexpr Tables kTables = MakeTables();

// The shift moves each byte up one coefficient and the table folds the lost top byte back in.
// DivAlpha mirrors this at the low end, so DivAlpha(MulAlpha(w)) is w.
inline std::uint32_t MulAlpha(std::uint32_t w) { return (w << 8) ^ kTables.mulAlpha[w >> 24]; }
inline std::uint32_t DivAlpha(std::uint32_t w) { return (w >> 8) ^ kTables.divAlpha[w & 0xFF]; }

// One lookup per byte does the S-box and the column mixing together. For w = 0 each S-box output
// is 0x63, and the result is 0x63636363.
inline std::uint32_t SubstituteAndMix(std::uint32_t w)
{
    return kTables.t[0][w & 0xFF] ^ kTables.t[1][(w >> 8) & 0xFF] ^ kTables.t[2][(w >> 16) & 0xFF]
        ^ kTables.t[3][w >> 24];
}

std::uint32_t BigEndianWord(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8)
        | bytes[3];
}

// One nonce group: up to four bytes, a short group right-aligned.
std::uint32_t NonceGroup(std::string_view nonce, std::size_t group)
{
    // A group past the end of the nonce stays 0. With five bytes, group 1 is just the fifth byte
    // in the low eight bits, and groups 2 and 3 are 0.
    std::uint32_t value = 0;
    for (std::size_t i = group * 4; i < nonce.size() && i < group * 4 + 4; ++i)
        value = (value << 8) | static_cast<unsigned char>(nonce[i]);
    return value;
}

constexpr int kInitClocks = 32;

} // namespace

bool Snow2::SetKey(std::string_view key, std::string_view nonce)
{
    if (key.size() != 16 && key.size() != 32)
        return false;
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const std::size_t words = key.size() / 4;
    // s15 takes key word 0, s14 word 1, ...; the lower registers repeat or complement them.
    for (std::size_t i = 0; i < 16; ++i) {
        const std::size_t fromTop = 15 - i;
        const std::uint32_t word = BigEndianWord(k + 4 * (fromTop % words));
        // With a 16-byte key s[11] (fromTop 4) gets the complement of word 0 and s[7] (fromTop 8)
        // gets it plain; with a 32-byte key s[7] is the first complemented cell.
        const bool complemented = words == 8 ? fromTop >= 8 : (fromTop / 4) % 2 == 1;
        s[i] = complemented ? ~word : word;
    }
    s[15] ^= NonceGroup(nonce, 3);
    s[12] ^= NonceGroup(nonce, 2);
    s[10] ^= NonceGroup(nonce, 1);
    s[9] ^= NonceGroup(nonce, 0);
    r1 = r2 = 0;
    static_assert(kInitClocks % 16 == 0, "blocks start with s_0 in s[0]");
    for (int i = 0; i < kInitClocks; ++i)
        InitClock(static_cast<unsigned>(i) & 15);
    // Marks the buffer as used up, so that no keystream left from an earlier key is applied.
    pendingUsed = kBlockBytes;
    keyed = true;
    return true;
}

// One clock with the FSM output fed back, as during initialisation; s_0 is in s[step].
void Snow2::InitClock(unsigned step)
{
    // Must be computed before r1 and r2 are updated below: the feedback uses their values from
    // before this clock.
    const std::uint32_t feedback = (s[(step + 15) & 15] + r1) ^ r2;
    const std::uint32_t next = MulAlpha(s[step]) ^ s[(step + 2) & 15] ^ DivAlpha(s[(step + 11) & 15]) ^ feedback;
    const std::uint32_t sum = r2 + s[(step + 5) & 15];
    r2 = SubstituteAndMix(r1);
    r1 = sum;
    s[step] = next;
}

void Snow2::NextBlock(std::uint8_t* bytes)
{
    // Sixteen clocks, each followed by one output word z = (s_15 + R1) ^ R2 ^ s_0.
#pragma GCC unroll 16
    for (unsigned i = 0; i < 16; ++i) {
        // The new s_15 takes the place of the old s_0. From here on s[(i + 1) & 15] is s_0, which
        // is why the output word below reads that cell.
        s[i] = MulAlpha(s[i]) ^ s[(i + 2) & 15] ^ DivAlpha(s[(i + 11) & 15]);
        const std::uint32_t sum = r2 + s[(i + 5) & 15];
        r2 = SubstituteAndMix(r1);
        r1 = sum;
        const std::uint32_t z = (s[i] + r1) ^ r2 ^ s[(i + 1) & 15];
        bytes[4 * i] = static_cast<std::uint8_t>(z);
        bytes[4 * i + 1] = static_cast<std::uint8_t>(z >> 8);
        bytes[4 * i + 2] = static_cast<std::uint8_t>(z >> 16);
        bytes[4 * i + 3] = static_cast<std::uint8_t>(z >> 24);
    }
}

bool Snow2::Crypt(const void* in, void* out, std::size_t n)
{
    if (!keyed)
        return false;
    const auto* src = static_cast<const std::uint8_t*>(in);
    auto* dst = static_cast<std::uint8_t*>(out);
    // Use up the rest of the previous block first, so that splitting data over several calls gives
    // the same bytes as one call.
    while (n > 0 && pendingUsed < kBlockBytes) {
        *dst++ = *src++ ^ pending[pendingUsed++];
        --n;
    }
    std::array<std::uint8_t, kBlockBytes> block;
    for (; n >= kBlockBytes; n -= kBlockBytes, src += kBlockBytes, dst += kBlockBytes) {
        NextBlock(block.data());
        for (std::size_t i = 0; i < kBlockBytes; i += 8) {
            std::uint64_t data;
            std::uint64_t stream;
            std::memcpy(&data, src + i, 8);
            std::memcpy(&stream, block.data() + i, 8);
            data ^= stream;
            std::memcpy(dst + i, &data, 8);
        }
    }
    // The tail takes a whole new block into pending. After a first call with 70 bytes, 6 bytes of
    // it are used and the next call starts with the other 58.
    if (n > 0) {
        NextBlock(pending.data());
        pendingUsed = 0;
        while (n > 0) {
            *dst++ = *src++ ^ pending[pendingUsed++];
            --n;
        }
    }
    return true;
}

} // namespace base
