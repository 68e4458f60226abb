/*
 * Expands a key into round keys for both directions and runs blocks through one shared round loop,
 * with each column held as a 32-bit word whose top byte is row 0. MakeKey must succeed before a
 * block can be processed; after that the const methods only read the object and keep their working
 * state on the stack. The two free functions at the end apply the cipher to whole strings with
 * 16-byte keys and blocks.
 */
#include "model/CRijndael.h"

#include "base/AesSbox.h"
#include "base/Log.h"

#include <cstring>
#include <limits>
#include <stdexcept>

namespace model {
namespace {

// Entry i is i times factor in GF(2^8), so that InvMixColumnWord can look products up instead of
// computing them. For example, kMul9[2] is 0x12.
constexpr std::array<std::uint8_t, 256> MultiplyTable(std::uint8_t factor)
{
    std::array<std::uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[i] = base::GfMultiply(static_cast<std::uint8_t>(i), factor);
    return table;
}

constexpr auto kMul9 = MultiplyTable(9);
constexpr auto kMul11 = MultiplyTable(11);
constexpr auto kMul13 = MultiplyTable(13);
constexpr auto kMul14 = MultiplyTable(14);

// The longer of key and block decides: a 16-byte key with 24-byte blocks gives 12 rounds.
int RoundsFor(int keyLength, int blockLength)
{
    if (keyLength == 32 || blockLength == 32)
        return 14;
    if (keyLength == 24 || blockLength == 24)
        return 12;
    return 10;
}

bool IsValidLength(int length) { return length == 16 || length == 24 || length == 32; }

std::uint32_t SubWord(std::uint32_t w)
{
    return (std::uint32_t{base::kAesSbox[w >> 24]} << 24) | (std::uint32_t{base::kAesSbox[(w >> 16) & 0xFF]} << 16)
        | (std::uint32_t{base::kAesSbox[(w >> 8) & 0xFF]} << 8) | base::kAesSbox[w & 0xFF];
}

// Undoes MixColumnWord. The factors 14, 11, 13, 9 move one place to the right with each row.
std::uint32_t InvMixColumnWord(std::uint32_t w)
{
    const std::uint8_t a0 = w >> 24, a1 = (w >> 16) & 0xFF, a2 = (w >> 8) & 0xFF, a3 = w & 0xFF;
    const std::uint32_t b0 = kMul14[a0] ^ kMul11[a1] ^ kMul13[a2] ^ kMul9[a3];
    const std::uint32_t b1 = kMul9[a0] ^ kMul14[a1] ^ kMul11[a2] ^ kMul13[a3];
    const std::uint32_t b2 = kMul13[a0] ^ kMul9[a1] ^ kMul14[a2] ^ kMul11[a3];
    const std::uint32_t b3 = kMul11[a0] ^ kMul13[a1] ^ kMul9[a2] ^ kMul14[a3];
    return (b0 << 24) | (b1 << 16) | (b2 << 8) | b3;
}

// Multiplies the column by the factors 2, 3, 1, 1, moved one place per row, with xor as addition.
// For 0xDB135345, b0 is 0xAD ^ 0x35 ^ 0x53 ^ 0x45 = 0x8E, and the whole result is 0x8E4DA1BC.
std::uint32_t MixColumnWord(std::uint32_t w)
{
    const std::uint8_t a0 = w >> 24, a1 = (w >> 16) & 0xFF, a2 = (w >> 8) & 0xFF, a3 = w & 0xFF;
    const auto m = [](std::uint8_t x, std::uint8_t f) { return base::GfMultiply(x, f); };
    const std::uint8_t b0 = m(a0, 2) ^ m(a1, 3) ^ a2 ^ a3;
    const std::uint8_t b1 = a0 ^ m(a1, 2) ^ m(a2, 3) ^ a3;
    const std::uint8_t b2 = a0 ^ a1 ^ m(a2, 2) ^ m(a3, 3);
    const std::uint8_t b3 = m(a0, 3) ^ a1 ^ a2 ^ m(a3, 2);
    return (std::uint32_t{b0} << 24) | (std::uint32_t{b1} << 16) | (std::uint32_t{b2} << 8) | b3;
}

// Gives the same word on any host byte order; the shifts by 24 - 8 * k in runRounds rely on byte 0
// being on top.
std::uint32_t LoadBigEndian(const unsigned char* bytes)
{
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8)
        | bytes[3];
}

// Row shift offsets of rows 1 to 3 by block length in columns (4, 6 or 8).
std::array<int, 4> ShiftOffsets(int columns)
{
    if (columns == 8)
        return {0, 1, 3, 4};
    return {0, 1, 2, 3};
}

} // namespace

