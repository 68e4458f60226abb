#pragma once

// The main window's commands by menu entry and toolbar button: what each one runs and whether it
// can run now. A window part (a dialog, a tool) adds its commands here; an entry whose command
// nobody added is shown disabled with a status tip that says why.
// GUI thread only.

#include "shell/MainMenus.h"

#include <functional>
#include <map>
#include <string>

namespace app {

class WindowCommands {
public:
    using Ready = std::function<bool()>;

    // A menu command; ready (none: always) says whether it can run now.
    void Add(shell::MenuCommand command, std::function<void(const shell::MenuEntry&)> run, Ready ready = {});
    void Add(shell::MenuCommand command, std::function<void()> run, Ready ready = {});
    // A submenu filled by its owner; enabled while ready answers true.
    void AddSubmenu(shell::MenuCommand command, Ready ready = {});
    // A toolbar button's command.
    void AddToolbar(int command, std::function<void()> run);

    bool IsAdded(shell::MenuCommand command) const { return menu_.count(command) != 0; }
    bool IsReady(shell::MenuCommand command) const;
    // Runs the entry's command when it is ready.
    void Run(const shell::MenuEntry& entry) const;
    // The toolbar button's command; none when nobody added it.
    std::function<void()> ToolbarAction(int command) const;

private:
    struct Command {
        std::function<void(const shell::MenuEntry&)> run;
        Ready ready;
    };
    std::map<shell::MenuCommand, Command> menu_;
    std::map<int, std::function<void()>> toolbar_;
};

} // namespace app
