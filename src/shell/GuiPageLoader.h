#pragma once

// Where the GUI folder's description files go: the page list of the GUI object framework.
// LoadXML parses one file's text into pages (on the GUI thread, waiting for it); Pages names
// the pages read so far. Called from the loading job's thread.

#include <string>
#include <vector>

namespace shell {

inline constexpr int kGuiFromPlainFile = 1;
inline constexpr int kGuiFromEncipheredFile = 0x1001;
inline constexpr int kGuiFolderLevel = 3;

struct GuiPageInfo {
    std::string name;
    std::string userMode; // "user", "manufacturer", "debug"
    std::string kind{};   // "DEVGUI", "MONGUI", ...
    int type = 0;         // the device type the page is for
};

class GuiPageLoader {
public:
    virtual ~GuiPageLoader() = default;
    virtual void SetGuiTypes(const std::vector<std::string>& types) = 0;
    // 0 or more when read; negative when the text does not parse.
    virtual int LoadXML(const std::string& text, int flags, int level, const std::string& title) = 0;
    virtual std::vector<GuiPageInfo> Pages() const = 0;
};

} // namespace shell
