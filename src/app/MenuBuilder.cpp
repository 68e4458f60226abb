/*
 * Builds the menu bar and its menus from the entry tables and sends each choice back through the
 * hooks. SetMenuBar creates only the top menus; their content is made in fillSubmenu when Qt
 * announces that a menu is about to open, and nested submenus are wired the same way. Nothing
 * about the program's state is stored: the state hook is asked at each opening and each key press.
 * The menus' connections and the shortcuts capture this builder, so it must outlive them.
 */
#include "app/MenuBuilder.h"

#include "app/Sonvard2Img.h"
#include "app/Tr.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace app {

namespace {

// An entry without an image gets a null icon, and no lookup is made for the empty name.
QIcon ImageOf(std::string_view name)
{
    if (name.empty())
        return {};
    return QIcon(QPixmap::fromImage(Sonvard2Img::Get(Sonvard2Img::Find(QString::fromUtf8(name.data(), int(name.size()))))));
}

// Object names use the untranslated table text, so finding a menu or action by name does not
// depend on the language.
QString NameOf(std::string_view text) { return QString::fromUtf8(text.data(), int(text.size())); }

QKeySequence KeyOf(shell::MenuShortcut key)
{
    switch (key) {
    case shell::MenuShortcut::Open: return QKeySequence::Open;
    case shell::MenuShortcut::Save: return QKeySequence::Save;
    case shell::MenuShortcut::Quit: {
        // Some platforms have no standard key to quit; Ctrl+Q is what users try there.
        const QKeySequence quit(QKeySequence::Quit);
        return quit.isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : quit;
    }
    case shell::MenuShortcut::HelpContents: return QKeySequence::HelpContents;
    case shell::MenuShortcut::None: break;
    }
    return {};
}

} // namespace

void MenuBuilder::SetMenuBar(QMenuBar& bar)
{
    // clear() takes the actions off the bar, but the old menus are its children and would pile up
    // with each call. They are deleted later because one of them may still be handling an event.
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
    // The submenu is the connection's context, so the connection ends when the submenu is deleted.
    QObject::connect(submenu, &QMenu::aboutToShow, submenu, [this, submenu, command] { fillSubmenu(*submenu, command); });
}

void MenuBuilder::fillSubmenu(QMenu& submenu, shell::MenuCommand command)
{
    const auto entries = shell::Submenu(command, hooks_.state());
    if (!entries.empty())
        return Fill(submenu, entries);
    // No table entries means that the owner supplies them. The menu is emptied first, or each
    // opening would add the same entries again.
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
                // An empty text adds no level of its own: the hook puts its entries straight into
                // this menu, between its neighbours.
                hooks_.fillOther(entry.command, menu);
                break;
            }
            {
                QMenu* submenu = menu.addMenu(ImageOf(entry.image), T(entry.text));
                submenu->setObjectName(NameOf(entry.text));
                setAvailability(*submenu->menuAction(), entry.command);
                addSubmenu(submenu, entry.command);
            }
            break;
        case shell::MenuEntryKind::Action: {
            QString text = T(entry.text);
            // The key is only shown: the window's own shortcut runs the entry. A second
            // registration of the same key would make both ambiguous once the menu has been open.
            if (entry.shortcut != shell::MenuShortcut::None)
                text += '\t' + KeyOf(entry.shortcut).toString(QKeySequence::NativeText);
            QAction* action = menu.addAction(ImageOf(entry.image), text);
            action->setObjectName(NameOf(entry.text));
            setAvailability(*action, entry.command);
            // Only a checked entry is made checkable; the others show no box. The mark comes from
            // the table at each filling, not from Qt's own toggling.
            if (entry.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            // The entry is captured by value, since the table it came from is gone when the user
            // clicks.
            QObject::connect(action, &QAction::triggered, &menu, [this, entry] { hooks_.run(entry); });
            break;
        }
        }
    }
}

void MenuBuilder::setAvailability(QAction& action, shell::MenuCommand command)
{
    const bool available = hooks_.available(command);
    action.setEnabled(available);
    // whyNot may be left unset, which gives no reason; the other hooks are called without such a
    // test.
    const QString why = available || !hooks_.whyNot ? QString() : hooks_.whyNot(command);
    action.setStatusTip(why);
    if (why.isEmpty())
        return;
    // Disabled entries show no status tip on hover in every style: the tip shows as a tool tip too.
    action.setToolTip(why);
    if (auto* menu = qobject_cast<QMenu*>(action.parent()))
        menu->setToolTipsVisible(true);
}

void MenuBuilder::AddShortcuts(QWidget& window, std::function<bool()> ignored)
{
    using K = shell::MenuShortcut;
    for (const K key : {K::Open, K::Save, K::Quit, K::HelpContents}) {
        const QKeySequence sequence = KeyOf(key);
        if (sequence.isEmpty())
            continue; // the platform has no key for it
        auto* shortcut = new QShortcut(sequence, &window);
        shortcut->setObjectName(sequence.toString(QKeySequence::PortableText));
        QObject::connect(shortcut, &QShortcut::activated, &window, [this, key, ignored] {
            if (!ignored || !ignored())
                RunShortcut(key);
        });
    }
}

// The entry is looked up at the moment of the key press. Nothing runs when the current menus offer
// no entry for the key or the entry is unavailable.
void MenuBuilder::RunShortcut(shell::MenuShortcut key)
{
    const auto entry = shell::ShortcutEntry(key, hooks_.state());
    if (entry && hooks_.available(entry->command))
        hooks_.run(*entry);
}

} // namespace app
