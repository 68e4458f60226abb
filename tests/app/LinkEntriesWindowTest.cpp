// What a device's tile menu offers follows its link, and what its page says names what the menu
// offers, with simulated devices and every click sent through the window system: a device whose
// link is up is offered Reload, Disconnect and Update Firmware whether it has answered on it yet or
// not; a device the user disconnected, or whose firmware update stopped part way, stays without a
// link and without a request, and is offered Reconnect, which its page names. A device a firmware
// update could not reach keeps saying so while links to its port come and go, says whether the
// program still tries to connect to it, and its note shows whole above every device's tab in
// every language and at every screen scale.
#include "DialogScript.h"
#include "FirmwareWindowFixture.h"
#include "ProductTypes.h"
#include "ScreenScaleChoice.h"

#include "app/DeviceViews.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "app/UserSettingsDialog.h"
#include "models/ModelHandler.h"
#include "models/ReconnectPacing.h"
#include "platform/TcpListener.h"
#include "shell/Translation.h"
#include "support/LoopbackBlock.h"

#include <QAbstractButton>
#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

namespace link_entries {

const QColor kRed(255, 0, 0), kGreen(0, 255, 0);
// Longer than the reconnect pacing takes to try a lost device again within a round.
constexpr int kPacingMs = (models::ReconnectPacing::kLongestGap + 3) * 1000;

// A click (or a double click) on the middle of the widget, sent to its window as the platform sends
// it.
void ClickThroughWindow(QWidget& widget, Qt::MouseButton button = Qt::LeftButton, bool twice = false)
{
    QWindow* window = widget.window()->windowHandle();
    ASSERT_NE(window, nullptr);
    const QPoint at = widget.mapTo(widget.window(), widget.rect().center());
    QTest::mouseMove(window, at);
    if (twice)
        QTest::mouseDClick(window, button, {}, at);
    else
        QTest::mouseClick(window, button, {}, at);
}

// Runs look on each popup menu that opens, inside the menu's own loop, until it returns true.
class OnMenu {
public:
    explicit OnMenu(std::function<bool(QMenu&)> look) : look_(std::move(look))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (done_ || !menu || !menu->isVisible() || !menu->windowHandle())
                return;
            done_ = look_(*menu);
        });
        timer_.start(10);
    }
    bool Done() const { return done_; }

private:
    std::function<bool(QMenu&)> look_;
    QTimer timer_;
    bool done_ = false;
};

// A text of the program in the language the user chose.
QString InLanguage(const char* key) { return QString::fromStdString(shell::Translate(key)); }

// Answers the message boxes that come: the button named for the box's title (its accepting one
// otherwise) is clicked through the box's window; what each box said is kept. Titles and buttons
// are named by their keys, in the language the user chose.
class BoxAnswers {
public:
    explicit BoxAnswers(const std::map<const char*, const char*>& answers)
    {
        for (const auto& [title, button] : answers)
            answers_[InLanguage(title)] = InLanguage(button);
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(20);
    }
    bool Saw(const char* title) const { return said_.count(InLanguage(title)) != 0; }
    QString Said(const char* title) const { return Saw(title) ? said_.at(InLanguage(title)) : QString(); }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_ || !box->isVisible() || !box->windowHandle())
            return;
        answered_ = box;
        said_[box->windowTitle()] = box->text();
        const bool named = answers_.count(box->windowTitle()) != 0;
        for (QAbstractButton* button : box->buttons())
            if (named ? button->text().remove('&') == answers_[box->windowTitle()]
                      : box->buttonRole(button) == QMessageBox::AcceptRole) {
                ClickThroughWindow(*button);
                return;
            }
        ADD_FAILURE() << "no button to answer " << box->windowTitle().toStdString();
        box->reject();
    }

    std::map<QString, QString> answers_;
    std::map<QString, QString> said_;
    QPointer<QMessageBox> answered_;
    QTimer timer_;
};

