#pragma once

// Colours as GUI description files write them: three decimal components ("255,128,0"), a
// colour name ("ltblue", any case) or hexadecimal RRGGBB after "0x" or "0X".

#include <cstdint>
#include <optional>
#include <string_view>

namespace guiobj {

struct Rgb {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The colour of the text, or nothing when the text is no colour (the caller's default holds).
std::optional<Rgb> ParseColorText(std::string_view text);

} // namespace guiobj
