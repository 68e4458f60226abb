// The style applied to the running program: the palette over the base colour, the logo and the
// button looks, and a second application giving the same result.

#include "app/AppStyle.h"

#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AppStyleTest, StyleReachesTheApplication)
{
    QTemporaryDir folder;
    QImage logo(4, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(folder.path() + "/logo.png"));
    app::AppStyle style(folder.path().toStdString());
    const std::string text = "<skin><style><face red=\"10\" green=\"20\" blue=\"30\"/><text red=\"200\"/>"
                             "<Button color1=\"0x102030\"/><Logo image=\"logo.png\"/></style></skin>";
    style.LoadStyleFromText(text);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor(10, 20, 30));
    EXPECT_EQ(QApplication::palette().color(QPalette::Text), QColor(200, 0, 0));
    EXPECT_EQ(style.Logo().size(), QSize(4, 4));
    EXPECT_EQ(style.ButtonColour(1), QColor(0x10, 0x20, 0x30));
    EXPECT_FALSE(style.ButtonColour(2).isValid());
    const QPalette once = style.Palette();
    style.LoadStyle();
    EXPECT_EQ(style.Palette(), once);

    // A broken text leaves only the base colour set; the logo stays.
    style.LoadStyleFromText("<skin><style>");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QPalette(QColor(141, 170, 200)).color(QPalette::Window));
    EXPECT_FALSE(style.Logo().isNull());
}

} // namespace