class LinkEntriesWindowTest : public FirmwareWindowTest {
protected:
    // The connection entries of the device's tile menu that can be chosen, by name, in their
    // order, as a right click on the tile opens it; the menu is closed again without a choice.
    std::string TileMenuEntries(int devid)
    {
        static const QStringList kConnection{"Repush", "Reload", "Disconnect", "Update Firmware", "Reconnect"};
        QStringList entries;
        const OnMenu look([&](QMenu& menu) {
            for (const QAction* action : menu.actions())
                if (action->isVisible() && action->isEnabled() && kConnection.contains(action->objectName()))
                    entries << action->objectName();
            QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
            return true;
        });
        ClickThroughWindow(Tile(devid), Qt::RightButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return look.Done() && !QApplication::activePopupWidget(); }, 5000))
            << "no menu opened";
        return entries.join(", ").toStdString();
    }

    // The user chooses the entry of the device's tile menu with the mouse.
    void Choose(int devid, const char* entry)
    {
        bool chosen = false;
        const OnMenu look([&](QMenu& menu) {
            QAction* action = menu.findChild<QAction*>(entry);
            if (!action || !action->isEnabled() || !action->isVisible()) {
                QTest::keyClick(menu.windowHandle(), Qt::Key_Escape);
                return true;
            }
            const QPoint at = menu.actionGeometry(action).center();
            QTest::mouseMove(menu.windowHandle(), at);
            QTest::mouseClick(menu.windowHandle(), Qt::LeftButton, {}, at);
            chosen = true;
            return true;
        });
        ClickThroughWindow(Tile(devid), Qt::RightButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return look.Done() && !QApplication::activePopupWidget(); }, 5000))
            << "no menu opened for " << entry;
        ASSERT_TRUE(chosen) << "no entry " << entry;
    }

    // Whether the device's record dialog, opened by a double click on its tile, lets its type name
    // change, as it does for a device that is not connected; the dialog is cancelled.
    bool TypeNameEditable(int devid)
    {
        bool editable = false;
        bool seen = false;
        QTimer looker;
        QObject::connect(&looker, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog->objectName() != "VirtualDevice" || !dialog->windowHandle())
                return;
            looker.stop();
            const auto* typeName = dialog->findChild<QLineEdit*>("devtypename");
            editable = typeName && typeName->isEnabled();
            seen = true;
            QTest::keyClick(dialog->windowHandle(), Qt::Key_Escape);
        });
        looker.start(20);
        ClickThroughWindow(Tile(devid), Qt::LeftButton, true);
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen && !QApplication::activeModalWidget(); }, 5000))
            << "no record dialog opened";
        return editable;
    }

    // The device's page shown, as the user's choice of its tab; what the note above the tabs says.
    QString NoteOfPage(int devid)
    {
        window_->GetDeviceViews().ShowDeviceTab(devid);
        return LoadingNote()->isVisible() ? LoadingNote()->text() : QString();
    }

    device::CDeviceHandler& Handler(int devid) { return *window_->Devices().FindDeviceHandler(devid); }

    // Every device's firmware updated through the updater's buttons, its boxes answered and the
    // updater left at the end: the summary's text. beforeStart runs once every device is marked.
    QString UpdateAllFirmware(const std::function<void()>& beforeStart = {})
    {
        app::UpdaterTools& tools = window_->Updater();
        tools.ShowUpdateDlg();
        app::UpdaterC& updater = tools.Window();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&updater));
        BoxAnswers boxes({{"Firmware Update", "Ok"}, {"Exit Updater", "Yes"}});
        ClickThroughWindow(*updater.findChild<QPushButton*>("all"));
        if (beforeStart)
            beforeStart();
        ClickThroughWindow(*updater.findChild<QPushButton*>("upfirm"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes.Saw("Exit Updater") && !updater.isVisible(); }, 90000));
        return boxes.Said("Error Firmware Update");
    }

    // The device went away and came back, and the window linked it again by itself.
    void LoseAndComeBack(int index, int devid, const std::string& away)
    {
        sim::SimDevice& device = simulator_->Device(index);
        const std::string home = device.Address();
        const int links = device.Connections();
        std::string error;
        ASSERT_TRUE(simulator_->MoveDevice(index, away, error)) << error;
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Handler(devid).IsConnected(); }, 15000));
        ASSERT_TRUE(simulator_->MoveDevice(index, home, error)) << error;
        ASSERT_TRUE(QTest::qWaitFor([&] { return device.Connections() > links && Online(devid); }, 30000))
            << "came back by itself";
    }
};

