#pragma once

// A walk through every menu and toolbar entry of the main window in one user mode, with and
// without devices: each entry is run as a user runs it, the dialogs and menus it opens are
// noted, their texts gathered and closed as a user would close them. An entry whose part of the
// program is missing is disabled with a tip that says so.

#include "MainWindowFixture.h"
#include "ModeAnswers.h"
#include "ShownTexts.h"
#include "app/Tr.h"
#include "device/CDeviceHandler.h"
#include "device/NewBar_Group.h"
#include "device/ui/DeviceCtrl.h"
#include "device/ui/DeviceMenu.h"
#include "model/CDispatchBase.h"
#include "shell/DeviceSystem.h"
#include "shell/LoginState.h"
#include "shell/Translation.h"
#include "shell/UserModes.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// The longest an entry may take to show what it did: a store waits for every device's answer.
constexpr int kOutcomeBoundMs = 30000;
// How long an entry of which nothing is expected is watched for dialogs to close.
constexpr int kGlanceMs = 500;

struct WalkMode {
    const char* name;
    int level;
    bool debug;
};

class MenuWalkFixture : public MainWindowTest {
protected:
    explicit MenuWalkFixture(ShownTexts texts = ShownTexts()) : texts_(std::move(texts)) {}

    void TearDown() override
    {
        if (window_)
            window_->EarlyClose();
        window_.reset();
        shell::SetLoginObject(nullptr);
        shell::SetLanguage(shell::Language::English);
    }

    // The window in the user mode, its texts seen in language.
    void openIn(const WalkMode& mode, shell::Language language)
    {
        language_ = language;
        ModeAnswers answers(mode.level, mode.debug);
        mode_ = std::make_unique<shell::LoginState>();
        mode_->ModeDialog(answers, identity_);
        shell::SetLoginObject(mode_.get());
        ASSERT_EQ(mode_->IsManufacturer(), mode.level == shell::LevelManufacturer) << mode.name;
        ASSERT_EQ(mode_->IsDebug(), mode.debug) << mode.name;
        shell::SetLanguage(language_);
        window_ = open();
    }

    // The menus a new menu bar replaced go once the events of their deletion are served.
    static void dropReplacedMenus() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // A planned device (selected) and a found one (with its tile), made again when a command
    // took them away.
    void ensureDevices()
    {
        shell::DeviceSystem& devices = window_->Devices();
        bool planned = false;
        bool found = false;
        devices.ForEachHandler([&](device::CDeviceHandler& handler) {
            (handler.IsPhysical() ? found : planned) = true;
        });
        if (!planned) {
            device::NewBar_Group entry;
            entry.Type = 114;
            entry.DevName = "NV-P24L";
            devices.AddDeviceByMenu(entry);
            devices.GUI_SelectDevice(entry.devid, false);
        }
        if (!found) {
            device::DeviceInfo info;
            info.Con.Ethernet({127, 0, 37, 1}); // nothing answers there: the device stays away
            info.DevName = "NV-P44";
            info.Type = 120;
            info.Kennung = 1;
            devices.AddPhysicalDevice(info, nullptr);
        }
        QCoreApplication::processEvents();
    }

    deviceui::DeviceCtrl* foundTile()
    {
        deviceui::DeviceCtrl* tile = nullptr;
        window_->Devices().ForEachHandler([&](device::CDeviceHandler& handler) {
            if (handler.IsPhysical())
                tile = dynamic_cast<deviceui::DeviceCtrl*>(handler.GetControl());
        });
        return tile;
    }

    struct Seen {
        int messages = 0;
        QString status;
        QString title;
        std::vector<int> devices;
        bool visible = false;
        QByteArray dock;
        shell::Language language = shell::Language::English;
        std::set<QWidget*> windows;
        std::string deviceState;
    };

    // The state and every value of every device: a command that only writes to devices or
    // changes their connection shows there.
    std::string deviceState()
    {
        std::string state;
        shell::DeviceSystem& devices = window_->Devices();
        for (const int devid : devices.GetDeviceIds()) {
            device::CDeviceHandler* handler = devices.FindDeviceHandler(devid);
            if (!handler)
                continue;
            state += std::to_string(devid) + ":" + std::to_string(handler->GetStatus()) + ":"
                     + std::to_string(handler->GetConState()) + "\n";
            if (const auto list = window_->Hub().FindObjectList(devid)) {
                const auto lock = list->LockValues();
                state += list->Dump(true);
            }
        }
        return state;
    }

