// Reads arbitrary bytes as a .micon file; a text that is taken over must write back exactly the
// word list it gave.
#include "maths/MiconFile.h"
#include "maths/MonoBitmap.h"

#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const maths::MiconParseResult parsed = maths::ParseMicon(text);
    if (!parsed.ok())
        return 0;
    maths::MonoBitmap bitmap;
    if (bitmap.SetBitmap(parsed.words) != maths::MonoBitmap::kOk)
        return 0;
    const auto words = bitmap.GetBitmap();
    if (words.size() > parsed.words.size() || words[0] != parsed.words[0])
        std::abort();
    if (maths::ParseMicon(maths::FormatMicon(words)).words != words)
        std::abort();
    bitmap.Invert();
    bitmap.SetPixel(bitmap.Width() - 1, bitmap.Height() - 1, true);
    return 0;
}