// An NV-P12 whose link comes back while it answers nothing on it yet (its answers come 6 s late,
// within the link's bound) is connected, its link being up: its menu offers Reload, Disconnect and
// Update Firmware and no Reconnect, and its record dialog lets only its name change; its lamp is
// red and the device tree marks it offline, for it has not answered. Disconnect, chosen then,
// closes the link and no other comes; Reconnect brings the device back online.
TEST_F(LinkEntriesWindowTest, ALinkedDeviceThatHasNotAnsweredIsOfferedTheEntriesOfItsLink)
{
    OpenWithDevices({{testsupport::LoopbackAddress(72, 1), kNvP12}});
    const int devid = AddFound(0, "NV-P12", 7410);
    device::CDeviceHandler& handler = Handler(devid);
    app::DeviceViews& views = window_->GetDeviceViews();
    ASSERT_NO_FATAL_FAILURE(Choose(devid, "Disconnect"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.GetConState() == comm::ComIdle; }, 5000));
    sim::SimDevice& device = simulator_->Device(0);
    device.Faults().answerDelayMs = 6000;
    ASSERT_NO_FATAL_FAILURE(Choose(devid, "Reconnect"));
    const auto linked = [&] { return handler.IsConnected() && handler.GetLife().state == device::LifeState::Linked; };
    ASSERT_TRUE(QTest::qWaitFor(linked, 5000));

    EXPECT_EQ(handler.GetStatus() & (device::StatusConnected | device::StatusOnline), uint32_t(device::StatusConnected));
    EXPECT_EQ(Tile(devid).LampColor(), kRed);
    EXPECT_TRUE(views.IsOffline(devid)) << "the device tree shows it answering";
    EXPECT_EQ(TileMenuEntries(devid), "Reload, Disconnect, Update Firmware");
    EXPECT_FALSE(TypeNameEditable(devid)) << "the record dialog treats it as not connected";
    ASSERT_TRUE(linked()) << "the device answered before the window was looked at";

    const int links = device.Connections();
    ASSERT_NO_FATAL_FAILURE(Choose(devid, "Disconnect"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return handler.GetConState() == comm::ComIdle; }, 5000));
    EXPECT_FALSE(QTest::qWaitFor([&] { return device.Connections() > links || handler.IsConnected(); }, kPacingMs));
    EXPECT_EQ(TileMenuEntries(devid), "Reconnect");

    device.Faults().answerDelayMs = 0;
    ASSERT_NO_FATAL_FAILURE(Choose(devid, "Reconnect"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Online(devid) && Tile(devid).LampColor() == kGreen; }, 10000));
}

// An NV-P12 that once went away and came back by itself answers its Reload with errors only: it is
// not online, and its page names Reload, which its menu offers. Disconnected, it is offered
// Reconnect alone, and nothing on its page or in the status line names an entry its menu does not
// offer; no link comes until the user reconnects it.
TEST_F(LinkEntriesWindowTest, ARefusedDevicesNoteNamesOnlyWhatItsMenuOffersAlsoOnceDisconnected)
{
    OpenWithDevices({{testsupport::LoopbackAddress(72, 2), kNvP12}});
    sim::SimDevice& device = simulator_->Device(0);
    const int devid = AddFound(0, "NV-P12", 7411);
    ASSERT_NO_FATAL_FAILURE(LoseAndComeBack(0, devid, testsupport::LoopbackAddress(72, 92)));
    device.Faults().errorAnswers = true;
    ASSERT_NO_FATAL_FAILURE(Choose(devid, "Reload"));
    const QString refused = QString::fromStdString(Handler(devid).GetUserName())
                            + " answered its load with errors: not online. Choose Reload in its menu.";
    ASSERT_TRUE(QTest::qWaitFor([&] { return NoteOfPage(devid) == refused; }, 10000))
        << "the note: \"" << NoteOfPage(devid).toStdString() << "\"";
    EXPECT_EQ(TileMenuEntries(devid), "Reload, Disconnect, Update Firmware");

    const int links = device.Connections();
    ASSERT_NO_FATAL_FAILURE(Choose(devid, "Disconnect"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler(devid).GetConState() == comm::ComIdle; }, 5000));
    const auto namesOtherEntry = [](const QString& text) {
        return text.contains("Reload") || text.contains("Repush");
    };
    bool named = false;
    QString said;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        for (const QString& text : {NoteOfPage(devid), window_->statusBar()->currentMessage()})
            if (namesOtherEntry(text)) {
                named = true;
                said = text;
            }
    });
    looker.start(20);
    EXPECT_FALSE(QTest::qWaitFor([&] { return device.Connections() > links || named; }, kPacingMs))
        << "linked again, or said \"" << said.toStdString() << "\"";
    looker.stop();
    EXPECT_EQ(TileMenuEntries(devid), "Reconnect");
    EXPECT_EQ(Tile(devid).LampColor(), kRed);
}

