#pragma once

// A one-bit bitmap as rows of 32-bit words, and its word list: a header 0x4D30WWHH followed by
// the rows. Pixel x of a row lies in word x / 32; the first eight pixels of a word are its most
// significant byte, least significant bit first. Sides are 0..255 so the header always holds
// them. Plain data; not thread-safe.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace maths {

inline constexpr std::uint32_t kMiconTag = 0x4D30;
inline constexpr int kMiconMaxSide = 255;
inline constexpr int kBitmapDefaultWidth = 128;
inline constexpr int kBitmapDefaultHeight = 64;

class MonoBitmap {
public:
    enum SetResult { kOk = 0, kEmpty = -1, kBadTag = -2, kTooShort = -4 };

    MonoBitmap();

    // Sizes above 255 or below 0 are refused (false) and change nothing; else all pixels clear.
    bool SetSize(int width, int height);
    int Width() const { return width; }
    int Height() const { return height; }
    int WordsPerRow() const { return (width + 31) / 32; }

    bool Contains(long long x, long long y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    bool Pixel(int x, int y) const;
    // Sets or clears a pixel inside the bitmap; false outside.
    bool SetPixel(int x, int y, bool on);

    void Clear();
    // Complements every word, padding bits at the end of each row included.
    void Invert();

    std::vector<std::uint32_t> GetBitmap() const;
    // Takes a word list over: its header gives the size; words past the rows are ignored.
    int SetBitmap(const std::vector<std::uint32_t>& words);

    const std::vector<std::uint32_t>& Words() const { return store; }
    void SetWords(const std::vector<std::uint32_t>& words) { store = words; }

    static int BitOfPixel(int x);

private:
    std::size_t WordIndex(int x, int y) const;

    int width;
    int height;
    std::vector<std::uint32_t> store;
};

} // namespace maths
