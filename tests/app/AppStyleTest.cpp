// The style applied to the running program: the skin tinted from the base colour with the file's
// colours over it, reaching real widgets; the skin's control images on screen (screenshot in the
// build tree); the logo, the button looks, and a second application giving the same result.

#include "app/AppStyle.h"
#include "app/SkinPalette.h"
#include "app/StylerCtrlsImg.h"
#include "widgets/CMeter.h"
#include "widgets/MeterBridge.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyleOption>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

#include <gtest/gtest.h>

#include <utility>

namespace {

// The colours the base colour (141, 170, 200) at level 180 gives between white and black.
const QColor kTintedFace(221, 230, 238);
// The face above is the base moved 180/255 of the way to white: red is 141 + 114 * 180 / 255 =
// 221.5, cut to 221. The paper lies nearer to white and the text near black.
const QColor kTintedPaper(239, 243, 247);
const QColor kTintedText(19, 23, 27);

// One style object goes through a full text, a reload and a broken text. The order matters, since
// each stage is compared with what the one before it left.
TEST(AppStyleTest, StyleReachesTheApplication)
{
    // The folder has to hold logo.png before the text is loaded, because the text names the image
    // relative to it. It is declared before the style, so it also outlives it.
    QTemporaryDir folder;
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder.path() + "/logo.png"));
    app::AppStyle style(folder.path().toStdString());
    const std::string text = "<skin><style><face red=\"10\" green=\"20\" blue=\"30\"/><text red=\"200\"/>"
                             "<highlight red=\"9\" green=\"8\" blue=\"7\"/>"
                             "<Button color1=\"0x102030\"/><Logo image=\"logo.png\"/></style></skin>";
    style.LoadStyleFromText(text);
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), QColor(10, 20, 30));
    // The text gives only red for this key; the missing green and blue count as 0 and are not
    // filled from the tint.
    EXPECT_EQ(palette.color(QPalette::Text), QColor(200, 0, 0));
    EXPECT_EQ(palette.color(QPalette::Base), kTintedPaper) << "a colour the file lacks keeps the tint";
    EXPECT_EQ(QApplication::palette("QMenu").color(QPalette::Window), kTintedPaper) << "menu follows the tinted paper";
    // Read from the widget style and not from the application palette, which the load has just
    // replaced.
    const QPalette standard = QApplication::style()->standardPalette();
    EXPECT_EQ(palette.color(QPalette::Highlight), QColor(9, 8, 7));
    EXPECT_EQ(palette.color(QPalette::Light), standard.color(QPalette::Highlight)) << "light is the highlight before the file";
    for (QPalette::ColorRole unkeyed : {QPalette::Mid, QPalette::Link, QPalette::PlaceholderText})
        EXPECT_EQ(palette.color(unkeyed), standard.color(unkeyed)) << "role " << unkeyed;
    EXPECT_EQ(style.Logo().size(), QSize(4, 4));
    EXPECT_EQ(style.ButtonColour(1), QColor(0x10, 0x20, 0x30));
    // A button colour the text does not give comes back as an invalid QColor, which tells it apart
    // from black.
    EXPECT_FALSE(style.ButtonColour(2).isValid());
    // The reload starts while the application palette already holds the highlight (9, 8, 7). If
    // light were taken from there, it would change on the second run and the two palettes would
    // differ.
    const QPalette once = style.Palette();
    const shell::SkinColors coloursOnce = style.Colours();
    style.LoadStyle();
    EXPECT_EQ(style.Palette(), once) << "an earlier style's highlight does not reach light";
    EXPECT_EQ(style.Colours(), coloursOnce);

    // A broken text leaves the tinted set; the logo stays.
    style.LoadStyleFromText("<skin><style>");
    // The unclosed tags make the whole text count for nothing: the face goes from (10, 20, 30)
    // back to the tint.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), kTintedFace);
    EXPECT_EQ(QApplication::palette().color(QPalette::WindowText), kTintedText);
    EXPECT_FALSE(style.Logo().isNull());
}

