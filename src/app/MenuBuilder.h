#pragma once

// Turns the menu tables into Qt menus: each entry becomes an action with its translated text
// and image; a submenu is filled afresh each time it opens, from the state of that moment.
// GUI thread only.

#include "shell/MainMenus.h"

#include <QString>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace app {

class MenuBuilder {
public:
    struct Hooks {
        std::function<shell::MenuState()> state;
        std::function<void(const shell::MenuEntry&)> run;
        // False for entries that cannot run now: they are shown disabled.
        std::function<bool(shell::MenuCommand)> available;
        // Fills the submenus that the tables do not hold (windows, device, handler submenus).
        std::function<void(shell::MenuCommand, QMenu&)> fillOther;
        // Why a disabled entry cannot run, shown as its status tip; empty for none.
        std::function<QString(shell::MenuCommand)> whyNot;
    };

    explicit MenuBuilder(Hooks hooks) : hooks_(std::move(hooks)) {}

    // Sets the bar's top entries anew.
    void SetMenuBar(QMenuBar& bar);
    // Replaces the menu's entries.
    void Fill(QMenu& menu, const std::vector<shell::MenuEntry>& entries);
    // Gives the window the standard keys of the menu entries; a key runs the entry that the
    // menus offer at that moment, when it is available and `ignored` does not answer true.
    void AddShortcuts(QWidget& window, std::function<bool()> ignored);
    void RunShortcut(shell::MenuShortcut key);

private:
    void addSubmenu(QMenu* submenu, shell::MenuCommand command);
    void fillSubmenu(QMenu& submenu, shell::MenuCommand command);
    void setAvailability(QAction& action, shell::MenuCommand command);

    Hooks hooks_;
};

} // namespace app
