// A language chosen while the program runs, from each language to each other, with devices
// planned and found: the windows open at the switch (the network view, the updater, the merger,
// the library dialog, the encryption dialog and the merge window beside the main window with its
// panes, tabs and rack designer) and every window opened after it, each menu and toolbar entry
// walked, show no text in the language the run had before. At "high", the windows open beside
// the main window at the switch show their texts whole in the language chosen.

#include "LeftInLanguage.h"
#include "MenuWalk.h"
#include "ScreenScaleChoice.h"
#include "app/ReceiveConfigC.h"
#include "support/CutTexts.h"
#include "tools/UDPDeviceListC.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Switch {
    const char* name;
    shell::Language from;
    shell::Language to;
};

void PrintTo(const Switch& change, std::ostream* out) { *out << change.name; }

int CodeOf(shell::Language language)
{
    switch (language) {
    case shell::Language::German:
        return shell::kLanguageGerman;
    case shell::Language::Russian:
        return shell::kLanguageRussian;
    case shell::Language::Chinese:
        return shell::kLanguageChinese;
    case shell::Language::English:
        break;
    }
    return shell::kLanguageEnglishUS;
}

class LanguageSwitchWindowTest : public MenuWalkFixture, public ::testing::WithParamInterface<Switch> {
protected:
    LanguageSwitchWindowTest()
        : MenuWalkFixture(ShownTexts(LeftInLanguage(GetParam().from, GetParam().to), true, true))
    {
    }

    // The windows a user keeps open beside the main window, opened from their menu entries.
    void openWindowsThatStay()
    {
        const std::pair<const char*, const char*> entries[] = {
            {"Tools", "Network View"}, {"Tools", "Updater"}, {"Tools", "Edit Library"}, {"Admin", "Encrypt"}};
        for (const auto& [menu, entry] : entries) {
            QAction* action = MenuEntry(*window_, menu, entry);
            ASSERT_NE(action, nullptr) << entry;
            action->trigger();
        }
        window_->SendConfigToNetwork();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->MergeWindow()->IsRunning(); }, 10000));
        window_->ShowMergerDlg(-1);
        QCoreApplication::processEvents();
    }

    // Every window on the screen, the main window first.
    void collectShownWindows()
    {
        texts_.Collect(*window_);
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window_.get() && top->isVisible() && !qobject_cast<QMenu*>(top))
                texts_.Collect(*top);
    }

    void closeWindowsThatStay()
    {
        window_->MergeWindow()->findChild<QPushButton*>("ok")->click();
        window_->CloseMergerDlg();
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window_.get() && top->isVisible())
                top->hide();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !window_->IsMouseLocked(); }, 5000));
    }
};

TEST_P(LanguageSwitchWindowTest, EveryWindowOpenOrOpenedAfterShowsTheLanguageChosen)
{
    openIn({"ManufacturerAndDebug", shell::LevelManufacturer, true}, GetParam().from);
    ASSERT_NE(window_, nullptr);
    window_->MergeWindow()->SetPause(0);
    ensureDevices();
    ASSERT_NO_FATAL_FAILURE(openWindowsThatStay());

    language_ = GetParam().to;
    window_->SetLanguageCB(CodeOf(GetParam().to));
    EXPECT_EQ(shell::GetLanguage(), GetParam().to);
    dropReplacedMenus();
    collectShownWindows();
    closeWindowsThatStay();

    // "English" of the language menu changes nothing visible in an English run.
    effectsExpected_ = false;
    walked_ = 0;
    walkEverything([this] { ensureDevices(); });
    EXPECT_GT(walked_, 50);
    window_->EarlyClose();
    window_.reset();
    EXPECT_GT(texts_.Count(), 300u);
    for (const auto& [text, where] : texts_.Flagged())
        ADD_FAILURE() << "left in the language before in " << where << ": \"" << text << "\"";
}

TEST_P(LanguageSwitchWindowTest, AtHighTheWindowsOpenAtTheSwitchShowTheirTextsWhole)
{
    openIn({"ManufacturerAndDebug", shell::LevelManufacturer, true}, GetParam().from);
    ASSERT_NE(window_, nullptr);
    ChooseScreenScale(*window_, "high");
    window_->MergeWindow()->SetPause(0);
    ensureDevices();
    ASSERT_NO_FATAL_FAILURE(openWindowsThatStay());

    language_ = GetParam().to;
    window_->SetLanguageCB(CodeOf(GetParam().to));
    dropReplacedMenus();
    QCoreApplication::processEvents();
    collectShownWindows();
    // The main window's panes and device pages are measured by their own screen-scale tests.
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (top == window_.get() || !top->isVisible() || qobject_cast<QMenu*>(top))
            continue;
        EXPECT_EQ(CutTexts(*top), std::vector<std::string>{}) << top->objectName().toStdString();
    }
    closeWindowsThatStay();
    EXPECT_GT(texts_.Count(), 100u);
    for (const auto& [text, where] : texts_.Flagged())
        ADD_FAILURE() << "left in the language before in " << where << ": \"" << text << "\"";
}

const Switch kSwitches[] = {
    {"GermanToEnglish", shell::Language::German, shell::Language::English},
    {"GermanToRussian", shell::Language::German, shell::Language::Russian},
    {"GermanToChinese", shell::Language::German, shell::Language::Chinese},
    {"RussianToEnglish", shell::Language::Russian, shell::Language::English},
    {"RussianToGerman", shell::Language::Russian, shell::Language::German},
    {"RussianToChinese", shell::Language::Russian, shell::Language::Chinese},
    {"ChineseToEnglish", shell::Language::Chinese, shell::Language::English},
    {"ChineseToGerman", shell::Language::Chinese, shell::Language::German},
    {"ChineseToRussian", shell::Language::Chinese, shell::Language::Russian},
    {"EnglishToGerman", shell::Language::English, shell::Language::German},
    {"EnglishToRussian", shell::Language::English, shell::Language::Russian},
    {"EnglishToChinese", shell::Language::English, shell::Language::Chinese},
};

INSTANTIATE_TEST_SUITE_P(Switches, LanguageSwitchWindowTest, ::testing::ValuesIn(kSwitches),
                         [](const ::testing::TestParamInfo<Switch>& info) { return std::string(info.param.name); });

} // namespace
