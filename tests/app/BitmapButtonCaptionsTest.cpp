// The buttons of the bitmap control on a device page (Load, Export, Import, copy, paste, clear,
// invert, send; 70 x 20 px each) show their captions whole in every language, in the program's
// style, at the usual font size and at larger ones a user may have chosen, also when the language
// or the font changes while they show: each caption measured in the font its button shows it in
// is no wider than the room the style leaves inside the button, in a font no smaller than 6 pt.

#include "app/SkinStyle.h"
#include "app/TableTranslator.h"
#include "shell/Translation.h"
#include "widgets/MyDrawControl.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <gtest/gtest.h>

namespace bitmap_captions {

struct Row {
    shell::Language language;
    const char* name;
};

void PrintTo(const Row& row, std::ostream* out) { *out << row.name; }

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

    // The captions that do not fit, each with its width and the room it has.
    static QStringList Cut(MyDrawControl& control)
    {
        QStringList cut;
        for (int b = 0; b < MyDrawControl::kButtonCount; ++b) {
            QPushButton& button = control.GetButton(MyDrawControl::Button(b));
            EXPECT_EQ(button.size(), QSize(70, 20));
            QStyleOptionButton option;
            option.initFrom(&button);
            if (button.autoDefault())
                option.features |= QStyleOptionButton::AutoDefaultButton;
            option.text = button.text();
            const int room = button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button).width();
            const int width = QFontMetrics(button.font()).horizontalAdvance(button.text());
            const double points = QFontInfo(button.font()).pointSizeF();
            if (button.text().isEmpty() || width > room || points < 6.0)
                cut << QString("\"%1\" %2 px in %3 px at %4 pt").arg(button.text()).arg(width).arg(room).arg(points);
        }
        return cut;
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
            control.ShowMenu(true);
            const QStringList cut = Cut(control);
            EXPECT_TRUE(cut.isEmpty()) << cut.join("; ").toStdString();
        }
        // Made in English, then the language and a larger font chosen while it shows.
        shell::SetLanguage(shell::Language::English);
        QWidget page;
        MyDrawControl control(&page);
        control.ShowMenu(true);
        shell::SetLanguage(GetParam().language);
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&control, &change);
        font.setPointSizeF(points + 2);
        page.setFont(font);
        const QStringList cut = Cut(control);
        EXPECT_TRUE(cut.isEmpty()) << "after a change: " << cut.join("; ").toStdString();
    }
}

const Row kLanguages[] = {
    {shell::Language::English, "English"},
    {shell::Language::German, "German"},
    {shell::Language::Russian, "Russian"},
    {shell::Language::Chinese, "Chinese"},
};

INSTANTIATE_TEST_SUITE_P(Languages, BitmapButtonCaptionsTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

} // namespace bitmap_captions