TEST(AppStyleTest, ColoursReachRealWidgets)
{
    // Meter looks made before the style are built again from its colours.
    const CMeter::Style& meterLook = CMeter::StyleDefault();
    // Both looks are held by reference. A copy would keep the face from before the style, and the
    // checks at the end would not see the rebuilt one.
    const CMeter::Style& bridgeLook = MeterBridge::StyleOthers();
    app::AppStyle style;
    style.LoadStyleFromText("<skin><style><face red=\"200\" green=\"201\" blue=\"202\"/><paper red=\"250\" green=\"240\" blue=\"200\"/>"
                            "<menu red=\"1\" green=\"2\" blue=\"3\"/><label red=\"0\" green=\"90\" blue=\"0\"/>"
                            "<disabled red=\"150\" green=\"20\" blue=\"20\"/></style></skin>");
    // The window is on the stack and the layout hands it the widgets added below, so they are
    // deleted with it.
    QWidget window;
    auto* layout = new QGridLayout(&window);
    auto* field = new QLineEdit;
    auto* label = new QLabel("Label");
    auto* off = new QLabel("Off");
    off->setEnabled(false);
    layout->addWidget(field, 0, 0);
    layout->addWidget(label, 1, 0);
    layout->addWidget(off, 2, 0);
    QMenu menu;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    EXPECT_EQ(field->palette().color(QPalette::Base), QColor(250, 240, 200));
    EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0, 90, 0));
    // The colour is read from the disabled group by name; the label's active colour would say
    // nothing about the disabled key.
    EXPECT_EQ(off->palette().color(QPalette::Disabled, QPalette::WindowText), QColor(150, 20, 20));
    EXPECT_EQ(menu.palette().color(QPalette::Window), QColor(1, 2, 3));
    EXPECT_EQ(QToolTip::palette().color(QPalette::ToolTipBase), kTintedPaper) << "info follows the tinted paper";
    EXPECT_EQ(window.palette().color(QPalette::Window), QColor(200, 201, 202));
    EXPECT_EQ(meterLook.face, QColor(200, 201, 202));
    EXPECT_EQ(bridgeLook.face, QColor(200, 201, 202));
    EXPECT_EQ(bridgeLook.colorA, QColor(0, 255, 0)) << "the bridge's own colours stay";
    // The field is painted with the paper colour.
    const QImage shot = field->grab().toImage();
    // The field holds no text, so the pixel at its centre is plain background.
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() / 2), QColor(250, 240, 200));
}

// True when every opaque pixel of image, centred in rect of shot, shows on shot unchanged.
bool ShowsImage(const QImage& shot, const QRect& rect, const QImage& image)
{
    // Sub-control rectangles can be larger than the image, so it is centred. In a rect 15 wide
    // from x = 10 the centre is 17, and an image 9 wide then covers 13 to 21. The coordinates
    // serve directly as pixels of shot, which needs a device pixel ratio of 1.
    QRect place(QPoint(0, 0), image.size());
    place.moveCenter(rect.center());
    int opaque = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // A partly transparent pixel is blended with what lies beneath it, so its colour on
            // the shot cannot be foretold.
            if (pixel.alpha() != 255)
                continue;
            ++opaque;
            if (shot.pixelColor(place.topLeft() + QPoint(x, y)).rgb() != pixel.rgb())
                return false;
        }
    // An image that is null or fully transparent compares nothing; it must fail here and not pass
    // as shown.
    return opaque > 0;
}