    // withDevices: the device state too (every value of the walk's two devices).
    Seen look(bool withDevices = false)
    {
        Seen seen;
        seen.messages = int(prompter_.Shown().size());
        seen.status = window_->statusBar()->currentMessage();
        seen.title = window_->windowTitle();
        seen.devices = window_->Devices().GetDeviceIds();
        seen.visible = window_->isVisible();
        seen.dock = window_->saveState();
        seen.language = shell::GetLanguage();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top != window_.get() && !qobject_cast<QMenu*>(top))
                seen.windows.insert(top);
        if (withDevices)
            seen.deviceState = deviceState();
        return seen;
    }

    // The dialog that runs modally now (the platform does not always report one that has not
    // been exposed yet).
    static QWidget* modalWidget()
    {
        if (QWidget* modal = QApplication::activeModalWidget())
            return modal;
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible() && top->isModal())
                return top;
        return nullptr;
    }

    // What running the action did; empty when nothing could be seen.
    QString run(QAction& action)
    {
        const Seen before = look(true);
        QStringList dialogs;
        // Dialogs and menus that open are noted and closed, as a user would close them.
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* modal = modalWidget()) {
                dialogs << modal->objectName() + "/" + modal->windowTitle();
                texts_.Collect(*modal);
                // A question ("leave without saving?") is answered yes, so that its dialog ends.
                auto* box = qobject_cast<QMessageBox*>(modal);
                QAbstractButton* yes = box ? box->button(QMessageBox::Yes) : nullptr;
                if (box && !yes)
                    yes = box->button(QMessageBox::Ok);
                if (yes)
                    yes->click();
                else if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
            if (QWidget* popup = QApplication::activePopupWidget()) {
                dialogs << "popup";
                texts_.Collect(*popup);
                popup->close();
            }
        });
        closer.start(10);
        action.trigger();
        const bool locked = window_->IsMouseLocked();
        QString effect;
        const auto seenEffect = [&] {
            const Seen after = look(true);
            if (locked)
                effect = "mouse lock";
            else if (!dialogs.isEmpty())
                effect = "dialog " + dialogs.join(',');
            else if (after.messages > before.messages)
                effect = "message " + prompter_.Shown().back();
            else if (after.windows != before.windows)
                effect = "window";
            else if (!after.status.isEmpty() && after.status != before.status)
                effect = "status " + after.status;
            else if (after.title != before.title || after.visible != before.visible || after.language != before.language)
                effect = "window state";
            else if (after.devices != before.devices)
                effect = "devices";
            else if (after.dock != before.dock)
                effect = "layout";
            else if (after.deviceState != before.deviceState)
                effect = "device state";
            return !effect.isEmpty();
        };
        // The walk waits for what the entry does, however late a loaded machine shows it (a store
        // reports once every device has answered or failed); the bound is only for an entry that
        // does nothing, where nothing is expected a glance.
        const bool seen = QTest::qWaitFor(seenEffect, effectsExpected_ ? kOutcomeBoundMs : kGlanceMs);
        Q_UNUSED(seen); // an entry that did nothing is told by its caller
        closer.stop();
        cleanUp(before);
        return effect;
    }

    void cleanUp(const Seen& before)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->IsMouseLocked(); }, 5000)) << "a command kept the mouse lock";
        for (QWidget* top : look().windows)
            if (!before.windows.count(top)) {
                texts_.Collect(*top);
                top->hide();
            }
        if (!window_->isVisible())
            window_->show();
        window_->statusBar()->clearMessage();
        // Devices an entry added ("Add Device") go again: every entry runs in the device state
        // of its walk, not among the devices of the entries before it.
        std::vector<int> added;
        for (const int devid : window_->Devices().GetDeviceIds())
            if (std::find(before.devices.begin(), before.devices.end(), devid) == before.devices.end())
                added.push_back(devid);
        if (!added.empty()) {
            window_->Devices().RemoveDeviceFromSystem(added);
            QCoreApplication::processEvents();
        }
        // "English" switched the language: the rest of the walk is seen in its language again.
        if (shell::GetLanguage() != language_) {
            shell::SetLanguage(language_);
            window_->SetLanguageCB(-1);
        }
    }

    // Runs every entry of a menu that fill builds afresh, with its submenus; an entry's path is
    // looked up again before it runs, since a command may rebuild the menus.
    void walk(const QString& where, const std::function<void(QMenu&)>& fill, const std::function<void()>& prepare)
    {
        std::vector<QStringList> paths;
        prepare();
        {
            QMenu menu;
            fill(menu);
            collect(menu, {}, paths);
        }
        for (const QStringList& path : paths) {
            prepare();
            QMenu menu;
            fill(menu);
            QAction* action = find(menu, path);
            if (!action)
                continue; // gone in this state: no entry, no dead end
            check(where + " > " + path.join(" > "), *action);
        }
    }

    static QString keyOf(const QAction& action) { return action.objectName().isEmpty() ? action.text() : action.objectName(); }

    static void opened(QMenu& menu) { emit menu.aboutToShow(); }

    void collect(QMenu& menu, const QStringList& at, std::vector<QStringList>& paths)
    {
        opened(menu);
        for (QAction* action : menu.actions()) {
            if (action->isSeparator())
                continue;
            QStringList path = at;
            path << keyOf(*action);
            texts_.CollectAction(*action, at.isEmpty() ? QString("menu") : at.join(" > "));
            if (QMenu* sub = action->menu()) {
                if (sub->isEnabled())
                    collect(*sub, path, paths);
                else
                    paths.push_back(path);
                continue;
            }
            paths.push_back(path);
        }
    }

    static QAction* find(QMenu& menu, const QStringList& path)
    {
        opened(menu);
        for (QAction* action : menu.actions()) {
            if (action->isSeparator() || keyOf(*action) != path.front())
                continue;
            if (path.size() == 1)
                return action;
            return action->menu() ? find(*action->menu(), path.mid(1)) : nullptr;
        }
        return nullptr;
    }

    void check(const QString& where, QAction& action)
    {
        ++walked_;
        if (!action.isEnabled()) {
            // Disabled for a reason of the moment (no tree children, a planned device); every
            // part of the program is there.
            EXPECT_NE(action.statusTip(), app::NotAvailableText()) << where.toStdString() << ": its part is missing";
            return;
        }
        const QString effect = run(action);
        EXPECT_TRUE(!effect.isEmpty() || !effectsExpected_) << where.toStdString() << ": enabled, but nothing happened";
    }

    void walkMenuBar(const std::function<void()>& prepare)
    {
        QStringList menus;
        for (QAction* top : window_->menuBar()->actions())
            menus << top->menu()->objectName();
        // Exit comes last: it closes the window, which is shown again for the rest.
        std::stable_sort(menus.begin(), menus.end(), [](const QString& a, const QString& b) { return a != "File" && b == "File"; });
        for (const QString& name : menus)
            walk(name, [this, name](QMenu& into) {
                QMenu* bar = window_->menuBar()->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
                ASSERT_NE(bar, nullptr) << name.toStdString();
                opened(*bar);
                for (QAction* action : bar->actions())
                    into.addAction(action);
            }, prepare);
    }

    void walkToolbar(const std::function<void()>& prepare)
    {
        auto* toolbar = window_->findChild<QToolBar*>("toolbar");
        ASSERT_NE(toolbar, nullptr);
        QStringList names;
        for (QAction* action : toolbar->actions())
            if (!action->isSeparator())
                names << action->objectName();
        std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a != "TB_EXIT" && b == "TB_EXIT"; });
        for (const QString& name : names) {
            prepare();
            auto* action = toolbar->findChild<QAction*>(name);
            ASSERT_NE(action, nullptr) << name.toStdString();
            // "Default Layout" gets a pane out of its place to put back, whatever the entries
            // before it left of the layout.
            if (name == "TB_DEFAULT")
                if (auto* pane = window_->findChild<QDockWidget*>())
                    pane->hide();
            check("toolbar > " + name, *action);
        }
    }

    void walkEverything(const std::function<void()>& prepare)
    {
        shell::SetLanguage(language_);
        window_->SetLanguageCB(-1);
        dropReplacedMenus();
        texts_.Collect(*window_);
        walk("DeviceList pane", [this](QMenu& menu) { window_->DeviceListMenu(menu); }, prepare);
        if (foundTile())
            walk("tile", [this](QMenu& menu) {
                if (deviceui::DeviceCtrl* current = foundTile())
                    deviceui::FillDeviceMenu(menu, *current, true);
            }, prepare);
        walkToolbar(prepare);
        walkMenuBar(prepare);
    }

    std::unique_ptr<app::Sonvard3> window_;
    std::unique_ptr<shell::LoginState> mode_;
    shell::Language language_ = shell::Language::Russian;
    // Whether every enabled entry must show what it did ("English" in an English run does not).
    bool effectsExpected_ = true;
    int walked_ = 0;
    ShownTexts texts_;
};

