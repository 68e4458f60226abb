#pragma once

// A GUI description file read into a plain tree, before any GUI object exists: the pages with
// their heads and control trees, the file settings, and where the document was malformed.
// Reading the tree needs no widget; GuiDescriptionFile builds pages from it on the GUI thread.
//
// A malformed document keeps what came before the fault: the item, page or control in which
// the parser stopped is marked broken and nothing after it is read. The `window` elements of
// all files share four remembered values (x, y, w, h) for the whole process; reading runs on
// one thread at a time (the GUI thread in the program).

#include "guiobj/CInit.h"
#include "model/ObjectList.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace guiobj {

struct GuiControlDesc {
    CInit init; // type id from the type name, id and sid cut to 16 bits
    std::string typeName;
    int32_t idRead = 0;  // id and sid as read, for the log
    int32_t sidRead = 0;
    bool design = false;
    bool broken = false; // the document is malformed inside this element
    std::vector<GuiControlDesc> children;
};

struct GuiBodyEntry {
    GuiControlDesc control;
    bool inGroup = false;   // read from a `controlgroup`
    int32_t deviceType = 0; // the page's device type when the entry was read
};

struct GuiPageDesc {
    GuiPageDesc();

    model::listinfo head;
    std::string desc;
    bool design = false;
    std::vector<GuiBodyEntry> controls;
    bool broken = false; // the document is malformed inside this page, outside its controls
};

struct GuiSettingsDesc {
    std::optional<int> width;
    std::optional<int> height;
    std::optional<int> columns;
    bool broken = false;
};

struct GuiFileItem {
    enum class Kind { Settings, Page } kind = Kind::Page;
    GuiSettingsDesc settings;
    GuiPageDesc page;
};

// Controls nested deeper than this are left out with everything below them: device pages nest
// a few levels, and a hostile file of deeply nested controls must not exhaust the stack of the
// readers and builders that walk the tree.
inline constexpr int kMaxControlDepth = 64;

struct GuiFileDesc {
    std::vector<GuiFileItem> items; // in file order, up to the one the fault lies in
    bool malformed = false;         // the document ends in a fault, or has no `root`
    std::string errorText;          // the parser's words for the fault
    int controlsTooDeep = 0;        // controls left out for lying deeper than kMaxControlDepth
};

GuiFileDesc ReadGuiDescription(std::string_view bytes);

// The remembered `window` values, shared by every file read in the process.
struct WindowMemory {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};
WindowMemory& RememberedWindow();

} // namespace guiobj
