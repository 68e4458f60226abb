// A device's life as the main window shows it, with simulated devices: the tile's lamp, the page's
// online lamp, its meters and the note above the device tabs. A Reload keeps the meters' last
// values, shown waiting behind the load; a device that takes its reconnect link and answers
// nothing on it is never yellow and never said to be loading; a device that answers every request
// with an error is not online, and its page says why in the user's language.

#include "ProductTypes.h"
#include "SimWindowFixture.h"
#include "app/DeviceViews.h"
#include "IOCP/IOCPConstants.h"
#include "shell/Translation.h"
#include "sim/DeviceModel.h"
#include "support/LoopbackBlock.h"
#include "widgets/CMeter.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

namespace {

constexpr int kNvZ6s = 102;
const QColor kRed(255, 0, 0), kYellow(255, 255, 0), kGreen(0, 255, 0);

class DeviceLifeWindowTest : public SimWindowTest {
protected:
    // The device's page, shown as the user's choice.
    guiobj::CFactory& ShowPage(int devid)
    {
        app::DeviceViews& views = window_->GetDeviceViews();
        views.ShowDeviceTab(devid);
        guiobj::CFactory* page = views.DevicePage(devid);
        EXPECT_NE(page, nullptr);
        return *page;
    }
    QString Note() { return LoadingNote()->isVisible() ? LoadingNote()->text() : QString(); }

    // The entries of the device's tile menu, by name, as a right click on the tile opens it; the
    // menu is closed again without a choice.
    QStringList TileMenuEntries(int devid)
    {
        deviceui::DeviceCtrl& tile = Tile(devid);
        QStringList entries;
        bool closed = false;
        QTimer looker;
        QObject::connect(&looker, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            looker.stop();
            for (const QAction* action : menu->actions())
                if (!action->isSeparator() && action->isVisible())
                    entries << action->objectName();
            QTest::keyClick(menu, Qt::Key_Escape);
            closed = true;
        });
        looker.start(20);
        const QPoint at = tile.rect().center();
        QTest::mousePress(&tile, Qt::RightButton, {}, at);
        QTest::mouseRelease(&tile, Qt::RightButton, {}, at);
        EXPECT_TRUE(QTest::qWaitFor([&] { return closed; }, 5000)) << "no menu opened";
        return entries;
    }
};

// Looks at the window each time the event loop comes round, while a test waits for its event.
class Looks {
public:
    explicit Looks(std::function<void()> look) : look_(std::move(look))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look_(); });
        timer_.start(5);
    }

private:
    std::function<void()> look_;
    QTimer timer_;
};

// An NV-P12 whose first output is over its limiter: its page's level meter stands at the level and
// its limit lamp is lit. Reloaded while it sends its values slowly, the meter keeps its value and
// the lamp stays lit at every look; the note says that the device's values load and the monitor
// page is drawn faded until they are in, and then the device is online with the same readings.
TEST_F(DeviceLifeWindowTest, AReloadKeepsTheMetersLastValuesShownWaitingBehindTheLoad)
{
    OpenWithDevices({{testsupport::LoopbackAddress(60, 11), kNvP12}});
    ASSERT_TRUE(simulator_->Model(0)->HoldProgrammeWhereLimiting());
    // The page is built before any readings came: its meter stands at the rest.
    const int devid = AddFound(0, "NV-P12", 7400, false);
    guiobj::CFactory& page = ShowPage(devid);
    auto* meter = PageWidget<CMeter>(page, 61004, 100, "METER");
    auto* limit = PageWidget<CBar>(page, 61004, 300, "BARGRAPH");
    ASSERT_TRUE(meter && limit);
    const double rest = meter->GetValue();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return Tile(devid).LampColor() == kGreen && meter->GetValue() != rest && limit->GetValue() > 0;
    }, 10000)) << "the meter shows the level and the limit lamp is lit";
    const double shown = meter->GetValue();
    QWidget* monitor = window_->GetDeviceViews().MonitorPage(devid);
    ASSERT_NE(monitor, nullptr);

    simulator_->Device(0).Faults().answerPaceMs = 3;
    bool blanked = false, loadingSaid = false, faded = false;
    const Looks looks([&] {
        blanked = blanked || meter->GetValue() != shown || limit->GetValue() <= 0;
        if (Tile(devid).LampColor() == kYellow) {
            loadingSaid = loadingSaid || Note() == "Loading the device's values...";
            faded = faded || monitor->graphicsEffect() != nullptr;
        }
    });
    ChooseOnTile(devid, "Reload");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tile(devid).LampColor() != kGreen; }, 2000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tile(devid).LampColor() == kGreen && Note().isEmpty(); }, 20000));
    EXPECT_FALSE(blanked) << "the meter or the limit lamp left the device's last readings during the Reload";
    EXPECT_TRUE(loadingSaid) << "the note said the values load";
    EXPECT_TRUE(faded) << "the monitor page showed its readings waiting";
    EXPECT_EQ(meter->GetValue(), shown);
    EXPECT_EQ(monitor->graphicsEffect(), nullptr);
}