// Two NV-P44s that once went away and came back by themselves take a firmware update that stops part
// way: one answers a page with an error, the other's link is cut at its fourth page. Once the
// summary is closed neither is linked again nor sent anything for longer than the reconnect pacing
// takes; each one's page says, as the summary did, that it stays disconnected and what to do, and
// its menu offers Reconnect, which brings it back once it is restarted.
TEST_F(LinkEntriesWindowTest, DevicesWhoseFlashStoppedStayDisconnectedAndTheirPagesSayWhatToDo)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(2, 73));
    const std::vector<std::string> names{"Stage left", "Stage right"};
    std::vector<int> devids;
    for (int i = 0; i < 2; ++i) {
        NameSimDevice(i, names[size_t(i)]);
        devids.push_back(AddFound(i, kProduct, 5000 + i));
        ASSERT_TRUE(QTest::qWaitFor([&] { return Handler(devids.back()).GetUserName() == names[size_t(i)]; }, 3000));
        ASSERT_NO_FATAL_FAILURE(LoseAndComeBack(i, devids.back(), testsupport::LoopbackAddress(73, 90 + i)));
    }
    sim::SimDevice& erring = simulator_->Device(0);
    sim::SimDevice& cut = simulator_->Device(1);
    erring.Firmware().Faults().page.Set(sim::AnswerFault::Error);
    erring.Firmware().Faults().faultPage = 1;
    cut.Firmware().Faults().dropAfterPage = 2;

    const QString summary = UpdateAllFirmware();
    ASSERT_TRUE(summary.contains("It stays disconnected")) << summary.toStdString();
    EXPECT_EQ(erring.Firmware().ImagesTaken() + cut.Firmware().ImagesTaken(), 0);

    const int links = erring.Connections() + cut.Connections();
    erring.ClearReceived();
    cut.ClearReceived();
    const auto linkedOrSent = [&] {
        return erring.Connections() + cut.Connections() > links || !erring.ReceivedFrames().empty()
               || !cut.ReceivedFrames().empty() || Handler(devids[0]).IsConnected() || Handler(devids[1]).IsConnected();
    };
    EXPECT_FALSE(QTest::qWaitFor(linkedOrSent, kPacingMs)) << "linked again or written after its flash stopped";
    for (int i = 0; i < 2; ++i) {
        const int devid = devids[size_t(i)];
        SCOPED_TRACE(names[size_t(i)]);
        EXPECT_EQ(dynamic_cast<models::ModelHandler&>(Handler(devid)).RetriesLeft(), 0);
        EXPECT_EQ(Tile(devid).LampColor(), kRed);
        EXPECT_EQ(NoteOfPage(devid).toStdString(), names[size_t(i)]
                                                       + ": its firmware update stopped part way. It stays "
                                                         "disconnected: restart it, then choose Reconnect in its menu.");
        EXPECT_EQ(TileMenuEntries(devid), "Reconnect");
    }

    // Restarted, each takes its link again when the user chooses Reconnect, and its note goes.
    erring.Firmware().Faults().page.Set(sim::AnswerFault::None);
    cut.Firmware().Faults().dropAfterPage = -1;
    for (const int devid : devids) {
        ASSERT_NO_FATAL_FAILURE(Choose(devid, "Reconnect"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return Online(devid) && NoteOfPage(devid).isEmpty(); }, 10000));
    }
}

} // namespace link_entries

