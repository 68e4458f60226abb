/*
 * Computes SHA-256 digests and builds HMAC and PBKDF2 on top of them. Sha256Context gathers input
 * into 64-byte blocks and folds each into an eight-word state. HmacSha256Keyed holds two such
 * contexts that have already absorbed the key, and finishes copies of them for each message.
 * Pbkdf2HmacSha256 relies on this to run many iterations without hashing the password again.
 */
#include "base/Sha256.h"

#include <cstring>

namespace base {

namespace {

constexpr std::size_t kBlockSize = 64;

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kInitialState = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must lie between 1 and 31, as a shift by 32 is undefined.
constexpr std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// The running hash of one message: whole blocks go straight into the state.
class Sha256Context {
public:
    void Update(std::string_view bytes)
    {
        length_ += bytes.size();
        while (!bytes.empty()) {
            // With 60 bytes buffered and 10 arriving, 4 complete the block and the other 6 start
            // the next one.
            const std::size_t taken = std::min(kBlockSize - buffered_, bytes.size());
            std::memcpy(buffer_.data() + buffered_, bytes.data(), taken);
            buffered_ += taken;
            bytes.remove_prefix(taken);
            if (buffered_ == kBlockSize) {
                Compress(buffer_.data());
                buffered_ = 0;
            }
        }
    }

    // Leaves the padding in the state, so a context can be finished once only; Mac therefore works
    // on copies.
    Sha256Digest Finish()
    {
        // Read before padding, because Update counts the padding bytes in length_ too.
        const std::uint64_t bits = length_ * 8;
        std::array<char, kBlockSize + 8> padding{};
        padding[0] = static_cast<char>(0x80);
        // Fills up to byte 56 of a block, leaving 8 bytes for the length. With 3 bytes buffered
        // this adds 53; with 60 buffered the length no longer fits, so 60 are added and the
        // padding runs on into another block.
        const std::size_t padLength = (buffered_ < 56 ? 56 : 120) - buffered_;
        Update(std::string_view(padding.data(), padLength));
        std::array<char, 8> lengthBytes{};
        // Most significant byte first, as the digest bytes below are.
        for (int i = 0; i < 8; ++i)
            lengthBytes[i] = static_cast<char>(bits >> (56 - 8 * i));
        Update(std::string_view(lengthBytes.data(), lengthBytes.size()));
        Sha256Digest digest{};
        for (std::size_t i = 0; i < state_.size(); ++i)
            for (int b = 0; b < 4; ++b)
                digest[i * 4 + b] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * b));
        return digest;
    }

private:
    void Compress(const std::uint8_t* block)
    {
        std::array<std::uint32_t, 64> w{};
        // Words are read big-endian whatever the processor: bytes 61 62 63 80 (hex) become
        // 0x61626380. Widening to unsigned first keeps a byte of 0x80 or more from being shifted
        // into the sign bit of an int.
        for (int i = 0; i < 16; ++i)
            w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16
                 | std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
        for (int i = 16; i < 64; ++i) {
            const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
            const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
            w[i] = w[i - 16] + s0 + w[i - 7] + s1;
        }
        std::array<std::uint32_t, 8> v = state_;
        for (int i = 0; i < 64; ++i) {
            const std::uint32_t s1 = Rotr(v[4], 6) ^ Rotr(v[4], 11) ^ Rotr(v[4], 25);
            const std::uint32_t choice = (v[4] & v[5]) ^ (~v[4] & v[6]);
            const std::uint32_t t1 = v[7] + s1 + choice + kRoundConstants[i] + w[i];
            const std::uint32_t s0 = Rotr(v[0], 2) ^ Rotr(v[0], 13) ^ Rotr(v[0], 22);
            const std::uint32_t majority = (v[0] & v[1]) ^ (v[0] & v[2]) ^ (v[1] & v[2]);
            const std::uint32_t t2 = s0 + majority;
            // Each round moves the words one place along; only v[0] and v[4] get newly computed
            // values. The right-hand side is built completely before the assignment, so it reads
            // the old words throughout.
            v = {t1 + t2, v[0], v[1], v[2], v[3] + t1, v[4], v[5], v[6]};
        }
        // Adding the state from before the block chains it to all earlier blocks; the sums wrap
        // modulo 2^32.
        for (std::size_t i = 0; i < state_.size(); ++i)
            state_[i] += v[i];
    }

