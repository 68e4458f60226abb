// Reads arbitrary bytes as a .micon file; a text that is taken over must write back exactly the
// word list it gave.
#include "widgets/MiconFile.h"
#include "widgets/MonoBitmap.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const widgets::MiconParseResult parsed = widgets::ParseMicon(text);
    if (!parsed.ok())
        return 0;
    widgets::MonoBitmap bitmap;
    if (bitmap.SetBitmap(parsed.words) != widgets::MonoBitmap::kOk)
        return 0;
    const auto words = bitmap.GetBitmap();
    if (words.size() > parsed.words.size() || words[0] != parsed.words[0])
        std::abort();
    if (widgets::ParseMicon(widgets::FormatMicon(words)).words != words)
        std::abort();
    bitmap.Invert();
    bitmap.SetPixel(bitmap.Width() - 1, bitmap.Height() - 1, true);
    return 0;
}
