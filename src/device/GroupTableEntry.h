#pragma once

// One entry of a device's group table: 30 little-endian words holding the group's DUID, name,
// channel mask, designer tile layout, band count, group values and six EQ bands, closed by a
// check word (the wrapping sum of the other 29). A plain value.

#include "device/DUID.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace device {

// One EQ band as a group table entry or the designer stores it.
struct GroupBand {
    int type = 0;
    int frequency = 1000;
    int gain = 0;
    int q = 1000;
};

class GroupTableEntry {
public:
    static constexpr int kWordCount = 30;
    static constexpr int kNameWords = 4;
    static constexpr int kNameLength = 16;
    static constexpr int kBandCount = 6;
    static constexpr int kMaxDelay = 2000000;

    // Word positions.
    static constexpr int kMaskWord = 8;
    static constexpr int kLayoutWord = 10;
    static constexpr int kFlagsWord = 14;
    static constexpr int kValueWord0 = 15;
    static constexpr int kValueWord1 = 16;
    static constexpr int kBandWord = 17;
    static constexpr int kCheckWord = 29;

    GroupTableEntry() { Reset(); }

    // Empty DUID and name, words 8-16 zero, every band neutral.
    void Reset();
    // The 30 words; the band words are zero when the band count is 0.
    std::vector<int> Encode() const;
    // 0; -1 with fewer than 30 words; -2 when the check word is wrong. A failed decode leaves
    // the entry as it was.
    int Decode(const std::vector<int>& words);
    uint32_t GetCheckWord() const;

    int GetWord(int index) const { return words[index - kMaskWord]; }
    void SetWord(int index, int value) { words[index - kMaskWord] = value; }

    int GetChannelMask() const { return GetWord(kMaskWord); }
    // Bits 8-15 of the flags word.
    int GetBandCount() const { return (GetWord(kFlagsWord) >> 8) & 0xFF; }
    bool IsStoredEntry() const { return (GetWord(kFlagsWord) & 0xFF) == 1; }

    GroupBand GetBand(int band) const;
    void SetBand(int band, const GroupBand& value);

    // The value words: mute in bit 0 and delay in bits 10-31 of word 0, gain as a signed 12-bit
    // number in word 1.
    static bool MuteOf(int valueWord0) { return valueWord0 & 1; }
    static int DelayOf(int valueWord0) { return int(uint32_t(valueWord0) >> 10); }
    static int GainOf(int valueWord1);
    static int MakeValueWord0(bool mute, int delay);
    static int MakeValueWord1(int gain);
    // A band word pair.
    static GroupBand BandOf(int first, int second);
    static void PackBand(const GroupBand& band, int& first, int& second);

    DUID duid;
    std::string name;
    int devid = -1;      // device the entry was read from, filled by the collector
    uint32_t check = 0;  // check word, filled by the collector

private:
    static uint32_t Sum(const std::vector<int>& words);

    std::array<int, kCheckWord - kMaskWord> words{};
};

} // namespace device