void CRijndael::MakeKey(const char* key, const char* chainBlock, int newKeyLength, int newBlockLength)
{
    // All checks come before the first assignment, so a rejected call leaves an earlier key
    // usable.
    if (key == nullptr)
        throw std::runtime_error("Empty key");
    if (!IsValidLength(newKeyLength))
        throw std::runtime_error("Incorrect key length");
    if (!IsValidLength(newBlockLength))
        throw std::runtime_error("Incorrect block length");
    keyLength = newKeyLength;
    blockLength = newBlockLength;
    rounds = RoundsFor(keyLength, blockLength);
    initialChain.fill(0);
    // chainBlock must supply blockLength bytes; with null the chain stays zero.
    if (chainBlock != nullptr)
        std::memcpy(initialChain.data(), chainBlock, static_cast<std::size_t>(blockLength));
    chain = initialChain;
    // Uses keyLength, blockLength and rounds, so it has to follow their assignment. It reads
    // keyLength bytes from key.
    ExpandKey(reinterpret_cast<const unsigned char*>(key));
    keySet = true;
}

void CRijndael::ExpandKey(const unsigned char* key)
{
    const int keyWords = keyLength / 4;
    const int columns = blockLength / 4;
    // One round key for the start and one per round: a 16-byte key and block need 4 * 11 = 44
    // words. The maximum, 8 * 15 = 120, just fills w.
    const int total = columns * (rounds + 1);
    std::array<std::uint32_t, kMaxColumns*(kMaxRounds + 1)> w{};
    std::uint8_t roundConstant = 1;
    for (int i = 0; i < total; ++i) {
        if (i < keyWords) {
            w[i] = LoadBigEndian(key + 4 * i);
            continue;
        }
        std::uint32_t temp = w[i - 1];
        if (i % keyWords == 0) {
            // Rotates the word left by one byte, substitutes its bytes and mixes the round
            // constant into the top one. The constant doubles in GF(2^8), so 128 is followed by 27
            // and it stays within a byte.
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (std::uint32_t{roundConstant} << 24);
            roundConstant = base::GfMultiply(roundConstant, 2);
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Reached only with 32-byte keys, which need an extra substitution halfway through
            // each group of eight words, for example at i = 12.
            temp = SubWord(temp);
        }
        w[i] = w[i - keyWords] ^ temp;
    }
    for (int r = 0; r <= rounds; ++r) {
        for (int c = 0; c < columns; ++c) {
            encryptionKeys[r][c] = w[r * columns + c];
            // Decryption takes the round keys backwards: with 10 rounds and 4 columns, r = 0 uses
            // words 40 to 43.
            const std::uint32_t word = w[(rounds - r) * columns + c];
            // runRounds mixes before it adds the key in both directions. Mixing is linear over
            // xor, so the inner keys are mixed here to make that order valid for decryption. The
            // first and last keys are added without mixing and stay as they are.
            decryptionKeys[r][c] = (r == 0 || r == rounds) ? word : InvMixColumnWord(word);
        }
    }
}

void CRijndael::EncryptBlock(const char* in, char* out) const
{
    runRounds(in, out, encryptionKeys, Direction::Forward);
}

void CRijndael::DecryptBlock(const char* in, char* out) const
{
    runRounds(in, out, decryptionKeys, Direction::Inverse);
}