TEST(AppStyleTest, SkinnedControlsShowTheSkinImages)
{
    app::AppStyle style;
    style.LoadStyleFromText("");
    QWidget window;
    window.setWindowTitle("Skinned controls");
    auto* layout = new QGridLayout(&window);
    auto* checked = new QCheckBox("Checked");
    checked->setChecked(true);
    auto* mixed = new QCheckBox("Partly");
    mixed->setTristate(true);
    mixed->setCheckState(Qt::PartiallyChecked);
    auto* disabled = new QCheckBox("Disabled");
    disabled->setEnabled(false);
    auto* option = new QRadioButton("Option");
    option->setChecked(true);
    auto* spin = new QSpinBox;
    spin->setValue(5);
    auto* combo = new QComboBox;
    combo->addItems({"First", "Second"});
    auto* horizontal = new QScrollBar(Qt::Horizontal);
    horizontal->setRange(0, 100);
    // Away from both ends of 0 to 100, so the bar can step either way.
    horizontal->setValue(30);
    auto* vertical = new QScrollBar(Qt::Vertical);
    vertical->setRange(0, 100);
    auto* box = new QGroupBox("Box");
    auto* boxLayout = new QGridLayout(box);
    boxLayout->addWidget(new QLabel("Label"), 0, 0);
    boxLayout->addWidget(new QLineEdit("Text"), 0, 1);
    layout->addWidget(checked, 0, 0);
    layout->addWidget(mixed, 1, 0);
    layout->addWidget(disabled, 2, 0);
    layout->addWidget(option, 3, 0);
    layout->addWidget(spin, 0, 1);
    layout->addWidget(combo, 1, 1);
    layout->addWidget(new QPushButton("Button"), 2, 1);
    layout->addWidget(box, 3, 1);
    layout->addWidget(horizontal, 4, 0, 1, 2);
    layout->addWidget(vertical, 0, 2, 5, 1);
    window.resize(320, 220);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QImage shot = window.grab().toImage();
    // QImage::save does not create folders, so the path has to exist first.
    QDir().mkpath(SONVARD_BINARY_DIR "/test-output/app");
    EXPECT_TRUE(shot.save(SONVARD_BINARY_DIR "/test-output/app/skinned-controls.png"));

    // The style gives rectangles in the widget's own coordinates, while the shot covers the
    // window. For a widget at (9, 40), a rect at (2, 3) becomes one at (11, 43).
    const auto inWindow = [&](const QWidget* widget, const QRect& rect) {
        return rect.translated(widget->mapTo(&window, QPoint(0, 0)));
    };
    // initFrom takes over the general state, such as size, font and enabled, but not the text,
    // which is set by hand.
    const auto indicator = [&](const QAbstractButton* button, QStyle::SubElement element) {
        QStyleOptionButton opt;
        opt.initFrom(button);
        opt.text = button->text();
        return inWindow(button, button->style()->subElementRect(element, &opt, button));
    };
    using app::StylerCtrlsImg::Get;
    EXPECT_TRUE(ShowsImage(shot, indicator(checked, QStyle::SE_CheckBoxIndicator), Get("CheckOn")));
    EXPECT_TRUE(ShowsImage(shot, indicator(mixed, QStyle::SE_CheckBoxIndicator), Get("CheckMixed")));
    EXPECT_TRUE(ShowsImage(shot, indicator(option, QStyle::SE_RadioButtonIndicator), Get("OptionOn")));
    // The box is unchecked, so CheckOff is the image it would show unchanged if disabling did not
    // alter it.
    EXPECT_FALSE(ShowsImage(shot, indicator(disabled, QStyle::SE_CheckBoxIndicator), Get("CheckOff")))
        << "a disabled box is faded";

    // subControlRect works from this option and not from the live widget, so the fields set here
    // have to agree with how the spin box was painted. Its value 5 lies inside the default range
    // of 0 to 99, hence both steps are enabled.
    QStyleOptionSpinBox spinOption;
    spinOption.initFrom(spin);
    spinOption.subControls = QStyle::SC_All;
    spinOption.frame = true;
    spinOption.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    for (auto [part, arrow] : {std::pair{QStyle::SC_SpinBoxUp, "ArrowUp"}, std::pair{QStyle::SC_SpinBoxDown, "ArrowDown"}}) {
        const QRect button = spin->style()->subControlRect(QStyle::CC_SpinBox, &spinOption, part, spin);
        EXPECT_TRUE(ShowsImage(shot, inWindow(spin, button), Get(arrow))) << arrow;
    }

    // Range, value and steps are copied from the bar itself, so the option stays true to it when
    // the setup above changes.
    QStyleOptionSlider barOption;
    barOption.initFrom(horizontal);
    barOption.orientation = Qt::Horizontal;
    barOption.minimum = horizontal->minimum();
    barOption.maximum = horizontal->maximum();
    barOption.sliderPosition = barOption.sliderValue = horizontal->value();
    barOption.pageStep = horizontal->pageStep();
    barOption.singleStep = horizontal->singleStep();
    barOption.subControls = QStyle::SC_All;
    for (auto [part, arrow] :
         {std::pair{QStyle::SC_ScrollBarSubLine, "ArrowLeft"}, std::pair{QStyle::SC_ScrollBarAddLine, "ArrowRight"}}) {
        const QRect button = horizontal->style()->subControlRect(QStyle::CC_ScrollBar, &barOption, part, horizontal);
        EXPECT_TRUE(ShowsImage(shot, inWindow(horizontal, button), Get(arrow))) << arrow;
    }
}

} // namespace