namespace link_entries {

// An NV-P44 switched off (gone from its address) as a firmware update begins: the run cannot reach
// it. The summary says what to do: check it, then choose Reconnect, which its menu offers; its page
// and tile say to check it while the program looks for it. Back at its address, Reconnect (or the
// program's own retry) brings it online and the note goes.
TEST_F(LinkEntriesWindowTest, ADeviceTheUpdateCouldNotReachIsToldWhatToDo)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(1, 74));
    NameSimDevice(0, "Balcony");
    const int devid = AddFound(0, kProduct, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler(devid).GetUserName() == "Balcony" && Online(devid); }, 10000));
    sim::SimDevice& device = simulator_->Device(0);
    const std::string home = device.Address();

    std::string error;
    const QString summary = UpdateAllFirmware([&] {
        EXPECT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(74, 90), error)) << error;
    });
    const char* what = "Check that it is switched on and connected, then choose Reconnect in its menu.";
    EXPECT_TRUE(summary.contains(QString("Balcony, serial 5000, %1: ").arg(QString::fromStdString(home))) &&
                summary.endsWith(QString(". ") + what))
        << summary.toStdString();
    EXPECT_EQ(device.Firmware().ImagesTaken(), 0);

    EXPECT_EQ(Handler(devid).GetLife().unreached, device::Unreach::Trying);
    EXPECT_EQ(Tile(devid).LampColor(), kRed);
    const char* trying = "Check that it is switched on and connected: the program tries to connect to it.";
    EXPECT_EQ(NoteOfPage(devid).toStdString(), std::string("Balcony: the firmware update could not reach it. ") + trying);
    EXPECT_TRUE(Tile(devid).ToolTipText().endsWith(QString("The firmware update could not reach it. ") + trying))
        << Tile(devid).ToolTipText().toStdString();
    EXPECT_NE(TileMenuEntries(devid).find("Reconnect"), std::string::npos) << TileMenuEntries(devid);

    ASSERT_TRUE(simulator_->MoveDevice(0, home, error)) << error;
    if (!Online(devid)) {
        ASSERT_NO_FATAL_FAILURE(Choose(devid, "Reconnect"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Online(devid) && NoteOfPage(devid).isEmpty(); }, 15000));
}

} // namespace link_entries

namespace link_entries {

// A port that takes every connection and closes it at once, as a device half started (or another
// program at its port) does; it counts the connections it took. Its own thread accepts them.
class DroppingPort {
public:
    // 0, or the listener's error.
    int Open(const std::string& host, int port)
    {
        if (const int result = listener_.Listen(host, port); result != 0)
            return result;
        accepting_ = std::jthread([this](const std::stop_token& stop) { Accept(stop); });
        return 0;
    }
    int Taken() const { return taken_.load(); }

private:
    void Accept(const std::stop_token& stop)
    {
        while (!stop.stop_requested()) {
            pollfd waiting{listener_.Handle(), POLLIN, 0};
            if (::poll(&waiting, 1, 20) <= 0)
                continue;
            if (const int client = listener_.Accept(); client >= 0) {
                ++taken_;
                ::close(client);
            }
        }
    }

