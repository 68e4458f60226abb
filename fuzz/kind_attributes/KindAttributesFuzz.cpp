// Feeds arbitrary attribute texts to the number readers of the GUI object kinds: the input is
// read as lines "key=value" of one control's param entries. Every count, ratio, height and
// thickness must land inside its bounds, and stepping a value read from the texts by a step read
// from them must give a value of the element type (under the sanitizers: no undefined
// conversion of an infinite or huge number).

#include "guiobj/CInit.h"
#include "guiobj/KindAttributes.h"
#include "guiobj/StrTo.h"

#include "base/NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

guiobj::CInit ReadParams(std::string_view input)
{
    guiobj::CInit init;
    while (!input.empty()) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        const std::size_t equals = line.find('=');
        if (equals != std::string_view::npos)
            init.AddParam(std::string(line.substr(0, equals)), std::string(line.substr(equals + 1)));
    }
    return init;
}

template <typename T>
void Step(const guiobj::CInit& init, float step, bool isFactor)
{
    guiobj::RawOf<T> value{};
    if (const std::string* text = init.FindParam("SetMax"))
        guiobj::StrTo<T>(*text, value);
    for (const bool up : {true, false}) {
        const auto result = guiobj::StepResult<T>(value, step, isFactor, up);
        if constexpr (std::is_same_v<guiobj::RawOf<T>, float>)
            Check(!std::isnan(result) || std::isnan(value));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const guiobj::CInit init = ReadParams(std::string_view(reinterpret_cast<const char*>(data), size));

    const int rows = guiobj::SumOfCounts(init, "Rows", guiobj::kMaxArrayRows);
    Check(rows >= 0 && rows <= guiobj::kMaxArrayRows);
    const int columns = guiobj::SumOfCounts(init, "Cols", guiobj::kMaxArrayColumns);
    Check(columns >= 0 && columns <= guiobj::kMaxArrayColumns);
    if (const std::string* text = init.FindParam("ColWidths")) {
        const std::vector<int> ratios = guiobj::ReadRatios(*text);
        Check(ratios.size() <= static_cast<std::size_t>(guiobj::kMaxArrayColumns));
        for (const int ratio : ratios)
            Check(ratio >= 0 && ratio <= guiobj::kMaxColumnRatio);
    }
    if (const std::string* text = init.FindParam("RowDefaultHeight")) {
        const std::optional<int> height = guiobj::ReadRowHeight(*text);
        Check(!height || (*height > 0 && *height <= guiobj::kMaxRowHeight));
    }
    if (const std::string* text = init.FindParam("Thickness")) {
        const int thickness = guiobj::TabBarThickness(base::ScanInt(*text));
        Check(thickness >= guiobj::kMinTabThickness && thickness <= guiobj::kMaxTabThickness);
    }

    float step = 0.0f;
    if (const std::string* text = init.FindParam("SetIncDec"))
        guiobj::StrTo<float>(*text, step);
    const bool isFactor = init.FindParam("IsFactor") != nullptr;
    Step<char>(init, step, isFactor);
    Step<int>(init, step, isFactor);
    Step<float>(init, step, isFactor);
    Step<spec_dataobj::gain>(init, step, isFactor);
    Step<spec_dataobj::quali>(init, step, isFactor);
    Step<spec_dataobj::temp>(init, step, isFactor);
    Step<spec_dataobj::voltage>(init, step, isFactor);
    return 0;
}
