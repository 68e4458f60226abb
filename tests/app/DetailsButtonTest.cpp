// A box that names devices under its text and keeps the whole list in its details (a run's
// summary) shows its details button in the user's language, like its OK button, before and
// after the user opened the details with it.

#include "app/LinesWithinScreen.h"
#include "app/TableTranslator.h"
#include "shell/Translation.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace details_button {

// One row of the language table. The texts are UTF-8 and are decoded with fromUtf8 before they are
// compared; name also becomes the test's suffix.
struct Expected {
    shell::Language language;
    const char* name;
    const char* ok;
    const char* show;
    const char* hide;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Expected. A failure then prints "German" rather than the bytes of the struct.
void PrintTo(const Expected& expected, std::ostream* out) { *out << expected.name; }

class DetailsButtonTest : public ::testing::TestWithParam<Expected> {
protected:
    void SetUp() override { QCoreApplication::installTranslator(&translator_); }
    void TearDown() override
    {
        QCoreApplication::removeTranslator(&translator_);
        // The language outlives a single test, so it is set back to English for whatever runs next
        // in the process.
        shell::SetLanguage(shell::Language::English);
    }

    app::TableTranslator translator_;
};

// The button of the box that opens and closes its details.
QAbstractButton* DetailsButton(const QMessageBox& box)
{
    // Found by role, because its text is what the test checks. OK has the accept role, so it is
    // not mistaken for it; null when the box has no details.
    for (QAbstractButton* button : box.buttons())
        if (box.buttonRole(button) == QMessageBox::ActionRole)
            return button;
    return nullptr;
}

TEST_P(DetailsButtonTest, TheDetailsButtonSpeaksTheLanguageOfTheBox)
{
    const Expected& expected = GetParam();
    shell::SetLanguage(expected.language);
    QStringList failed;
    for (int i = 0; i < 30; ++i)
        failed << QString("Delay Tower %1: the connection was lost at page 2").arg(i + 1);
    QMessageBox box(QMessageBox::Information, "Error Firmware Update", QString(), QMessageBox::Ok);
    app::NameLinesWithinScreen(box, "Firmware update does not Completed successfuly for one or more devices.", failed, 20);

    QString shown;
    QString afterOpening;
    QString afterClosing;
    // Queued before exec(), which blocks until the box closes: the clicks run inside the box's own
    // event loop. The locals captured by reference are still alive then.
    QTimer::singleShot(100, &box, [&] {
        QAbstractButton* details = DetailsButton(box);
        ASSERT_NE(details, nullptr);
        shown = details->text();
        QTest::mouseClick(details, Qt::LeftButton);
        afterOpening = details->text();
        QTest::mouseClick(details, Qt::LeftButton);
        afterClosing = details->text();
        // Ends exec(), so the checks below can run.
        QTest::mouseClick(box.button(QMessageBox::Ok), Qt::LeftButton);
    });
    box.exec();
    // A platform style may put a mnemonic marker in the text, as in "&OK"; it is removed before
    // comparing.
    EXPECT_EQ(box.button(QMessageBox::Ok)->text().remove('&'), QString::fromUtf8(expected.ok));
    EXPECT_EQ(shown, QString::fromUtf8(expected.show));
    EXPECT_EQ(afterOpening, QString::fromUtf8(expected.hide));
    EXPECT_EQ(afterClosing, QString::fromUtf8(expected.show));
}

const Expected kLanguages[] = {
    {shell::Language::English, "English", "OK", "Show Details...", "Hide Details..."},
    {shell::Language::German, "German", "OK", "Details einblenden...", "Details ausblenden..."},
    {shell::Language::Russian, "Russian", "ОК", "Показать подробности...", "Скрыть подробности..."},
    {shell::Language::Chinese, "Chinese", "确定", "显示详细信息...", "隐藏详细信息..."},
};

// The suffix must be unique and made of ASCII letters, digits or underscores, which is why name is
// in English.
INSTANTIATE_TEST_SUITE_P(Languages, DetailsButtonTest, ::testing::ValuesIn(kLanguages),
                         [](const ::testing::TestParamInfo<Expected>& info) { return std::string(info.param.name); });

} // namespace details_button
