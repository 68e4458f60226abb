#include "app/MenuBuilder.h"

#include "app/Sonvard2Img.h"
#include "app/Tr.h"

#include <QMenu>
#include <QMenuBar>

namespace app {

namespace {

QIcon ImageOf(std::string_view name)
{
    if (name.empty())
        return {};
    return QIcon(QPixmap::fromImage(Sonvard2Img::Get(Sonvard2Img::Find(QString::fromUtf8(name.data(), int(name.size()))))));
}

QString NameOf(std::string_view text) { return QString::fromUtf8(text.data(), int(text.size())); }

} // namespace

void MenuBuilder::SetMenuBar(QMenuBar& bar)
{
    for (QMenu* old : bar.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    bar.clear();
    for (const shell::MenuEntry& entry : shell::MainMenu(hooks_.state())) {
        QMenu* menu = bar.addMenu(T(entry.text));
        menu->setObjectName(NameOf(entry.text));
        addSubmenu(menu, entry.command);
    }
}

void MenuBuilder::addSubmenu(QMenu* submenu, shell::MenuCommand command)
{
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [this, submenu, command] { fillSubmenu(*submenu, command); });
}

void MenuBuilder::fillSubmenu(QMenu& submenu, shell::MenuCommand command)
{
    const auto entries = shell::Submenu(command, hooks_.state());
    if (!entries.empty())
        return Fill(submenu, entries);
    Fill(submenu, {});
    hooks_.fillOther(command, submenu);
}

void MenuBuilder::Fill(QMenu& menu, const std::vector<shell::MenuEntry>& entries)
{
    // Submenus of an earlier opening go with their entries.
    for (QMenu* old : menu.findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
        old->deleteLater();
    menu.clear();
    for (const shell::MenuEntry& entry : entries) {
        switch (entry.kind) {
        case shell::MenuEntryKind::Separator:
            menu.addSeparator();
            break;
        case shell::MenuEntryKind::Submenu:
            if (entry.text.empty()) { // entries added in place by their owner
                hooks_.fillOther(entry.command, menu);
                break;
            }
            {
                QMenu* submenu = menu.addMenu(ImageOf(entry.image), T(entry.text));
                submenu->setObjectName(NameOf(entry.text));
                submenu->setEnabled(hooks_.available(entry.command));
                addSubmenu(submenu, entry.command);
            }
            break;
        case shell::MenuEntryKind::Action: {
            QAction* action = menu.addAction(ImageOf(entry.image), T(entry.text));
            action->setObjectName(NameOf(entry.text));
            action->setEnabled(hooks_.available(entry.command));
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            QObject::connect(action, &QAction::triggered, &menu, [this, entry] { hooks_.run(entry); });
            break;
        }
        }
    }
}

} // namespace app
