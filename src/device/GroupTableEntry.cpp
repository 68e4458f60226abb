/*
 * Converts a group table entry between its fields and the block of words a device stores. Encode
 * gathers the DUID, the name and the words from the mask onward, then closes them with the sum
 * that Decode checks before it changes a member. The band and value helpers pack several numbers
 * into one word, and SignExtend restores the sign of the narrow signed ones.
 */
#include "device/GroupTableEntry.h"

#include "model/StringHelpers.h"

namespace device {

namespace {
// Flipping the sign bit and then subtracting it maps the upper half of the range to negatives:
// with 12 bits, 0xFFF becomes 0x7FF, and 0x7FF - 0x800 gives -1.
int SignExtend(uint32_t value, int bits)
{
    const uint32_t sign = 1u << (bits - 1);
    value &= (sign << 1) - 1;
    return int(value ^ sign) - int(sign);
}
} // namespace

void GroupTableEntry::Reset()
{
    duid.Clear();
    name.clear();
    words.fill(0);
    for (int b = 0; b < kBandCount; ++b)
        SetBand(b, GroupBand{});
}

int GroupTableEntry::GainOf(int valueWord1) { return SignExtend(uint32_t(valueWord1), 12); }

int GroupTableEntry::MakeValueWord0(bool mute, int delay)
{
    // The delay gets 22 bits, so kMaxDelay, 2000000, fits below 4194304; higher bits would be
    // shifted out.
    return int((uint32_t(delay) << 10) | (mute ? 1u : 0u));
}

int GroupTableEntry::MakeValueWord1(int gain) { return int(uint32_t(gain) & 0xFFF); }

GroupBand GroupTableEntry::BandOf(int first, int second)
{
    GroupBand band;
    band.frequency = SignExtend(uint32_t(first), 16);
    band.type = int((uint32_t(first) >> 16) & 0x1F);
    band.gain = SignExtend(uint32_t(first) >> 21, 11);
    band.q = int(uint32_t(second) & 0x3FFFF);
    return band;
}

void GroupTableEntry::PackBand(const GroupBand& band, int& first, int& second)
{
    first = int((uint32_t(band.frequency) & 0xFFFF) | ((uint32_t(band.type) & 0x1F) << 16) |
                ((uint32_t(band.gain) & 0x7FF) << 21));
    second = int((uint32_t(second) & ~0x3FFFFu) | (uint32_t(band.q) & 0x3FFFF));
}

GroupBand GroupTableEntry::GetBand(int band) const
{
    return BandOf(GetWord(kBandWord + 2 * band), GetWord(kBandWord + 2 * band + 1));
}

void GroupTableEntry::SetBand(int band, const GroupBand& value)
{
    // The old pair is read first because PackBand replaces just the low 18 bits of the second word
    // and keeps bits 18-31.
    int first = GetWord(kBandWord + 2 * band);
    int second = GetWord(kBandWord + 2 * band + 1);
    PackBand(value, first, second);
    SetWord(kBandWord + 2 * band, first);
    SetWord(kBandWord + 2 * band + 1, second);
}

uint32_t GroupTableEntry::Sum(const std::vector<int>& words)
{
    uint32_t sum = 0;
    for (int i = 0; i < kCheckWord; ++i)
        sum += uint32_t(words[i]);
    return sum;
}

std::vector<int> GroupTableEntry::Encode() const
{
    std::vector<int> out(kWordCount, 0);
    for (int i = 0; i < 4; ++i)
        out[i] = int(duid.w[i]);
    std::vector<int> nameWords;
    model::StringToWords4(name, nameWords);
    for (int i = 0; i < kNameWords && i < int(nameWords.size()); ++i)
        out[4 + i] = nameWords[i];
    const bool withBands = GetBandCount() != 0;
    for (int i = kMaskWord; i < kCheckWord; ++i)
        out[i] = (i >= kBandWord && !withBands) ? 0 : GetWord(i);
    out[kCheckWord] = int(Sum(out));
    return out;
}

int GroupTableEntry::Decode(const std::vector<int>& in)
{
    if (int(in.size()) < kWordCount)
        return -1;
    if (Sum(in) != uint32_t(in[kCheckWord]))
        return -2;
    duid = DUID(uint32_t(in[0]), uint32_t(in[1]), uint32_t(in[2]), uint32_t(in[3]));
    // A zero first word means an empty DUID, whatever the other three words hold.
    if (in[0] == 0)
        duid.Clear();
    name = model::WordsToString(std::vector<int>(in.begin() + 4, in.begin() + 4 + kNameWords), 0);
    for (int i = kMaskWord; i < kCheckWord; ++i)
        SetWord(i, in[i]);
    check = 0;
    return 0;
}

uint32_t GroupTableEntry::GetCheckWord() const { return uint32_t(Encode()[kCheckWord]); }

} // namespace device
