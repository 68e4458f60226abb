/*
 * Keeps a one-bit-per-pixel image in rows of whole 32-bit words and exchanges it as a word list
 * led by a header word. Pixel access goes through WordIndex and BitOfPixel, so the storage order
 * is the exchange order and the words are copied unchanged.
 */
#include "maths/MonoBitmap.h"


namespace maths {

MonoBitmap::MonoBitmap() : width(0), height(0)
{
    SetSize(kBitmapDefaultWidth, kBitmapDefaultHeight);
}

bool MonoBitmap::SetSize(int w, int h)
{
    if (w < 0 || h < 0 || w > kMiconMaxSide || h > kMiconMaxSide)
        return false;
    width = w;
    height = h;
    // The size must be set first, as WordsPerRow depends on it. Resizing erases the picture; a
    // refused size leaves it alone.
    store.assign(static_cast<std::size_t>(WordsPerRow() * height), 0u);
    return true;
}

int MonoBitmap::BitOfPixel(int x)
{
    const int inWord = x % 32;
    // Bytes run from the top of the word down, bits within a byte upward: x = 0 is bit 24, x = 8
    // is bit 16, x = 31 is bit 7.
    return (3 - inWord / 8) * 8 + inWord % 8;
}

std::size_t MonoBitmap::WordIndex(int x, int y) const
{
    return static_cast<std::size_t>(y * WordsPerRow() + x / 32);
}

bool MonoBitmap::Pixel(int x, int y) const
{
    if (!Contains(x, y))
        return false;
    return (store[WordIndex(x, y)] >> BitOfPixel(x)) & 1u;
}

bool MonoBitmap::SetPixel(int x, int y, bool on)
{
    if (!Contains(x, y))
        return false;
    const std::uint32_t bit = 1u << BitOfPixel(x);
    std::uint32_t& word = store[WordIndex(x, y)];
    word = on ? (word | bit) : (word & ~bit);
    return true;
}

void MonoBitmap::Clear()
{
    for (std::uint32_t& word : store)
        word = 0;
}

void MonoBitmap::Invert()
{
    for (std::uint32_t& word : store)
        word = ~word;
}

std::vector<std::uint32_t> MonoBitmap::GetBitmap() const
{
    std::vector<std::uint32_t> words;
    words.reserve(store.size() + 1);
    words.push_back(((static_cast<std::uint32_t>(width) | (kMiconTag << 8)) << 8) | static_cast<std::uint32_t>(height));
    words.insert(words.end(), store.begin(), store.end());
    return words;
}

int MonoBitmap::SetBitmap(const std::vector<std::uint32_t>& words)
{
    if (words.empty())
        return kEmpty;
    if ((words[0] >> 16) != kMiconTag)
        return kBadTag;
    const int w = static_cast<int>((words[0] >> 8) & 0xFF);
    const int h = static_cast<int>(words[0] & 0xFF);
    const std::size_t count = static_cast<size_t>((w + 31) / 32 * h);
    // Surplus words are ignored. The checks precede the assignments, so a failed call keeps the
    // old bitmap.
    if (words.size() < count + 1)
        return kTooShort;
    width = w;
    height = h;
    store.assign(words.begin() + 1, words.begin() + 1 + static_cast<std::ptrdiff_t>(count));
    return kOk;
}

} // namespace maths
