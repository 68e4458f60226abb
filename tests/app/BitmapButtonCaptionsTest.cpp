// The buttons of the bitmap control on a device's front-panel page (Load, Export, Import, copy,
// paste, clear, invert, send; 70 x 20 px each at the standard font) show their captions whole in
// every language, in the program's style, at every screen scale the program offers and at other
// font sizes a user may have, also when the language or the font changes while they show. Each
// caption is measured in both directions as its button shows it: its line, as Qt lays it out in
// the button's font centred in the room the style leaves inside the frame, lies within that room,
// and its ink, the pixels the style's drawing of the button covers with the caption and not
// without it, stays off the room's edges (where the style cuts it); the row reads in one font
// size, no smaller than 6 pt. The buttons stand side by side within the control, above its pixel
// grid. Pictures of the control at each scale go to the build tree.

#include "ScreenScaleChoice.h"
#include "SimWindowFixture.h"
#include "app/SkinStyle.h"
#include "app/TableTranslator.h"
#include "guiobj/TabPages.h"
#include "shell/Translation.h"
#include "widgets/MyDrawControl.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace bitmap_captions {

// The pixels the caption covers: the button drawn by its style with its caption and without it.
QRect InkOf(const QPushButton& button, QStyleOptionButton option)
{
    const auto drawn = [&button, &option](const QString& text) {
        QImage image(button.size(), QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setFont(button.font());
        option.text = text;
        button.style()->drawControl(QStyle::CE_PushButton, &option, &painter, &button);
        return image;
    };
    const QImage with = drawn(button.text());
    const QImage without = drawn(QString());
    QRect ink;
    for (int y = 0; y < with.height(); ++y)
        for (int x = 0; x < with.width(); ++x)
            if (with.pixel(x, y) != without.pixel(x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

std::string RectText(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + ","
           + std::to_string(r.y());
}

// What of the control's buttons shows cut or out of place: a caption whose line or ink leaves the
// room inside its button's frame, a font under 6 pt, a row of several font sizes, a button off
// the control, over its neighbour or over the pixel grid.
QStringList Faults(MyDrawControl& control)
{
    QStringList faults;
    std::set<int> sizes;
    int right = 0;
    for (int b = 0; b < MyDrawControl::kButtonCount; ++b) {
        const QPushButton& button = control.GetButton(MyDrawControl::Button(b));
        const QString what = "\"" + button.text() + "\"";
        QStyleOptionButton option;
        option.initFrom(&button);
        if (button.autoDefault())
            option.features |= QStyleOptionButton::AutoDefaultButton;
        option.text = button.text();
        const QRect room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
        const QRect line =
            QFontMetrics(button.font()).boundingRect(room, Qt::AlignCenter | Qt::TextShowMnemonic, button.text());
        const QRect ink = InkOf(button, option);
        const double points = QFontInfo(button.font()).pointSizeF();
        sizes.insert(QFontInfo(button.font()).pixelSize());
        if (button.text().isEmpty())
            faults << QString("button %1 has no caption").arg(b);
        if (!room.contains(line))
            faults << what + QString::fromStdString(" line " + RectText(line) + " out of " + RectText(room));
        // The style clips the caption to the room: ink that reaches the room's edge is cut there.
        if (ink.isEmpty() || !room.adjusted(1, 1, -1, -1).contains(ink))
            faults << what + QString::fromStdString(" ink " + RectText(ink) + " out of " + RectText(room));
        if (points < 6.0)
            faults << what + QString(" at %1 pt").arg(points);
        const QRect place = button.geometry();
        if (!control.rect().contains(place) || place.left() < right
            || (control.GridOffset().y() > 0 && place.bottom() >= control.GridOffset().y()))
            faults << what + QString::fromStdString(" placed " + RectText(place) + " in "
                                                    + RectText(control.rect()) + ", grid at "
                                                    + std::to_string(control.GridOffset().y()));
        right = place.right() + 1;
    }
    if (sizes.size() != 1)
        faults << QString("the row mixes %1 font sizes").arg(sizes.size());
    return faults;
}

struct Row {
    shell::Language language;
    const char* name;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

const Row kLanguages[] = {
    {shell::Language::English, "English"},
    {shell::Language::German, "German"},
    {shell::Language::Russian, "Russian"},
    {shell::Language::Chinese, "Chinese"},
};

class BitmapButtonCaptionsTest : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override
    {
        app::InstallSkinStyle();
        QCoreApplication::installTranslator(&translator_);
        font_ = QApplication::font();
    }
    void TearDown() override
    {
        QApplication::setFont(font_);
        QCoreApplication::removeTranslator(&translator_);
        shell::SetLanguage(shell::Language::English);
    }

    app::TableTranslator translator_;
    QFont font_;
};

TEST_P(BitmapButtonCaptionsTest, EveryCaptionFitsItsButton)
{
    for (const double points : {9.0, 12.0, 15.0}) {
        SCOPED_TRACE(points);
        QFont font = font_;
        font.setPointSizeF(points);
        QApplication::setFont(font);

        // Made in the language.
        shell::SetLanguage(GetParam().language);
        {
            QWidget page;
            MyDrawControl control(&page);
            control.resize(1400, 200);
            control.ShowMenu(true);
            const QStringList faults = Faults(control);
            EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
        }
        // Made in English, then the language and a larger font chosen while it shows.
        shell::SetLanguage(shell::Language::English);
        QWidget page;
        MyDrawControl control(&page);
        control.resize(1400, 200);
        control.ShowMenu(true);
        shell::SetLanguage(GetParam().language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&control, &change);
        font.setPointSizeF(points + 2);
        page.setFont(font);
        const QStringList faults = Faults(control);
        EXPECT_TRUE(faults.isEmpty()) << "after a change: " << faults.join("; ").toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, BitmapButtonCaptionsTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

struct Screen {
    shell::Language language;
    const char* scale; // as the user settings offer it
    const char* name;
};

void PrintTo(const Screen& screen, std::ostream* out) { *out << screen.name; }

const Screen kScreens[] = {
    {shell::Language::English, "normal", "normal_en"}, {shell::Language::German, "normal", "normal_de"},
    {shell::Language::Russian, "normal", "normal_ru"}, {shell::Language::Chinese, "normal", "normal_zh"},
    {shell::Language::English, "mid", "mid_en"},       {shell::Language::German, "mid", "mid_de"},
    {shell::Language::Russian, "mid", "mid_ru"},       {shell::Language::Chinese, "mid", "mid_zh"},
    {shell::Language::English, "high", "high_en"},     {shell::Language::German, "high", "high_de"},
    {shell::Language::Russian, "high", "high_ru"},     {shell::Language::Chinese, "high", "high_zh"},
};

class FrontPanelCaptionsWindowTest : public SimWindowTest, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override
    {
        SimWindowTest::SetUp();
        shell::SetLanguage(GetParam().language);
    }
    void TearDown() override
    {
        SimWindowTest::TearDown();
        shell::SetLanguage(shell::Language::English);
        QApplication::setFont(font_);
    }

    const QFont font_ = QApplication::font();
};

// A planned NV-P12, its page shown at the scale the user chose: the buttons of its display logo.
TEST_P(FrontPanelCaptionsWindowTest, EveryCaptionShowsWholeInOneSize)
{
    ASSERT_NO_FATAL_FAILURE(OpenWithDevices({}));
    ChooseScreenScale(*window_, GetParam().scale);
    const int devid = AddPlanned(110, "NV-P12", "Front Panel");
    constexpr int kDevicePane = 1;
    window_->ShowDevicePane(devid, kDevicePane);
    guiobj::CFactory* page = window_->GetDeviceViews().DevicePage(devid);
    ASSERT_NE(page, nullptr);
    auto* control = PageWidget<MyDrawControl>(*page, 12, 10, "MONOBITMAP");
    ASSERT_NE(control, nullptr);
    // The page of the device's tabs that holds the control in front.
    for (QWidget* holder = control; holder; holder = holder->parentWidget())
        guiobj::SelectEnclosingTabs(*holder);
    QApplication::processEvents();
    ASSERT_TRUE(control->isVisible());
    const QStringList faults = Faults(*control);
    EXPECT_TRUE(faults.isEmpty()) << faults.join("; ").toStdString();
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(control->grab().save(
        QString::fromStdString(SONVARD_BINARY_DIR "/test-output/app/front-panel-" + std::string(GetParam().name) + ".png")));
}

INSTANTIATE_TEST_SUITE_P(Scales, FrontPanelCaptionsWindowTest, ::testing::ValuesIn(kScreens),
                         [](const ::testing::TestParamInfo<Screen>& info) { return std::string(info.param.name); });

} // namespace bitmap_captions
