// Feeds arbitrary bytes to the style file's reader. A refused text changes no colour; the colour
// set of an accepted one must write and read back the same.

#include "shell/SkinColors.h"
#include "shell/StyleFile.h"

#include <pugixml.hpp>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    shell::StyleSettings settings;
    settings.colours.Set("face", shell::Rgb{1, 2, 3});
    const shell::SkinColors before = settings.colours;
    if (!shell::ReadStyle(std::string_view(reinterpret_cast<const char*>(data), size), settings)) {
        if (!(settings.colours == before))
            std::abort();
        return 0;
    }
    const std::string text = "<skin><style>" + shell::XmlizeSkinColors(settings.colours) + "</style></skin>";
    pugi::xml_document document;
    if (!document.load_string(text.c_str()))
        std::abort();
    shell::SkinColors back;
    shell::XmlizeSkinColors(document.child("skin").child("style"), back);
    if (!(back == settings.colours))
        std::abort();
    return 0;
}
