#pragma once

// The eight states of a 2-to-2 mux: each a pair of mux words, one for each of two neighbouring
// parameters, every word made of two on/off flags (1 and 256). A state's key is the first word
// plus the second shifted left by 16; the other eight pairs of words have no state.

#include <array>
#include <cstdint>

namespace guiobj {

struct MuxWords {
    int first;  // the bound parameter (sub-id sid)
    int second; // the next parameter (sub-id sid + 1)
};

inline constexpr int kMuxStates = 8;
inline constexpr std::array<MuxWords, kMuxStates> kMuxTable = {{
    {0, 0},
    {1, 256},
    {256, 1},
    {256, 256},
    {1, 1},
    {257, 257},
    {257, 256},
    {1, 257},
}};

constexpr uint32_t MuxKey(int first, int second)
{
    return static_cast<uint32_t>(first) + (static_cast<uint32_t>(second) << 16);
}

// The state whose key is key, -1 for none.
constexpr int MuxStateOfKey(uint32_t key)
{
    for (int state = 0; state < kMuxStates; ++state)
        if (MuxKey(kMuxTable[state].first, kMuxTable[state].second) == key)
            return state;
    return -1;
}

} // namespace guiobj