// Both directions share the order shift, substitute, mix, add key; only the tables, the shift
// direction and the keys differ. The input is read completely before out is written, so both may
// be the same buffer.
void CRijndael::runRounds(const char* in, char* out, const RoundKeys& keys, Direction direction) const
{
    if (!keySet)
        throw std::runtime_error("Object not Initialized");
    const bool forward = direction == Direction::Forward;
    const auto& sbox = forward ? base::kAesSbox : base::kAesInverseSbox;
    const int columns = blockLength / 4;
    const auto offsets = ShiftOffsets(columns);
    std::array<std::uint32_t, kMaxColumns> state{};
    std::array<std::uint32_t, kMaxColumns> next{};
    const auto* bytes = reinterpret_cast<const unsigned char*>(in);
    for (int c = 0; c < columns; ++c)
        state[c] = LoadBigEndian(bytes + 4 * c) ^ keys[0][c];
    for (int r = 1; r <= rounds; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Row shift: row k of column c comes from column c + offset[k] (inverse: c - offset[k]).
            std::uint32_t word = 0;
            for (int k = 0; k < 4; ++k) {
                // Adding columns keeps the inverse index from going negative. With 4 columns and k
                // = 1, column 0 reads column 1 forward and (0 - 1 + 4) % 4 = 3 in the inverse.
                const int from = forward ? (c + offsets[k]) % columns : (c - offsets[k] + columns) % columns;
                const std::uint8_t b = (state[from] >> (24 - 8 * k)) & 0xFF;
                word |= std::uint32_t{sbox[b]} << (24 - 8 * k);
            }
            // The last round leaves out the mixing, matching the unmixed last key from ExpandKey.
            if (r < rounds)
                word = forward ? MixColumnWord(word) : InvMixColumnWord(word);
            next[c] = word ^ keys[r][c];
        }
        // Replaced only after the whole round, since each new column draws bytes from several old
        // ones.
        state = next;
    }
    for (int c = 0; c < columns; ++c)
        for (int k = 0; k < 4; ++k)
            out[4 * c + k] = static_cast<char>(state[c] >> (24 - 8 * k));
}

unsigned CRijndael::Decrypt(const char* in, char* out, unsigned n) const
{
    if (!keySet)
        throw std::runtime_error("Object not Initialized");
    if (n == 0)
        throw std::runtime_error("Data not multiple of Block Size");
    const auto block = static_cast<unsigned>(blockLength);
    unsigned done = 0;
    for (; done + block <= n; done += block)
        DecryptBlock(in + done, out + done);
    // With n = 40 and 16-byte blocks the loop stops at 32, leaving 8 bytes. The full result goes
    // to a local buffer so that nothing is written past out + n.
    if (done < n) {
        std::array<char, 32> partial{};
        std::array<char, 32> plain{};
        std::memcpy(partial.data(), in + done, n - done);
        DecryptBlock(partial.data(), plain.data());
        std::memcpy(out + done, plain.data(), n - done);
    }
    return n;
}

bool DecryptAesWithKey(std::string& out, std::string_view in, std::string_view key)
{
    constexpr int kAesKeyLength = 16;
    // Decrypt counts in unsigned, so a longer input would be cut short by the cast below.
    if (key.size() < kAesKeyLength || in.size() > std::numeric_limits<unsigned>::max())
        return false;
    CRijndael cipher;
    const std::array<char, kAesKeyLength> zeroChain{};
    cipher.MakeKey(key.data(), zeroChain.data(), kAesKeyLength, kAesKeyLength);
    std::string plain(in.size(), '\0');
    try {
        cipher.Decrypt(in.data(), plain.data(), static_cast<unsigned>(in.size()));
    } catch (const std::runtime_error& error) {
        // An empty input holds no block to decipher.
        SV_LOG(base::LogWarning, "DecryptAesWithKey: ", error.what());
        return false;
    }
    out = std::move(plain);
    return true;
}

bool EncryptAesWithKey(std::string& out, std::string_view in, std::string_view key)
{
    constexpr std::size_t kBlock = 16;
    if (key.size() < kBlock)
        return false;
    CRijndael cipher;
    const std::array<char, kBlock> zeroChain{};
    cipher.MakeKey(key.data(), zeroChain.data(), kBlock, kBlock);
    std::string padded(in);
    // Rounds up to whole blocks: 20 bytes give 35 / 16 * 16 = 32, while 16 stay 16. Empty input
    // stays empty and still succeeds. The original length is not stored, so deciphering returns
    // the added zeros too.
    padded.resize((padded.size() + kBlock - 1) / kBlock * kBlock, '\0');
    std::string sealed(padded.size(), '\0');
    for (std::size_t at = 0; at < padded.size(); at += kBlock)
        cipher.EncryptBlock(padded.data() + at, sealed.data() + at);
    out = std::move(sealed);
    return true;
}

} // namespace model
