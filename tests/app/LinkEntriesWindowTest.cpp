// What a device's tile menu offers follows its link, and what its page says names what the menu
// offers, with simulated devices and every click sent through the window system: a device whose
// link is up is offered Reload, Disconnect and Update Firmware whether it has answered on it yet or
// not; a device the user disconnected, or whose firmware update stopped part way, stays without a
// link and without a request, and is offered Reconnect, which its page names.
#include "FirmwareWindowFixture.h"
#include "ProductTypes.h"

#include "app/DeviceViews.h"
#include "app/UpdaterC.h"
#include "app/UpdaterTools.h"
#include "models/ModelHandler.h"
#include "models/ReconnectPacing.h"
#include "support/LoopbackBlock.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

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

// Answers the message boxes that come: the button named for the box's title ("OK" otherwise) is
// clicked through the box's window; what each box said is kept.
class BoxAnswers {
public:
    explicit BoxAnswers(std::map<QString, QString> answers) : answers_(std::move(answers))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { answer(); });
        timer_.start(20);
    }
    bool Saw(const QString& title) const { return said_.count(title) != 0; }
    QString Said(const QString& title) const { return Saw(title) ? said_.at(title) : QString(); }

private:
    void answer()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box == answered_ || !box->isVisible() || !box->windowHandle())
            return;
        answered_ = box;
        said_[box->windowTitle()] = box->text();
        const QString wanted = answers_.count(box->windowTitle()) ? answers_[box->windowTitle()] : QString("OK");
        for (QAbstractButton* button : box->buttons())
            if (button->text().remove('&') == wanted) {
                ClickThroughWindow(*button);
                return;
            }
        ADD_FAILURE() << "no button " << wanted.toStdString() << " in " << box->windowTitle().toStdString();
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

    // The device's page shown, as the user's choice of its tab; what the note beside the tabs says.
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
// it. The summary and the device's page and tile say what to do, as for a flash that stopped part
// way: check it, then choose Reconnect, which its menu offers; the note stays while the program
// looks for it in vain. Back at its address, Reconnect (or the program's own retry) brings it
// online and the note goes.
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

    EXPECT_EQ(Handler(devid).GetLife().state, device::LifeState::Unreached);
    EXPECT_EQ(Tile(devid).LampColor(), kRed);
    EXPECT_EQ(NoteOfPage(devid).toStdString(), std::string("Balcony: the firmware update could not reach it. ") + what);
    EXPECT_TRUE(Tile(devid).ToolTipText().endsWith(QString("The firmware update could not reach it. ") + what))
        << Tile(devid).ToolTipText().toStdString();
    EXPECT_NE(TileMenuEntries(devid).find("Reconnect"), std::string::npos) << TileMenuEntries(devid);

    ASSERT_TRUE(simulator_->MoveDevice(0, home, error)) << error;
    if (!Online(devid)) {
        ASSERT_NO_FATAL_FAILURE(Choose(devid, "Reconnect"));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return Online(devid) && NoteOfPage(devid).isEmpty(); }, 15000));
}

} // namespace link_entries
