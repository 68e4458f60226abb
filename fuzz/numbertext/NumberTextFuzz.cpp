// Number text and the small text parsers fed with arbitrary bytes: no crash, and what a number
// writes reads back as the same number.

#include "base/NumberText.h"
#include "model/StringHelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);

    size_t end = 0;
    const int integer = base::ScanInt(text, &end);
    check(end <= size);
    if (!base::IsNull(integer))
        check(base::ScanInt(base::FormatInt(integer)) == integer);

    const double real = base::ScanDouble(text, &end);
    check(end <= size);
    if (!base::IsNull(real)) {
        const double again = base::ScanDouble(base::FormatDouble(real));
        // The default text may lose the last digits, so a relative error of 1e-14 passes, which is
        // 2e-14 for 2.0. Equality is tried first because for an infinity the difference is NaN,
        // which fails the comparison. With 17 digits the value must come back exactly.
        check(again == real || std::fabs(again - real) <= std::fabs(real) * 1e-14);
        check(base::ScanDouble(base::FormatDouble(real, 17)) == real);
    }

    std::vector<int> address;
    if (model::ParseIPv4(text, address))
        for (int part : address)
            check(part >= 0 && part <= 255);
    model::HexToInt64(text.c_str());
    check(model::FilterName(text, 100).size() <= size);
    int number = 0;
    model::SplitTrailingNumber(std::span(data, size), number);
    // The length asked for must come out whether the input is empty, shorter or longer than 16
    // bytes.
    check(model::BytesToStringN(std::span(data, size), 16).size() == 16);
    std::vector<int> words;
    model::StringToWords4(text, words);
    // The vector starts empty, so the call must make the four entries for any text, even an empty
    // one.
    check(words.size() == 4);
    return 0;
}