    platform::TcpListener listener_;
    std::atomic<int> taken_{0};
    std::jthread accepting_; // stopped and joined before the listener closes
};

// The user's "Max Retries", chosen in the user settings.
void ChooseMaxRetries(app::Sonvard3& window, int retries)
{
    WhileModal<app::UserSettingsDialog>(
        [retries](app::UserSettingsDialog& dialog) {
            auto* field = dialog.findChild<QSpinBox*>("MaxRetries");
            auto* close = dialog.findChild<QPushButton*>("close");
            ASSERT_TRUE(field && close);
            field->setValue(retries);
            close->click();
        },
        [&window] { window.UserSettingsCB(); });
}

// Longer than the reconnect tries of one retry take: one round of checks, a second each.
constexpr int kRoundMs = 3 * models::ReconnectPacing::kRoundChecks * 1000;

// An NV-P44 the firmware update could not reach (gone from its address), whose port then takes
// every connection and drops it at once, as a device half started does: the program's retries link
// it and lose the link again and again, and all the while its page, its tile's tip and the status
// line say that the update could not reach it and that the program tries to connect to it. With
// one retry chosen, the tries end after a round: they say then that it still does not answer, and
// no link comes any more. Reconnect, chosen while it is still away, says that the program tries
// again, and once the device is back at its address it is linked by itself.
TEST_F(LinkEntriesWindowTest, AnUnreachedDeviceKeepsItsAdviceWhileLinksDropAndSaysWhatItsTriesDo)
{
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(1, 75));
    ChooseMaxRetries(*window_, 1);
    NameSimDevice(0, "Porch");
    const int devid = AddFound(0, kProduct, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler(devid).GetUserName() == "Porch" && Online(devid); }, 10000));
    const std::string home = simulator_->Device(0).Address();
    std::string error;
    const QString summary = UpdateAllFirmware([&] {
        EXPECT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(75, 90), error)) << error;
    });
    ASSERT_TRUE(summary.contains("Porch, serial 5000")) << summary.toStdString();

    const QString check = "Check that it is switched on and connected";
    const QString trying = "the firmware update could not reach it. " + check + ": the program tries to connect to it.";
    const QString ended = "the firmware update could not reach it, and it still does not answer. " + check
                          + ", then choose Reconnect in its menu.";
    QStringList statusSaid;
    QObject::connect(window_->statusBar(), &QStatusBar::messageChanged, [&](const QString& message) {
        if (!message.isEmpty())
            statusSaid << message;
    });
    const auto tip = [&] { return Tile(devid).ToolTipText(); };
    ASSERT_EQ(NoteOfPage(devid), "Porch: " + trying);
    EXPECT_TRUE(
        tip().endsWith("\nThe firmware update could not reach it. " + check + ": the program tries to connect to it."))
        << tip().toStdString();

    // The program's retries reach the port at the device's address, which drops each link.
    std::optional<DroppingPort> port;
    ASSERT_EQ(port.emplace().Open(home, firmware::kUpdatePort), 0);
    QStringList notesSeen;
    QTimer looker;
    QObject::connect(&looker, &QTimer::timeout, [&] {
        const QString note = LoadingNote()->isVisible() ? LoadingNote()->text() : QString();
        if (notesSeen.isEmpty() || notesSeen.back() != note)
            notesSeen << note;
    });
    looker.start(5);
    ASSERT_TRUE(QTest::qWaitFor([&] { return port->Taken() >= 2 && !Handler(devid).IsConnected(); }, kPacingMs + 5000))
        << "the program's retries did not reach the port";
    looker.stop();
    EXPECT_EQ(notesSeen, QStringList{"Porch: " + trying}) << "the note while links came and went";
    EXPECT_EQ(NoteOfPage(devid), "Porch: " + trying);
    EXPECT_EQ(Tile(devid).LampColor(), kRed);
    EXPECT_TRUE(tip().endsWith(": the program tries to connect to it.")) << tip().toStdString();

    // Its one retry spent, the tries end: the page, the tip and the status line say so.
    ASSERT_TRUE(QTest::qWaitFor([&] { return NoteOfPage(devid) == "Porch: " + ended; }, kRoundMs))
        << "the note: " << NoteOfPage(devid).toStdString();
    EXPECT_TRUE(statusSaid.contains("Porch: " + ended)) << statusSaid.join(" | ").toStdString();
    EXPECT_TRUE(tip().endsWith("\nThe firmware update could not reach it, and it still does not answer. " + check
                               + ", then choose Reconnect in its menu."))
        << tip().toStdString();
    const int taken = port->Taken();
    EXPECT_FALSE(QTest::qWaitFor([&] { return port->Taken() > taken; }, kPacingMs))
        << "tried again once the tries ended";
    EXPECT_EQ(NoteOfPage(devid), "Porch: " + ended);

    // Reconnect, while it is still away: the program tries again, and says so.
    statusSaid.clear();
    ASSERT_NO_FATAL_FAILURE(Choose(devid, "Reconnect"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return NoteOfPage(devid) == "Porch: " + trying && port->Taken() > taken; }, 10000))
        << "the note: " << NoteOfPage(devid).toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return statusSaid.contains("Porch: " + trying); }, 10000))
        << statusSaid.join(" | ").toStdString();

    // Back at its address, it is linked and loaded by itself; the note goes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Handler(devid).IsConnected(); }, 5000));
    port.reset();
    ASSERT_TRUE(simulator_->MoveDevice(0, home, error)) << error;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Online(devid) && NoteOfPage(devid).isEmpty(); }, kPacingMs + 10000))
        << "the note: " << NoteOfPage(devid).toStdString();
}

} // namespace link_entries