// An NV-Z6S hangs with its link up and is lost; the window reconnects it, and the device takes
// the link and answers nothing on it until the link is dropped again. Its tile stays red and its
// page says nothing of loading all the while: connected, in the lamp's sense, is a device that
// has answered on its link. Answering again, it is green.
TEST_F(DeviceLifeWindowTest, ADeviceThatTakesItsReconnectLinkButAnswersNothingIsNeverShownYellowOrLoading)
{
    OpenWithDevices({{testsupport::LoopbackAddress(60, 12), kNvZ6s}});
    const int devid = AddFound(0, "NV-Z6S", 7401);
    ShowPage(devid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tile(devid).LampColor() == kGreen; }));
    sim::SimDevice& device = simulator_->Device(0);
    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devid);
    device.Faults().silent = true;
    const auto bound = std::chrono::milliseconds(iocp::kKeepAliveIntervalMs * iocp::kMaxUnansweredKeepAlives);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tile(devid).LampColor() == kRed; }, int(2 * bound.count())));
    const int lostOn = device.Connections();

    bool shownConnected = false;
    QString noteSeen;
    const Looks looks([&] {
        shownConnected = shownConnected || Tile(devid).LampColor() != kRed;
        if (!Note().isEmpty())
            noteSeen = Note();
    });
    // The reconnect's link comes up, stays unanswered for the bound and is dropped.
    ASSERT_TRUE(QTest::qWaitFor([&] { return device.Connections() > lostOn && handler.IsConnected(); },
                                int(3 * bound.count())));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler.IsConnected(); }, int(2 * bound.count())));
    EXPECT_FALSE(shownConnected) << "the tile showed the device connected on a link it answered nothing on";
    EXPECT_TRUE(noteSeen.isEmpty()) << "the page said \"" << noteSeen.toStdString() << "\"";

    device.Faults().silent = false;
    EXPECT_TRUE(QTest::qWaitFor([&] { return Tile(devid).LampColor() == kGreen && Online(devid); }, int(3 * bound.count())));
}

