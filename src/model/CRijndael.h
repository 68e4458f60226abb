#pragma once

// The Rijndael block cipher for key and block lengths of 16, 24 or 32 bytes.
// Blocks are deciphered one by one (no chaining). Errors are thrown as std::runtime_error with
// the texts "Empty key", "Incorrect key length", "Incorrect block length", "Object not
// Initialized" and "Data not multiple of Block Size". One object per user; no shared state.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace model {

class CRijndael {
public:
    static constexpr int kMaxRounds = 14;
    static constexpr int kMaxColumns = 8;

    CRijndael() = default;
    virtual ~CRijndael() = default;

    void MakeKey(const char* key, const char* chain, int keyLength = 16, int blockLength = 16);
    void EncryptBlock(const char* in, char* out) const;
    void DecryptBlock(const char* in, char* out) const;
    // Deciphers n bytes; a trailing partial block is deciphered through a zero-filled block and
    // only its first n mod block-length bytes are written. Returns n.
    unsigned Decrypt(const char* in, char* out, unsigned n) const;

    int BlockLength() const { return blockLength; }

private:
    using RoundKeys = std::array<std::array<std::uint32_t, kMaxColumns>, kMaxRounds + 1>;

    enum class Direction { Forward, Inverse };

    void ExpandKey(const unsigned char* key);
    void runRounds(const char* in, char* out, const RoundKeys& keys, Direction direction) const;

    bool keySet = false;
    RoundKeys encryptionKeys{};
    RoundKeys decryptionKeys{};
    int keyLength = 0;
    int blockLength = 0;
    int rounds = 0;
    std::array<unsigned char, 32> initialChain{};
    std::array<unsigned char, 32> chain{};
};

// Deciphers a whole buffer with the first 16 characters of key as AES-128 key, 16-byte blocks.
// Returns false (out untouched) when the key is shorter than 16 characters or the input is empty
// (logged as "Data not multiple of Block Size").
bool DecryptAesWithKey(std::string& out, std::string_view in, std::string_view key);
// The inverse for the build tools that write such files: a trailing partial block is filled
// with zero bytes, so the output is a whole number of blocks. Same key rules.
bool EncryptAesWithKey(std::string& out, std::string_view in, std::string_view key);

} // namespace model
