#pragma once

// The SNOW 2.0 stream cipher (Ekdahl and Johansson, 2002). Keys are 16 or 32 bytes, loaded
// big-endian into the shift register; the nonce is up to 16 bytes read as four big-endian groups
// (bytes 0-3 give IV3 ... bytes 12-15 IV0, a short last group right-aligned, missing groups 0).
// Each keystream word is used least-significant byte first and the stream runs on across calls
// until the cipher is keyed again. Not thread-safe: one object per user or an outside lock.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace base {

class Snow2 {
public:
    // Keys the cipher and restarts the stream; false (and nothing changed) unless the key has
    // 16 or 32 bytes.
    bool SetKey(std::string_view key, std::string_view nonce);
    bool IsKeyed() const { return keyed; }

    // XORs n bytes with the keystream; in and out may be the same buffer. False when not keyed.
    bool Crypt(const void* in, void* out, std::size_t n);
    bool Crypt(std::string& data) { return Crypt(data.data(), data.data(), data.size()); }

private:
    static constexpr std::size_t kBlockBytes = 64; // sixteen keystream words

    void InitClock(unsigned step);
    // The next sixteen keystream words as bytes, least significant byte of each word first.
    void NextBlock(std::uint8_t* bytes);

    // The register cells rotate through the array: at the start of every block of sixteen
    // clocks s[i] holds s_i.
    std::array<std::uint32_t, 16> s{};
    std::uint32_t r1 = 0;
    std::uint32_t r2 = 0;
    std::array<std::uint8_t, kBlockBytes> pending{};
    std::size_t pendingUsed = kBlockBytes;
    bool keyed = false;
};

} // namespace base
