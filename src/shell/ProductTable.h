#pragma once

// The product table: for every product (device type) its DSP module, type number, GUI pages per
// user mode, icon, device picture and extended data; kept in "productname2.xml" and its
// enciphered twin. Reading refuses a document that is not well-formed, leaving the table as it
// was. Plain value types; no shared state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view kProductFile = "productname2.xml";
inline constexpr std::string_view kProductRootName = "ProductList";
inline constexpr std::string_view kDefaultIconName = "deficon.png";

// One GUI page by name; Mode 0 user, 1 manufacturer, 2 debug page.
struct GUINAME {
    std::string Name;
    std::int32_t Typ = 0;
    std::int32_t Mode = 0;

    // "name@M" gives Mode 1, "name@D" Mode 2; other suffixes keep Mode; no or more than one
    // "@" (empty parts dropped): the whole text with Mode 0.
    int Set(std::string_view text, int type);
    bool operator==(const GUINAME&) const = default;
};

struct CustomDeviceData {
    std::string ImageName, TypeName, ControlType, Name, SpeakerTyp, Category, Series, ManufacturerName;
    std::int32_t Language = 0;
    double logicCx = 0.5, logicCy = 0.5;
    double x = 1.0, y = 1.0, z = 1.0;
    std::int32_t type = 0; // copied from the product
    bool operator==(const CustomDeviceData&) const = default;
};

struct PRODUCTNAME {
    std::string ProductName;
    std::string DSPModuleName;
    std::string DeviceIconName{kDefaultIconName};
    bool Enable = false;
    CustomDeviceData ExtendedDatas;
    std::int32_t Type = 0;
    GUINAME UserDevGUI, UserMonGUI, ManDevGUI, ManMonGUI, DebDevGUI, DebMonGUI;

    std::string ToString() const;
    bool operator==(const PRODUCTNAME&) const = default;
};

// The table in file order; a repeated product name stays, lookups find the first.
struct PRODUCTNAMES {
    std::vector<PRODUCTNAME> products;

    const PRODUCTNAME* Find(std::string_view productName) const;
    // The document with the root "ProductList"; updates every record's TypeName first.
    std::string ToXml();
    // False, with the table unchanged, when text is not a well-formed document with an element.
    bool FromXml(std::string_view text, std::string& error);
};

// The framework's text form of a language code ("DE-DE UTF-8"); empty for 0.
std::string LanguageCodeToText(std::int32_t code);
std::int32_t LanguageCodeFromText(std::string_view text);

// The last part of a path after "\", "/" or ":".
std::string FileNamePart(std::string_view path);
// True for a name that names a file directly in a folder: not empty, no "/", "\", ":" or NUL,
// and neither "." nor "..".
bool IsPlainFileName(std::string_view name);

} // namespace shell