namespace link_entries {

// A language and a screen scale, which the user chooses once per run.
struct NoteLook {
    const char* name;
    shell::Language language;
    const char* scale;
};

void PrintTo(const NoteLook& look, std::ostream* out) { *out << look.name; }

QRect GlobalRect(const QWidget& widget) { return QRect(widget.mapToGlobal(QPoint(0, 0)), widget.size()); }

class UnreachedNoteWindowTest : public LinkEntriesWindowTest, public testing::WithParamInterface<NoteLook> {
protected:
    void TearDown() override
    {
        LinkEntriesWindowTest::TearDown();
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
    }

    const QFont font_ = QApplication::font();
};

// The note of a device the firmware update could not reach, in the user's language at the screen
// scale chosen, with three planned devices beside it: it shows its whole text, the device's name
// first, inside the window, and every device's tab shows whole beside the others. Pictures go to
// the build tree.
TEST_P(UnreachedNoteWindowTest, TheNoteShowsItsWholeTextWithEveryDeviceTabShown)
{
    shell::SetLanguage(GetParam().language);
    prompter_ = app::Prompter(false);
    ASSERT_NO_FATAL_FAILURE(OpenWithUpdatableDevices(1, 76));
    ChooseScreenScale(*window_, GetParam().scale);
    NameSimDevice(0, "Balcony");
    const int devid = AddFound(0, kProduct, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Handler(devid).GetUserName() == "Balcony" && Online(devid); }, 10000));
    for (const char* name : {"Left", "Right", "Delay"})
        ASSERT_NE(AddPlanned(kNvP12, "NV-P12", name), -1);
    std::string error;
    UpdateAllFirmware([&] {
        EXPECT_TRUE(simulator_->MoveDevice(0, testsupport::LoopbackAddress(76, 90), error)) << error;
    });
    ASSERT_EQ(Handler(devid).GetLife().unreached, device::Unreach::Trying);

    const QString said = NoteOfPage(devid);
    EXPECT_EQ(said, InLanguage("%1: the firmware update could not reach it. Check that it is switched on and connected: "
                               "the program tries to connect to it.")
                        .arg("Balcony"));
    QCoreApplication::processEvents();
    const QLabel& note = *LoadingNote();
    ASSERT_TRUE(note.isVisible());
    // The whole text as the note lays it out in its room, the device's name first.
    const QRect room = note.contentsRect();
    const QRect needed = note.fontMetrics().boundingRect(room, int(note.alignment()) | Qt::TextWordWrap, said);
    EXPECT_TRUE(room.contains(needed)) << "needs " << needed.width() << "x" << needed.height() << " in "
                                       << room.width() << "x" << room.height();
    EXPECT_TRUE(said.startsWith("Balcony"));
    const QRect noted = GlobalRect(note);
    EXPECT_TRUE(GlobalRect(*window_).contains(noted));
    // Every device's tab whole, and nothing of the tab bar under the note.
    const QTabBar& bar = *window_->DeviceTabs()->tabBar();
    int tabs = 0;
    for (int i = 0; i < bar.count(); ++i) {
        if (!bar.isTabVisible(i))
            continue; // the place of the pages before any device came
        ++tabs;
        EXPECT_TRUE(bar.rect().contains(bar.tabRect(i))) << bar.tabText(i).toStdString();
    }
    EXPECT_EQ(tabs, 4);
    for (const QToolButton* scroll : bar.findChildren<QToolButton*>())
        EXPECT_FALSE(scroll->isVisible()) << "the tab bar scrolls its tabs";
    EXPECT_FALSE(noted.intersects(GlobalRect(bar)));
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    EXPECT_TRUE(window_->grab().save(folder + QStringLiteral("/unreached-note-%1.png").arg(GetParam().name)));
}

const NoteLook kNoteLooks[] = {
    {"en_normal", shell::Language::English, "normal"}, {"en_high", shell::Language::English, "high"},
    {"de_normal", shell::Language::German, "normal"},  {"de_high", shell::Language::German, "high"},
    {"ru_normal", shell::Language::Russian, "normal"}, {"ru_high", shell::Language::Russian, "high"},
    {"zh_normal", shell::Language::Chinese, "normal"}, {"zh_high", shell::Language::Chinese, "high"},
};

INSTANTIATE_TEST_SUITE_P(LanguagesAndScales, UnreachedNoteWindowTest, testing::ValuesIn(kNoteLooks),
                         [](const testing::TestParamInfo<NoteLook>& info) { return std::string(info.param.name); });

} // namespace link_entries
