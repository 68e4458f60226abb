// The main window's menu bar, its menus as they open, their standard keys, the DeviceList pane
// menu and the built-in toolbar in its two forms (screenshots in the build tree's test-output
// folder).

#include "MainWindowFixture.h"
#include "device/DeviceMenuModel.h"
#include "shell/MainMenus.h"
#include "shell/ToolbarDescription.h"
#include "app/Sonvard2Img.h"
#include "app/Pictograms.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "shell/Translation.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

#include <set>

namespace {

using Texts = std::vector<std::string>;

// A separator becomes "-", any other action its object name. The object name is compared rather
// than the text because the text may also carry a tab and the key, as "Export System" does.
Texts TextsOf(const QList<QAction*>& actions)
{
    Texts texts;
    for (const QAction* action : actions)
        texts.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
    return texts;
}

// Only sends the signal that fills the menu; nothing pops up on the screen. A submenu is not
// filled along with its parent and needs a signal of its own. Null when no menu has that name.
QMenu* Opened(app::Sonvard3& window, const char* name)
{
    QMenu* menu = window.menuBar()->findChild<QMenu*>(name);
    if (menu)
        emit menu->aboutToShow();
    return menu;
}

// The fixed window size keeps pictures of different runs comparable, and a picture of the same
// name is overwritten. The folder is made first because saving an image does not create it.
void Screenshot(app::Sonvard3& window, const QString& name)
{
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output");
    window.resize(1280, 720);
    EXPECT_TRUE(window.grab().save(SONVARD_BINARY_DIR "/test-output/" + name));
}

TEST_F(MainWindowTest, MenusAreBuiltWhenTheyOpen)
{
    auto window = open();
    // Unlike the menus below, the bar is compared by its visible texts, in the order shown.
    Texts bar;
    for (QAction* action : window->menuBar()->actions())
        bar.push_back(action->text().toStdString());
    EXPECT_EQ(bar, (Texts{"File", "System", "Tools", "Settings", "Windows", "Help"}));

    QMenu* file = Opened(*window, "File");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(TextsOf(file->actions()), (Texts{"Import System", "Export System", "-", "Exit"}));
    EXPECT_TRUE(file->findChild<QAction*>("Exit")->isEnabled());
    emit file->aboutToShow(); // opened again: built afresh, not appended
    // The separator counts as an action: three entries and one separator. Had the second opening
    // appended, there would be 8.
    EXPECT_EQ(file->actions().size(), 4);

    QMenu* settings = Opened(*window, "Settings");
    QMenu* language = settings->findChild<QMenu*>("Language");
    ASSERT_NE(language, nullptr);
    // Opening Settings made this submenu but did not open it, so it gets its own signal before its
    // entries are counted.
    emit language->aboutToShow();
    ASSERT_EQ(language->actions().size(), 1);
    EXPECT_TRUE(language->actions()[0]->isChecked());

    QMenu* windows = Opened(*window, "Windows");
    EXPECT_GE(windows->actions().size(), 4);

    QMenu pane;
    window->DeviceListMenu(pane);
    EXPECT_EQ(TextsOf(pane.actions()), (Texts{"Scan Network"})) << "no real device yet";
}

// The words of the panes, of the tabs of the panes that share a place, of the device tree, of the
// device pages' placeholder and of the updater, as they show now.
Texts ShownWords(app::Sonvard3& window)
{
    // The order is fixed, since the callers compare the whole list by position: four pane titles,
    // the tabs of the panes, the tree's first item, the first device tab, then the updater's title
    // and its three buttons. With three pane tabs that makes 13 words. Every widget named here
    // must exist, because the pointers are used unchecked.
    Texts words;
    for (const char* pane : {"DeviceList", "DevManager", "GroupManager", "NewGroupManager"})
        words.push_back(window.findChild<QDockWidget*>(pane)->windowTitle().toStdString());
    // Qt makes the tab bars of docked panes direct children of the main window. Without the
    // restriction, the tab bars deeper inside, such as that of the device tabs, would add their
    // words too.
    for (QTabBar* tabs : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
        for (int i = 0; i < tabs->count(); ++i)
            words.push_back("tab " + tabs->tabText(i).toStdString());
    words.push_back(window.findChild<QTreeWidget*>("DeviceTree")->topLevelItem(0)->text(0).toStdString());
    words.push_back(window.DeviceTabs()->tabText(0).toStdString());
    app::UpdaterC& updater = window.Updater().Window();
    words.push_back(updater.windowTitle().toStdString());
    for (const char* button : {"upfirm", "marcfw", "close"})
        words.push_back(updater.findChild<QPushButton*>(button)->text().toStdString());
    return words;
}

// A German run switched to English from the Language menu, as a user chooses it: the panes, their
// tabs and the updater (open meanwhile) read English at once, without a restart.
TEST_F(MainWindowTest, ChoosingEnglishInAGermanRunShowsThePanesTabsAndUpdaterInEnglishAtOnce)
{
    // The language is shared by the whole process, so the destructor puts English back even when
    // an ASSERT leaves the test early. Being declared before the window, it is destroyed after it,
    // and the window never sees this last change.
    struct English {
        ~English() { shell::SetLanguage(shell::Language::English); }
    } english;
    shell::SetLanguage(shell::Language::German);
    auto window = open();
    // Opened before the switch, so that the test covers a window whose German words already exist,
    // not one built afresh in English.
    window->Updater().ShowUpdateDlg();
    const Texts german = ShownWords(*window);
    EXPECT_EQ(german, (Texts{"Geräteliste", "Geräteseiten", "Gruppenseiten", "Rack-Designer", "tab Geräteseiten",
                             "tab Gruppenseiten", "tab Rack-Designer", "Schnittstellen", "Geräte", "Aktualisieren",
                             "Firmware", "Alte FW markieren", "Schließen"}));

    // Settings, then Language, then English, with the mouse on the menu bar and the keys in the menus.
    QMenuBar* bar = window->menuBar();
    QAction* settings = bar->findChild<QMenu*>("Settings")->menuAction();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(settings).center());
    // The popup comes through the event loop, so the test waits for it and then works with the
    // menu that is really open.
    ASSERT_TRUE(QTest::qWaitFor([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QMenu* language = menu->findChild<QMenu*>("Language");
    ASSERT_NE(language, nullptr);
    // The Right key acts on the active entry, so Language is made active first; the key then opens
    // its submenu. The wait below compares with that very menu, because the Settings popup is
    // already active and any popup would satisfy a looser check.
    menu->setActiveAction(language->menuAction());
    QTest::keyClick(menu, Qt::Key_Right);
    ASSERT_TRUE(QTest::qWaitFor([language] { return QApplication::activePopupWidget() == language; }));
    ASSERT_FALSE(language->actions().isEmpty());
    language->setActiveAction(language->actions().front());
    QTest::keyClick(language, Qt::Key_Return);
    // Return runs the entry and closes the whole chain of menus; the words are read only once no
    // popup is left.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() == nullptr; }));

    EXPECT_EQ(ShownWords(*window), (Texts{"Device List", "Device Pages", "Group Pages", "Rack Designer", "tab Device Pages",
                                          "tab Group Pages", "tab Rack Designer", "Interfaces", "Devices", "Updater",
                                          "Firmware", "Mark OldFW", "Close"}));
    EXPECT_EQ(bar->actions().front()->text(), "File");
}

TEST_F(MainWindowTest, StandardKeysRunTheirMenuEntriesUnlessTheMouseIsLocked)
{
    auto window = open();
    // Qt draws what follows the tab in an entry's text as its key, in the platform's own spelling.
    // The action itself must hold no shortcut: with the window holding the same key, Qt would find
    // two takers, report the key as ambiguous and run neither.
    const auto shown = [](QMenu* menu, const char* entry, const QKeySequence& key) {
        const QString text = menu->findChild<QAction*>(entry)->text();
        EXPECT_TRUE(text.endsWith('\t' + key.toString(QKeySequence::NativeText))) << text.toStdString();
        EXPECT_TRUE(menu->findChild<QAction*>(entry)->shortcut().isEmpty()) << entry << ": the window holds the key";
    };
    QMenu* file = Opened(*window, "File");
    ASSERT_NE(file, nullptr);
    shown(file, "Import System", QKeySequence::Open);
    shown(file, "Export System", QKeySequence::Save);
    // Some platforms have no standard key for quitting, and the sequence is then empty; Ctrl+Q is
    // expected there.
    const QKeySequence quit =
        QKeySequence(QKeySequence::Quit).isEmpty() ? QKeySequence(Qt::CTRL | Qt::Key_Q) : QKeySequence(QKeySequence::Quit);
    shown(file, "Exit", quit);
    shown(Opened(*window, "Help"), "Software Manual", QKeySequence::HelpContents);

    // Pressed in the window after the menu has really been open once.
    window->activateWindow();
    // Shortcuts of a window run only while it is active, so keys sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    file->popup(window->mapToGlobal(QPoint(0, 0)));
    QTest::qWait(50);
    file->hide();
    QTest::qWait(50);
    // Cleared so that the message awaited below can only come from the key press, not from
    // something shown before.
    window->statusBar()->clearMessage();
    QTest::keySequence(window.get(), QKeySequence::Save);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->statusBar()->currentMessage() == "Parameter stored on devices"; }, 2000))
        << "Export System stores the device values first";
    const auto press = [&] { QTest::keySequence(window.get(), quit); };
    // The same key is pressed twice, with the lock and without it. The second press, which must
    // close the window, proves that the first was held back by the lock and not by a key that does
    // nothing.
    window->SetMouseLock(true);
    press();
    EXPECT_TRUE(window->isVisible()) << "a command holds the mouse lock";
    window->SetMouseLock(false);
    press();
    EXPECT_FALSE(window->isVisible());
    window->EarlyClose();
}

TEST_F(MainWindowTest, BuiltInToolbarInFullAndManufacturer29Forms)
{
    // This removes the file from the test's temporary copy of the program folder, not from the
    // build tree. It has to happen before the window opens and loads that folder.
    std::filesystem::remove((programDir_.path() + "/data/toolbar.xml").toStdString());
    struct Case {
        int manufacturer;
        QString screenshot;
        Texts buttons;
    } cases[] = {
        {2, "toolbar-default.png",
         {"TB_IMPORTSYS", "TB_EXPORTSYS", "-", "TB_RFN", "TB_SCAN", "TB_STN", "-", "TB_METER", "-", "TB_DEFAULT", "-",
          "TB_IMPORTSYS1", "TB_IMPORTSYS2", "TB_IMPORTSYS3", "TB_IMPORTSYS4", "TB_IMPORTSYS5", "TB_IMPORTSYS6",
          "TB_IMPORTSYS7", "TB_IMPORTSYS8", "-", "TB_MUTE", "TB_UNMUTE", "-", "TB_STOREDEVICE", "-", "TB_EXIT"}},
        {29, "toolbar-manufacturer29.png",
         {"TB_SCAN", "-", "TB_METER", "-", "TB_MUTE", "TB_UNMUTE", "-", "TB_EXIT"}},
    };
    for (const Case& c : cases) {
        // Set before the window is opened, since the form of the toolbar is chosen from it. Each
        // case opens a window of its own and closes it before the next.
        identity_.ManufacturerId = c.manufacturer;
        auto window = open();
        QToolBar* toolbar = window->findChild<QToolBar*>("toolbar");
        EXPECT_EQ(TextsOf(toolbar->actions()), c.buttons);
        EXPECT_EQ(toolbar->findChild<QAction*>("TB_EXIT")->text(), "Exit");
        Screenshot(*window, c.screenshot);
        window->EarlyClose();
    }
}

// Every toolbar button shows a drawing of its own that says what it does, not the letters of its
// picture's name; no two buttons look alike.
TEST(ToolbarPictures, EveryCommandHasItsOwnDrawing)
{
    std::vector<QImage> pictures;
    // The loop relies on the command numbers being contiguous: a number without an entry in
    // between gives null and ends the test.
    for (int command = shell::TB_IMPORTSYS; command <= shell::TB_EXIT; ++command) {
        const shell::ToolbarCommandInfo* info = shell::FindToolbarCommand(command);
        ASSERT_NE(info, nullptr) << command;
        // A negative number means that the command has no picture; it is left out of the count
        // below.
        if (info->defaultImage < 0)
            continue;
        const QString name = app::Sonvard2Img::Name(info->defaultImage);
        QImage drawn(24, 24, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        EXPECT_TRUE(app::DrawPictogram(painter, name, 24)) << name.toStdString();
        // The painter must be finished before its image is compared.
        painter.end();
        const QImage picture = app::Sonvard2Img::Get(info->defaultImage);
        EXPECT_EQ(picture, drawn) << name.toStdString();
        // Each picture is compared with all before it, so every pair is met once: 19 pictures give
        // 171 comparisons.
        for (const QImage& other : pictures)
            EXPECT_NE(picture, other) << name.toStdString();
        pictures.push_back(picture);
    }
    EXPECT_EQ(pictures.size(), 19u);
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output");
    // The pictures stand side by side, 19 of them on a sheet 456 pixels wide. White lies beneath
    // because their background is transparent.
    QImage sheet(24 * int(pictures.size()), 24, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (std::size_t i = 0; i < pictures.size(); ++i)
        painter.drawImage(int(i) * 24, 0, pictures[i]);
    painter.end();
    EXPECT_TRUE(sheet.save(SONVARD_BINARY_DIR "/test-output/toolbar-pictures.png"));
}

} // namespace

namespace {

// The picture names every menu shows: the menu bar's menus and the device list's menu in every
// mode, and the device menu of a device in every state.
std::set<QString> MenuPictureNames()
{
    // A set, so a picture shared by several entries counts once and the order is the same in each
    // run.
    std::set<QString> names;
    const auto take = [&names](const std::vector<shell::MenuEntry>& entries) {
        for (const shell::MenuEntry& entry : entries)
            if (!entry.image.empty())
                names.insert(QString::fromUtf8(entry.image.data(), int(entry.image.size())));
    };
    // Two passes cover the extremes: every condition set here off, then every one on. Submenus are
    // asked for by the command of each main entry, one level deep.
    for (const bool mode : {false, true}) {
        shell::MenuState state;
        state.manufacturerMode = state.debugMode = state.systemEditable = mode;
        state.userCanEditPresetLibrary = state.userCanEditSpeakerLibrary = mode;
        state.selectedDeviceKnown = state.anyPhysicalDevice = mode;
        take(shell::MainMenu(state));
        for (const shell::MenuEntry& entry : shell::MainMenu(state))
            take(shell::Submenu(entry.command, state));
        take(shell::DeviceListMenu(state));
    }
    // Six bits give 64 states for each type, 128 menus in all. Bits 8 and 16 switch several fields
    // together: flags 10 (2 + 8) is a device in the system with debug mode, manufacturer mode and
    // library user on.
    for (const int type : {99, 110})
        for (int flags = 0; flags < 64; ++flags) {
            device::DeviceMenuState state;
            state.type = type;
            state.tileMenu = flags & 1;
            state.inSystem = flags & 2;
            state.connected = flags & 4;
            state.debugMode = state.manufacturerMode = state.libraryUser = flags & 8;
            state.hasSpeakers = state.userCanEditSpeakerLibrary = flags & 16;
            state.isVirtual = flags & 32;
            // These entries give their picture as a number, negative for none; it is turned into a
            // name so that both kinds of menu share one set.
            for (const device::DeviceMenuEntry& entry : device::BuildDeviceMenu(state))
                if (entry.image >= 0)
                    names.insert(app::Sonvard2Img::Name(entry.image));
        }
    return names;
}

// A menu entry's picture says what it does: a drawing, not the first letters of its picture's
// name ("To", "B5").
TEST(MenuPictures, EveryMenuEntryWithAPictureShowsADrawing)
{
    const std::set<QString> names = MenuPictureNames();
    // Guards against a set that is empty or nearly so, for which the loop below would pass without
    // checking much.
    EXPECT_GE(names.size(), 25u);
    QImage sheet(24 * int(names.size()), 24, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    // Stays open across the loop while each picture has a painter of its own; Qt allows this
    // because they paint on different images.
    QPainter onSheet(&sheet);
    int x = 0;
    for (const QString& name : names) {
        QImage drawn(24, 24, QImage::Format_ARGB32_Premultiplied);
        drawn.fill(Qt::transparent);
        QPainter painter(&drawn);
        EXPECT_TRUE(app::DrawPictogram(painter, name, 24)) << name.toStdString();
        painter.end();
        onSheet.drawImage(x, 0, drawn);
        x += 24;
    }
    onSheet.end();
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output");
    // Doubled in size for easier viewing: 25 names would give a sheet of 600 by 24 pixels, saved
    // as 1200 by 48.
    EXPECT_TRUE(sheet.scaled(sheet.size() * 2).save(SONVARD_BINARY_DIR "/test-output/menu-pictures.png"));
}

} // namespace
