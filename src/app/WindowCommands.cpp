/*
 * Keeps the menu and toolbar commands in two maps and answers from them when a menu is drawn or an
 * entry chosen. Adding a command again replaces the earlier one; a command nobody added is not
 * ready and running it does nothing.
 */
#include "app/WindowCommands.h"

namespace app {

void WindowCommands::Add(shell::MenuCommand command, std::function<void(const shell::MenuEntry&)> run, Ready ready)
{
    menu_[command] = {std::move(run), std::move(ready)};
}

void WindowCommands::Add(shell::MenuCommand command, std::function<void()> run, Ready ready)
{
    Add(command, [run = std::move(run)](const shell::MenuEntry&) { run(); }, std::move(ready));
}

void WindowCommands::AddSubmenu(shell::MenuCommand command, Ready ready)
{
    // An empty run marks a submenu: IsReady can answer true for it, while Run skips it.
    menu_[command] = {{}, std::move(ready)};
}

void WindowCommands::AddToolbar(int command, std::function<void()> run) { toolbar_[command] = std::move(run); }

bool WindowCommands::IsReady(shell::MenuCommand command) const
{
    const auto found = menu_.find(command);
    return found != menu_.end() && (!found->second.ready || found->second.ready());
}

void WindowCommands::Run(const shell::MenuEntry& entry) const
{
    const auto found = menu_.find(entry.command);
    // Readiness is asked again here, since it may have changed after the menu was drawn.
    if (found != menu_.end() && found->second.run && IsReady(entry.command))
        found->second.run(entry);
}

std::function<void()> WindowCommands::ToolbarAction(int command) const
{
    const auto found = toolbar_.find(command);
    return found != toolbar_.end() ? found->second : std::function<void()>{};
}

} // namespace app
