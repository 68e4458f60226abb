// The device tile in the running main window: its lamp and frame colours follow the device's
// state, and its name stands out from its body.

#include "MainWindowFixture.h"
#include "device/CDeviceHandler.h"
#include "device/DeviceConstants.h"
#include "device/NewBar_Group.h"
#include "device/ui/DeviceCtrl.h"
#include "shell/DeviceSystem.h"

#include <QApplication>
#include <QDir>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

using device::StatusConnected;
using device::StatusOnline;

class DeviceTileTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        if (window_)
            window_->EarlyClose();
        window_.reset();
        QApplication::setFont(font_);
    }

    // A device found on the network (it has a tile), of the given product.
    deviceui::DeviceCtrl& AddFound(const char* product, uint8_t lastByte)
    {
        device::DeviceInfo info;
        info.Con.Ethernet({127, 0, 36, lastByte});
        info.DevName = product;
        info.Kennung = 1;
        window_->Devices().AddPhysicalDevice(info, nullptr);
        auto* handler = window_->Devices().FindDeviceHandler(window_->Devices().GetDeviceIds().back());
        auto* tile = handler ? dynamic_cast<deviceui::DeviceCtrl*>(handler->GetControl()) : nullptr;
        EXPECT_NE(tile, nullptr) << product;
        return *tile;
    }

    static QColor PixelAt(deviceui::DeviceCtrl& tile, QPoint at) { return tile.grab().toImage().pixelColor(at); }

    std::unique_ptr<app::Sonvard3> window_;
    const QFont font_ = QApplication::font();
};

TEST_F(DeviceTileTest, LampAndFrameFollowTheDeviceState)
{
    window_ = open();
    deviceui::DeviceCtrl& tile = AddFound("NV-P12", 1);
    device::CDeviceHandler& handler = tile.Handler();

    // The lamp shows the device's life, not the status flags: a device that has answered nothing
    // on a link is red whatever the flags say, with or without the warning. (Yellow and green, for
    // a device that answers, are shown through simulated devices.)
    struct Case {
        bool connected, online, warning;
    };
    const Case cases[] = {{false, false, false}, {true, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        handler.SetStatusFlag(StatusConnected, c.connected);
        handler.SetStatusFlag(StatusOnline, c.online);
        tile.SetWarning(c.warning);
        EXPECT_EQ(tile.LampColor(), QColor(255, 0, 0)) << c.connected << c.online << c.warning;
    }

    // A planned device's lamp is grey whatever else is set.
    device::NewBar_Group entry;
    entry.Type = 110;
    entry.DevName = "NV-P12";
    window_->Devices().AddDeviceByMenu(entry);
    device::CDeviceHandler* planned = window_->Devices().FindDeviceHandler(entry.devid);
    ASSERT_NE(planned, nullptr);
    auto* plannedTile = dynamic_cast<deviceui::DeviceCtrl*>(planned->AddControl(""));
    ASSERT_NE(plannedTile, nullptr);
    planned->SetStatusFlag(StatusConnected, true);
    planned->SetStatusFlag(StatusOnline, true);
    plannedTile->SetWarning(true);
    EXPECT_EQ(plannedTile->LampColor(), QColor(128, 128, 128));

    // The selection shows in the one-pixel frame around the tile and in the tile's own colours.
    tile.resize(deviceui::DeviceCtrl::kWidth, deviceui::DeviceCtrl::kHeight);
    for (const bool selected : {false, true}) {
        tile.Select(selected);
        EXPECT_EQ(PixelAt(tile, {0, 0}), selected ? QColor(0, 0, 255) : QColor(128, 128, 128));
        EXPECT_EQ(PixelAt(tile, {1, 1}), selected ? QColor(128, 0, 0) : QColor(128, 128, 128));
        EXPECT_EQ(PixelAt(tile, {16, 3}), selected ? QColor(87, 108, 115) : QColor(30, 30, 30)) << "the body";
    }
}

// The name is drawn in a colour of the tile's own, readable on its body whatever text colour the
// skin gives the palette (a dark skin text on the dark body was unreadable).
TEST_F(DeviceTileTest, TheNameStandsOutFromTheBodyWhateverTheSkin)
{
    window_ = open();
    deviceui::DeviceCtrl& tile = AddFound("NV-P12", 2);
    tile.Handler().SetDeviceName("Stage Left", false, false);
    tile.resize(deviceui::DeviceCtrl::kWidth, deviceui::DeviceCtrl::kHeight);
    for (const bool selected : {false, true}) {
        tile.Select(selected);
        const QColor body = tile.BodyColor();
        for (const QColor skinText : {QColor(0, 0, 0), QColor(30, 30, 30), body}) {
            QPalette palette = tile.palette();
            palette.setColor(QPalette::WindowText, skinText);
            palette.setColor(QPalette::Text, skinText);
            tile.setPalette(palette);
            const QImage image = tile.grab().toImage();
            // The strongest contrast between the name's pixels and the body.
            int contrast = 0;
            for (int y = 3; y < image.height() - 3; ++y)
                for (int x = 20; x < image.width() - 3; ++x)
                    contrast = std::max(contrast, std::abs(qGray(image.pixel(x, y)) - qGray(body.rgb())));
            EXPECT_GE(contrast, 128) << "selected " << selected << ", skin text " << skinText.name().toStdString();
        }
    }
}

// A right click on a tile shows the tile's menu only: the context-menu event that the platform
// sends after the press must not reach the device list pane, whose own menu ("Remove All")
// would pop up next.
TEST_F(DeviceTileTest, ARightClickOnATileShowsOnlyTheTilesMenu)
{
    window_ = open();
    deviceui::DeviceCtrl& tile = AddFound("NV-P12", 2);
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(tree, nullptr);
    ASSERT_TRUE(tree->isAncestorOf(&tile));
    QCoreApplication::processEvents();
    QSignalSpy paneMenu(tree, &QWidget::customContextMenuRequested);
    QStringList shownMenus;
    // Each menu that opens is noted and closed again, as Escape would.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            QStringList entries;
            for (QAction* action : menu->actions())
                entries << action->objectName();
            shownMenus << entries.join(',');
            menu->close();
        }
    });
    closer.start(20);
    const QPoint at = tile.rect().center();
    QTest::mousePress(&tile, Qt::RightButton, {}, at);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, tile.mapToGlobal(at));
    QApplication::sendEvent(&tile, &event);
    QTest::mouseRelease(&tile, Qt::RightButton, {}, at);
    QTest::qWait(100);
    closer.stop();
    EXPECT_EQ(paneMenu.count(), 0) << "the pane's menu followed the tile's";
    ASSERT_EQ(shownMenus.size(), 1);
    EXPECT_FALSE(shownMenus.front().contains("Remove All"));
    EXPECT_TRUE(shownMenus.front().contains("Remove Device")) << shownMenus.front().toStdString();
}

