#pragma once

// The toolbar description file ("toolbar.xml", "toolbar_lite.xml"): a "toolbar_user" element
// whose children name the buttons in order, each with an optional label and picture file.
// Reentrant: no shared state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

inline constexpr std::string_view kToolbarFile = "toolbar.xml";
inline constexpr std::string_view kLiteToolbarFile = "toolbar_lite.xml";
// A few dozen buttons.
inline constexpr std::uint64_t kMaxToolbarFileBytes = std::uint64_t(1) << 20;

enum ToolbarCommand : int {
    TB_IMPORTSYS = 0,
    TB_EXPORTSYS = 1,
    TB_RFN = 2,
    TB_SCAN = 3,
    TB_STN = 4,
    TB_METER = 5,
    TB_DEFAULT = 6,
    TB_IMPORTSYS1 = 7, // slots 1 to 8 follow in order
    TB_IMPORTSYS8 = 14,
    TB_MUTE = 15,
    TB_UNMUTE = 16,
    TB_STOREDEVICE = 17,
    TB_SEPARATOR = 18,
    TB_EXIT = 19,
};

struct ToolbarCommandInfo {
    std::string_view tag;
    int command;
    std::string_view title;      // the button's own text (English key)
    int defaultImage;            // index in the program's image list; -1 for none
};

// The table of every command, in command order.
const std::vector<ToolbarCommandInfo>& ToolbarCommands();
const ToolbarCommandInfo* FindToolbarCommand(int command);

struct ToolbarItem {
    std::int32_t command = 0;
    std::string label;
    std::string image; // the picture file named by the entry; empty: the command's default
    bool operator==(const ToolbarItem&) const = default;
};

struct ToolbarParseResult {
    int result = -1; // the number of items, or -1 when the document cannot be parsed
    std::vector<ToolbarItem> items;
    std::string error; // for "Sonvard3::ParseXMLToolbar: XML error: " + error
};

ToolbarParseResult ParseXMLToolbar(std::string_view text);

// A description of items (the form the parser reads).
std::string ToolbarToXml(const std::vector<ToolbarItem>& items);

} // namespace shell
