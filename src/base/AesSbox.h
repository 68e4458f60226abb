#pragma once

// The AES S-box and its inverse, computed once at compile time from the field inverse in
// GF(2^8) modulo x^8 + x^4 + x^3 + x + 1 followed by the affine transform. Shared by the
// stream cipher and the block cipher.

#include <array>
#include <cstdint>

namespace base {

constexpr std::uint8_t GfMultiply(std::uint8_t a, std::uint8_t b, std::uint16_t polynomial = 0x11B)
{
    std::uint16_t product = 0;
    std::uint16_t addend = a;
    for (; b != 0; b >>= 1) {
        if (b & 1)
            product ^= addend;
        addend <<= 1;
        if (addend & 0x100)
            addend ^= polynomial;
    }
    return static_cast<std::uint8_t>(product);
}

namespace detail {

constexpr std::uint8_t RotateLeft8(std::uint8_t value, int shift)
{
    return static_cast<std::uint8_t>((value << shift) | (value >> (8 - shift)));
}

// Field inverses through powers of the generator 3: inverse(3^k) = 3^(255-k).
constexpr std::array<std::uint8_t, 256> MakeAesSbox()
{
    std::array<std::uint8_t, 256> power{};
    std::array<std::uint8_t, 256> logarithm{};
    std::uint8_t value = 1;
    for (int k = 0; k < 255; ++k) {
        power[k] = value;
        logarithm[value] = static_cast<std::uint8_t>(k);
        value = GfMultiply(value, 3);
    }
    std::array<std::uint8_t, 256> box{};
    for (int x = 0; x < 256; ++x) {
        const std::uint8_t inverse = x == 0 ? 0 : power[(255 - logarithm[x]) % 255];
        box[x] = static_cast<std::uint8_t>(inverse ^ RotateLeft8(inverse, 1) ^ RotateLeft8(inverse, 2)
                                           ^ RotateLeft8(inverse, 3) ^ RotateLeft8(inverse, 4) ^ 0x63);
    }
    return box;
}

constexpr std::array<std::uint8_t, 256> Invert(const std::array<std::uint8_t, 256>& box)
{
    std::array<std::uint8_t, 256> inverse{};
    for (int x = 0; x < 256; ++x)
        inverse[box[x]] = static_cast<std::uint8_t>(x);
    return inverse;
}

} // namespace detail

inline constexpr std::array<std::uint8_t, 256> kAesSbox = detail::MakeAesSbox();
inline constexpr std::array<std::uint8_t, 256> kAesInverseSbox = detail::Invert(kAesSbox);

} // namespace base