// While another device answers at a device's address, its tile says so with that device's serial,
// which the device list shows whole at the width it opens with, at every screen scale; the row
// grows with the tile.
TEST_F(DeviceTileTest, AReplacingSerialShowsWholeInTheDeviceListAtEveryScale)
{
    window_ = open();
    deviceui::DeviceCtrl& tile = AddFound("NV-P12", 3);
    tile.Handler().SetDeviceName("Delay Tower Left", false, false);
    tile.SetReplacingSerial(2002, 1001);
    auto* tree = window_->findChild<QTreeWidget*>("DeviceTree");
    ASSERT_NE(tree, nullptr);
    QTreeWidgetItem* row = nullptr;
    for (int item = 0; item < tree->topLevelItemCount(); ++item)
        if (tree->itemWidget(tree->topLevelItem(item), 0) == tile.parentWidget())
            row = tree->topLevelItem(item);
    ASSERT_NE(row, nullptr);
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    const struct {
        const char* scale;
        int fontHeight;
    } scales[] = {{"normal", 12}, {"mid", 18}, {"high", 24}};
    for (const auto& [scale, fontHeight] : scales) {
        SCOPED_TRACE(scale);
        window_->SetStandardFont(fontHeight);
        QApplication::processEvents();
        const QStringList lines = tile.WarningLines();
        EXPECT_EQ(lines.join(' ').toStdString(), "other device here: serial 2002");
        for (const QString& line : lines)
            EXPECT_LE(tile.fontMetrics().horizontalAdvance(line), tile.TextWidth()) << line.toStdString();
        EXPECT_EQ(tile.height(), deviceui::DeviceCtrl::HeightFor(tile.font(), 1 + int(lines.size())));
        EXPECT_GE(tree->visualItemRect(row).height(), tile.height()) << "the row holds the whole tile";
        EXPECT_TRUE(tree->grab().save(QString(SONVARD_BINARY_DIR "/test-output/app/device-tile-replaced-%1.png").arg(scale)));
    }
    tile.SetReplacingSerial(0, 0);
    EXPECT_EQ(tile.height(), deviceui::DeviceCtrl::HeightFor(tile.font())) << "one line again";
}

} // namespace