// An NV-P12 that answers every request with an error, at once, is found by a scan: its load command
// and its end marker are answered with errors, and nothing of its load is taken. Its tile is
// yellow (it answers), the page's online lamp is off, and the note names the device, says that it
// answered its load with errors and that Reload in its menu loads it again, in German for a German
// user. Answering again, a Reload brings it online.
TEST_F(DeviceLifeWindowTest, ADeviceThatAnswersEveryRequestWithAnErrorIsShownNotOnlineAndItsPageSaysWhy)
{
    struct English {
        ~English() { shell::SetLanguage(shell::Language::English); }
    } restore;
    shell::SetLanguage(shell::Language::German);
    OpenWithDevices({{testsupport::LoopbackAddress(60, 13), kNvP12}});
    simulator_->Device(0).Faults().errorAnswers = true;
    const int devid = AddFound(0, "NV-P12", 7402, false);
    guiobj::CFactory& page = ShowPage(devid);
    CBar* lamp = OnlineLamp(page);
    ASSERT_NE(lamp, nullptr);
    bool shownOnline = false;
    const Looks looks([&] { shownOnline = shownOnline || Online(devid) || lamp->GetValue() > 0; });
    const QString name = QString::fromStdString(window_->Devices().FindDeviceHandler(devid)->GetUserName());
    const QString said =
        QStringLiteral("%1 hat sein Laden mit Fehlern beantwortet: nicht online. Wählen Sie „Neu laden“ in seinem Menü.")
            .arg(name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Note() == said; }, 5000)) << "the note: \"" << Note().toStdString() << "\"";
    QCoreApplication::processEvents(); // the note laid out for its text shows the whole of it
    EXPECT_LE(LoadingNote()->fontMetrics().horizontalAdvance(said), LoadingNote()->contentsRect().width());
    EXPECT_EQ(Tile(devid).LampColor(), kYellow);
    EXPECT_FALSE(shownOnline);
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    EXPECT_TRUE(window_->grab().save(folder + "/refused-load-window.png"));

    simulator_->Device(0).Faults().errorAnswers = false;
    ChooseOnTile(devid, "Reload");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Tile(devid).LampColor() == kGreen && lamp->GetValue() > 0 && Note().isEmpty(); },
                                5000));
}

// An NV-P12 placed in the system answers its Repush with errors only: it is not online, and the note
// above the tabs and the status line say to choose Repush in its menu, the entry its menu offers
// in place of Reload. Answering again, the Repush they name brings it online.
TEST_F(DeviceLifeWindowTest, ADevicePlacedInTheSystemThatRefusesItsPushIsToldToBeRepushed)
{
    OpenWithDevices({{testsupport::LoopbackAddress(60, 15), kNvP12}});
    NameSimDevice(0, "Stage left");
    const int devid = AddFound(0, "NV-P12", 7404);
    device::DeviceInfo info;
    ASSERT_EQ(window_->Devices().GetDeviceInfo(devid, info), 0);
    window_->Designer().PlaceDeviceCtrl(info, {});
    device::CDeviceHandler& handler = *window_->Devices().FindDeviceHandler(devid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.IsPlacedInRack(); }, 2000));
    ShowPage(devid);
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler.GetUserName() == "Stage left"; }, 3000));
    const QString said = "Stage left answered its load with errors: not online. Choose Repush in its menu.";
    bool statusSaid = false;
    QObject::connect(window_->statusBar(), &QStatusBar::messageChanged,
                     [&](const QString& message) { statusSaid = statusSaid || message == said; });

    simulator_->Device(0).Faults().errorAnswers = true;
    ChooseOnTile(devid, "Repush");
    ASSERT_TRUE(QTest::qWaitFor([&] { return Note() == said; }, 10000)) << "the note: \"" << Note().toStdString() << "\"";
    EXPECT_TRUE(statusSaid);
    EXPECT_EQ(handler.GetLife().state, device::LifeState::Refused);
    EXPECT_EQ(Tile(devid).LampColor(), kYellow);
    QCoreApplication::processEvents(); // the note laid out for its text shows the whole of it
    EXPECT_LE(LoadingNote()->fontMetrics().horizontalAdvance(said), LoadingNote()->contentsRect().width());
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/app");
    QDir().mkpath(folder);
    EXPECT_TRUE(window_->grab().save(folder + "/refused-push-window.png"));
    const QStringList entries = TileMenuEntries(devid);
    EXPECT_TRUE(entries.contains("Repush") && !entries.contains("Reload")) << entries.join(", ").toStdString();

    simulator_->Device(0).Faults().errorAnswers = false;
    ChooseOnTile(devid, "Repush");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Online(devid) && Tile(devid).LampColor() == kGreen && Note().isEmpty(); },
                                10000));
}

} // namespace