    std::array<std::uint32_t, 8> state_ = kInitialState;
    std::array<std::uint8_t, kBlockSize> buffer_{};
    // Below kBlockSize whenever Update returns, since a full block is compressed at once.
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

// The view points into digest and must not outlive it. A temporary passed here lasts until the end
// of the full expression, which covers the Update calls below.
std::string_view AsText(const Sha256Digest& digest)
{
    return {reinterpret_cast<const char*>(digest.data()), digest.size()};
}

// The inner and outer hashes of HMAC with their key blocks already absorbed, so that each
// message costs only its own blocks.
class HmacSha256Keyed {
public:
    explicit HmacSha256Keyed(std::string_view key)
    {
        std::array<char, kBlockSize> block{};
        // A 65-byte key is replaced by its 32-byte digest, while one of up to 64 bytes is used as
        // it stands. Zeros fill the rest of the block in both cases.
        if (key.size() > kBlockSize) {
            const Sha256Digest hashed = Sha256(key);
            std::memcpy(block.data(), hashed.data(), hashed.size());
        } else {
            std::memcpy(block.data(), key.data(), key.size());
        }
        std::array<char, kBlockSize> pad{};
        for (std::size_t i = 0; i < kBlockSize; ++i)
            pad[i] = static_cast<char>(block[i] ^ 0x36);
        // The pad is exactly one block, so it is compressed here and the buffer is left empty.
        inner_.Update(std::string_view(pad.data(), pad.size()));
        for (std::size_t i = 0; i < kBlockSize; ++i)
            pad[i] = static_cast<char>(block[i] ^ 0x5c);
        outer_.Update(std::string_view(pad.data(), pad.size()));
    }

    Sha256Digest Mac(std::string_view message) const
    {
        // Copying keeps the keyed contexts unchanged, so one object can serve any number of
        // messages.
        Sha256Context inner = inner_;
        inner.Update(message);
        Sha256Context outer = outer_;
        outer.Update(AsText(inner.Finish()));
        return outer.Finish();
    }

private:
    Sha256Context inner_;
    Sha256Context outer_;
};

} // namespace

Sha256Digest Sha256(std::string_view bytes)
{
    Sha256Context context;
    context.Update(bytes);
    return context.Finish();
}

Sha256Digest HmacSha256(std::string_view key, std::string_view message) { return HmacSha256Keyed(key).Mac(message); }

std::string Pbkdf2HmacSha256(std::string_view password, std::string_view salt, std::uint32_t iterations,
                             std::size_t length)
{
    const HmacSha256Keyed prf(password);
    std::string derived;
    // Each pass yields up to 32 bytes: a length of 40 takes two passes, giving 32 and then 8, and
    // a length of 0 takes none.
    for (std::uint32_t blockIndex = 1; derived.size() < length; ++blockIndex) {
        std::string first(salt);
        // The block number, most significant byte first, follows the salt and makes each block's
        // chain start differently.
        for (int shift = 24; shift >= 0; shift -= 8)
            first += static_cast<char>(blockIndex >> shift);
        Sha256Digest u = prf.Mac(first);
        Sha256Digest t = u;
        // Starts at 1 because u already holds the first iteration's result.
        for (std::uint32_t i = 1; i < iterations; ++i) {
            u = prf.Mac(AsText(u));
            for (std::size_t b = 0; b < t.size(); ++b)
                t[b] ^= u[b];
        }
        derived.append(AsText(t).substr(0, std::min(t.size(), length - derived.size())));
    }
    return derived;
}

bool ConstantTimeEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // Gathers the differing bits of all byte pairs instead of stopping at the first mismatch, so
    // the running time does not tell where that is.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace base
