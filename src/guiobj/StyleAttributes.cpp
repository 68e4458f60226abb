/*
 * Reads the looks of styled widgets from attribute texts and cached pictures. A style path gives a
 * file prefix and two hot spots; the loaders add a state number from 1 to 4 to the prefix and fill
 * the matching array element. Pictures that are missing leave their element unchanged, so looks
 * set earlier act as defaults.
 */
#include "guiobj/StyleAttributes.h"

#include "base/NumberText.h"
#include "guiobj/CInit.h"
#include "guiobj/CommaList.h"
#include "guiobj/ImageCache.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

namespace guiobj {

namespace {

// A decimal integer as atoi reads it: 0 when there is no number.
int AtoiLike(std::string_view text)
{
    const int value = base::ScanInt(text);
    return base::IsNull(value) ? 0 : value;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Above every radix in use, so the single test against the radix also rejects characters that
    // are no digits.
    return 99;
}

const QImage* ImageOf(const std::string& name)
{
    const QImage* image = GetCachedImage(name);
    // A null picture counts as missing, which spares the callers a second test.
    return image && !image->isNull() ? image : nullptr;
}

std::string NumberedFile(std::string_view prefix, int n)
{
    return std::string(prefix) + "_" + std::to_string(n) + ".png";
}

} // namespace

std::optional<StylePath> ParseStylePath(std::string_view text)
{
    const std::vector<std::string_view> items = SplitCommaList(text);
    if (items.empty())
        return std::nullopt;
    // Missing items read as 0: "btn,3,4" gives the prefix btn, hot1 (3, 4) and hot2 (0, 0).
    const auto number = [&items](size_t i) { return i < items.size() ? AtoiLike(items[i]) : 0; };
    return StylePath{std::string(items[0]), QPoint(number(1), number(2)), QPoint(number(3), number(4))};
}

// Follows the prefixes of C literals: "0x1F" is 31, "010" is 8 and "-12" is -12. Reading stops at
// the first character that is no digit of the radix, and a text without digits gives 0.
int ScanCInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    int radix = 10;
    // The prefix counts only with a hex digit after it; "0xg" is read as octal instead and gives
    // 0.
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')
        && i + 2 < text.size() && DigitValue(text[i + 2]) < 16) {
        radix = 16;
        i += 2;
    } else if (i < text.size() && text[i] == '0') {
        radix = 8;
    }
    int64_t magnitude = 0;
    // The cap lies beyond the int range, so the clamp below still sees an overflow, yet is small
    // enough that the next multiplication by 16 fits in 64 bits.
    constexpr int64_t kCap = int64_t{1} << 40;
    for (; i < text.size() && DigitValue(text[i]) < radix; ++i)
        magnitude = std::min(magnitude * radix + DigitValue(text[i]), kCap);
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QColor ColorOfNumber(int number)
{
    const auto bits = static_cast<uint32_t>(number);
    // Red is in bits 16 to 23, green in 8 to 15, blue in 0 to 7: 0x8000FF gives (128, 0, 255).
    // Higher bits are ignored.
    return QColor((bits >> 16) & 0xFF, (bits >> 8) & 0xFF, bits & 0xFF);
}

void ReadColorLooks(const CInit& descriptor, StyleLooks& looks)
{
    for (int n = 1; n <= 4; ++n)
        if (const std::string* text = descriptor.FindParam("color" + std::to_string(n)))
            looks[static_cast<size_t>(n - 1)].color = ColorOfNumber(ScanCInteger(*text));
}

void LoadStyleLooks(const StylePath& path, StyleLooks& looks)
{
    // The hot spots change together with the picture; a look whose file is missing keeps its own.
    for (int n = 1; n <= 4; ++n)
        if (const QImage* image = ImageOf(NumberedFile(path.base, n))) {
            StyleLook& look = looks[static_cast<size_t>(n - 1)];
            look.image = *image;
            look.hot1 = path.hot1;
            look.hot2 = path.hot2;
        }
}

void LoadEdgeStyle(std::string_view prefix, std::array<QImage, 4>& edges)
{
    for (int n = 1; n <= 4; ++n)
        if (const QImage* image = ImageOf(NumberedFile(prefix, n)))
            edges[static_cast<size_t>(n - 1)] = *image;
}

void LoadSpinStyle(std::string_view prefix, SpinLooks& style, QPoint hot1, QPoint hot2)
{
    // These pointers refer to cached images and are used after more lookups, so the cache must
    // keep its images in place meanwhile.
    const QImage* upArrow = ImageOf(std::string(prefix) + "_inc.png");
    const QImage* downArrow = ImageOf(std::string(prefix) + "_dec.png");
    for (int n = 1; n <= 4; ++n) {
        const QImage* background = ImageOf(NumberedFile(prefix, n));
        const auto i = static_cast<size_t>(n - 1);
        MakeSpinLook(style.up[i], background, upArrow, true, hot1, hot2);
        MakeSpinLook(style.down[i], background, downArrow, false, hot1, hot2);
    }
}

void MakeSpinLook(StyleLook& look, const QImage* background, const QImage* arrow, bool up, QPoint hot1, QPoint hot2)
{
    // The arrow is drawn on a background, so without one the look stays as it is, even when an
    // arrow picture exists.
    if (!background)
        return;
    look.image = *background;
    look.hot1 = hot1;
    look.hot2 = hot2;
    // A style without its own arrow file gets the standard arrow for the direction.
    look.overlay = arrow ? *arrow : StandardArrow(up);
}

} // namespace guiobj
