#pragma once

// The 128-bit identity of a device group: four 32-bit words. Two DUIDs are the same group when
// their four words are equal. "No group" is w0 = -1 in memory; on a device w0 = 0 means the same.
// A plain value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace device {

struct DUID {
    static constexpr uint32_t kEmptyWord = 0xFFFFFFFFu;

    uint32_t w[4] = {kEmptyWord, 0, 0, 0};

    DUID() = default;
    DUID(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) : w{w0, w1, w2, w3} {}

    bool IsEmpty() const { return w[0] == kEmptyWord; }
    void Clear() { *this = DUID(); }
    // "%X.%X.%X.%X" of w0..w3.
    std::string ToString() const;
    // The four words in order, as a device object holds them.
    std::vector<int> ToInts() const;
    // A DUID from a device object: exactly four words with w0 neither 0 nor -1, else false.
    static bool FromDeviceWords(const std::vector<int>& words, DUID& out);

    friend bool operator==(const DUID& a, const DUID& b)
    {
        return a.w[0] == b.w[0] && a.w[1] == b.w[1] && a.w[2] == b.w[2] && a.w[3] == b.w[3];
    }
};

struct DUIDHash {
    std::size_t operator()(const DUID& id) const;
};

} // namespace device
