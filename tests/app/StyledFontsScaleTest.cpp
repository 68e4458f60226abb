// When the user chooses the screen scale "high" the standard font goes from 12 to 24 pixels:
// every text of the open windows then shows at twice the size it had, also those of widgets with
// a look of their own: the status bar that shows a coloured message, the network view's address
// button marked for devices with invalid addresses. A window built before and opened after (the
// library mixer with its framed headings) shows its texts at the standard font of "high".

#include "DialogScript.h"
#include "MainWindowFixture.h"
#include "ModeAnswers.h"
#include "ScreenScaleChoice.h"
#include "comm/PingListEntry.h"
#include "shell/UserModes.h"
#include "support/CutTexts.h"
#include "tools/UDPDeviceListC.h"

#include <QApplication>
#include <QDialog>
#include <QFontInfo>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace styled_fonts_scale {

constexpr int kManufacturerLevel = 1;
constexpr int kNormalPixels = 12;
constexpr int kHighPixels = 24;

// The pixel size each visible widget of the windows shows its text at.
std::map<QPointer<QWidget>, int> ShownSizes(const std::vector<QWidget*>& windows)
{
    std::map<QPointer<QWidget>, int> sizes;
    for (QWidget* window : windows) {
        sizes[window] = QFontInfo(window->font()).pixelSize();
        for (QWidget* widget : window->findChildren<QWidget*>())
            if (widget->isVisibleTo(window))
                sizes[widget] = QFontInfo(widget->font()).pixelSize();
    }
    return sizes;
}

std::string Name(const QWidget& widget)
{
    return std::string(widget.metaObject()->className()) + " " + widget.objectName().toStdString();
}

class StyledFontsScaleTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        ModeAnswers answers(kManufacturerLevel); // the network view offers its address changes
        login_.State().ModeDialog(answers, identity_);
        shell::SetLoginObject(&login_.State());
    }
    void TearDown() override
    {
        if (window_) {
            window_->EarlyClose();
            window_.reset();
        }
        shell::SetLoginObject(nullptr);
        QApplication::setFont(font_);
    }

    std::unique_ptr<app::Sonvard3> window_;
    const QFont font_ = QApplication::font();
};

TEST_F(StyledFontsScaleTest, AtHighEveryTextShowsAtTwiceItsSizeAtNormal)
{
    window_ = open();
    ASSERT_EQ(QFontInfo(window_->font()).pixelSize(), kNormalPixels);
    // A coloured message in the status bar, as the toolbar's Mute shows one.
    window_->MuteAll(true);
    // A device outside every subnet of the computer: the address button is marked.
    tools::UDPDeviceListC& view = *window_->NetworkView();
    window_->ShowNetworkView();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    comm::PingListEntry entry;
    entry.ip = "203.0.113.7";
    entry.mac = "02B4E9000007";
    entry.name = "AMP";
    entry.port = 3002;
    view.OnUdpDevice(entry);
    auto* autoButton = view.findChild<QPushButton*>("autoIP");
    ASSERT_NE(autoButton, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return autoButton->property("marked").toBool(); }, 5000));
    ASSERT_TRUE(autoButton->isVisible());
    ASSERT_FALSE(window_->statusBar()->styleSheet().isEmpty());
    QApplication::processEvents();
    const std::map<QPointer<QWidget>, int> atNormal = ShownSizes({window_.get(), &view});

    ChooseScreenScale(*window_, "high");
    QApplication::processEvents();
    ASSERT_EQ(QFontInfo(QApplication::font()).pixelSize(), kHighPixels);
    std::vector<std::string> small;
    for (const auto& [widget, pixels] : atNormal) {
        if (!widget || !widget->isVisible())
            continue;
        if (const int shown = QFontInfo(widget->font()).pixelSize(); shown != 2 * pixels)
            small.push_back(Name(*widget) + " at " + std::to_string(shown) + " pixels, " + std::to_string(pixels)
                            + " at normal");
    }
    EXPECT_EQ(small, std::vector<std::string>{});
    EXPECT_EQ(QFontInfo(window_->statusBar()->font()).pixelSize(), kHighPixels);
    EXPECT_EQ(QFontInfo(autoButton->font()).pixelSize(), kHighPixels);
    EXPECT_TRUE(autoButton->font().bold()) << "the marked button keeps its look";
    view.CloseView();

    QAction* mixerEntry = MenuEntry(*window_, "Tools", "Library Mixer");
    ASSERT_NE(mixerEntry, nullptr);
    WhileModal<QDialog>(
        [](QDialog& mixer) {
            EXPECT_EQ(mixer.objectName(), "LibraryMixer");
            QApplication::processEvents();
            EXPECT_EQ(OffStandardFont(mixer), std::vector<std::string>{});
            mixer.close();
        },
        [mixerEntry] { mixerEntry->trigger(); });
}

} // namespace styled_fonts_scale
