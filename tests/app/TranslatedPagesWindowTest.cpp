// The captions the description files give the buttons of the device and monitor pages of every
// family: in a German, Russian or Chinese run a caption whose words the translation table holds
// ("Mute") shows them ("Stumm"), others stay as the file gives them, each whole in its button, and
// the captions follow a language chosen while the pages show. The same for the captions the pages
// show as texts (the headers' "Preset" and "Signal", the beam pages' "Width" and "Height"), on
// the user's pages and on the manufacturer's service pages.

#include "MainWindowFixture.h"
#include "ModeAnswers.h"
#include "app/DeviceViews.h"
#include "guiobj/CFactory.h"
#include "guiobj/CObjectBase.h"
#include "shell/Translation.h"
#include "shell/UserModes.h"
#include "widgets/ButtonWidgets.h"

#include <QAbstractButton>
#include <QLabel>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <ostream>
#include <string>

namespace translated_pages_window {

namespace {

struct Product {
    int type;
    const char* name;
};

// A product of every family but the one whose device type is being changed elsewhere.
const Product kProducts[] = {{110, "NV-P12"},  {120, "NV-P44"},  {114, "NV-P24L"}, {106, "NV-J12"},
                             {107, "NV-K3-4S"}, {124, "NV-K8S"}, {102, "NV-Z6S"},  {115, "WUX2448"},
                             {125, "VORQ8.4"},  {116, "RWB200"}};

struct Run {
    const char* name;
    shell::Language language;
    std::int32_t code; // of the language menu
};

// The caption texts of the pages that the translation table holds, with its words for them as
// the table's file gives them.
struct CaptionWords {
    const char* english;
    const char* german;
    const char* russian;
    const char* chinese;
};
const CaptionWords kCaptionWords[] = {
    {"Preset", "Preset", "Пресет", "预设"},
    {"Presets", "Presets", "Пресеты", "预设"},
    {"Signal", "Signal", "Сигнал", "信号"},
    {"Speakers", "Lautsprecher", "Громкоговорители", "扬声器"},
    {"Width", "Breite", "Ширина", "宽度"},
    {"Height", "Höhe", "Высота", "高度"},
};

// The words a caption text shows in language: the table's, or the text itself where it has none.
std::string CaptionIn(const std::string& english, shell::Language language)
{
    for (const CaptionWords& row : kCaptionWords) {
        if (english != row.english)
            continue;
        switch (language) {
        case shell::Language::German: return row.german;
        case shell::Language::Russian: return row.russian;
        case shell::Language::Chinese: return row.chinese;
        case shell::Language::English: break;
        }
        return english;
    }
    return language == shell::Language::English ? english : shell::Translate(english, language);
}

// The pages' caption objects hold their texts in (60009, n).
constexpr int kCaptionObject = 60009;

void PrintTo(const Run& run, std::ostream* out) { *out << run.name; }

// The caption a button shows; empty for other kinds (a text kind shows its parameter's value,
// which may be a text of the description, in the caption's place).
QString ShownCaption(guiobj::CBase& object)
{
    auto* button = dynamic_cast<QAbstractButton*>(&object);
    return button ? button->text() : QString();
}

// The caption shows whole in the button's label room, in its label font or one at most a quarter
// smaller. "Выключить звук" in a 74-pixel button reads "ыключить зву".
void ExpectWhole(const QAbstractButton& button)
{
    const auto* option = dynamic_cast<const FocusableButtonOption*>(&button);
    const QFont font = option ? option->LabelFont() : button.font();
    const QFont shown = FittedLabelFont(font, button.text(), LabelWidthOf(button));
    EXPECT_LE(QFontMetrics(shown).horizontalAdvance(button.text()), LabelWidthOf(button))
        << button.text().toStdString() << " at " << QFontInfo(shown).pixelSize() << " pixels";
}

class TranslatedPagesWindowTest : public MainWindowTest, public testing::WithParamInterface<Run> {
protected:
    void TearDown() override { shell::SetLanguage(shell::Language::English); }

    // The captions of the pages of every product: control name -> text shown.
    std::multimap<std::string, QString> Captions(app::DeviceViews& views, const std::vector<int>& devids)
    {
        std::multimap<std::string, QString> captions;
        for (const int devid : devids)
            for (guiobj::CFactory* page : {views.DevicePage(devid), views.MonitorPage(devid)}) {
                EXPECT_NE(page, nullptr) << devid;
                for (int i = 0; page && i < page->GetObjectCount(); ++i) {
                    guiobj::CBase& object = page->GetObject(i);
                    if (dynamic_cast<guiobj::CObjectBase0*>(&object) && !ShownCaption(object).isEmpty()) {
                        captions.emplace(object.init.name, ShownCaption(object));
                        ExpectWhole(dynamic_cast<QAbstractButton&>(object));
                    }
                }
            }
        return captions;
    }

    // The captions the pages show as texts: the English text (the control's name) -> the text
    // shown, for every caption object of the pages.
    static std::multimap<std::string, QString> TextCaptions(app::DeviceViews& views, const std::vector<int>& devids)
    {
        std::multimap<std::string, QString> captions;
        for (const int devid : devids)
            for (guiobj::CFactory* page : {views.DevicePage(devid), views.MonitorPage(devid)}) {
                EXPECT_NE(page, nullptr) << devid;
                for (int i = 0; page && i < page->GetObjectCount(); ++i) {
                    guiobj::CBase& object = page->GetObject(i);
                    if (const auto* text = dynamic_cast<QLabel*>(&object); text && object.init.id == kCaptionObject)
                        captions.emplace(object.init.name, text->text());
                }
            }
        return captions;
    }
    static void ExpectTextCaptionsIn(const std::multimap<std::string, QString>& captions, shell::Language language)
    {
        for (const auto& [english, shown] : captions)
            EXPECT_EQ(shown.toStdString(), CaptionIn(english, language)) << english;
    }
    static std::set<std::string> Names(const std::multimap<std::string, QString>& captions)
    {
        std::set<std::string> names;
        for (const auto& entry : captions)
            names.insert(entry.first);
        return names;
    }

    // The devices of every product, planned; their keys.
    static std::vector<int> PlanEveryProduct(app::Sonvard3& window)
    {
        std::vector<int> devids;
        for (const Product& product : kProducts) {
            const int devid = PlanDevice(window, product.type, product.name);
            EXPECT_NE(devid, -1) << product.name;
            devids.push_back(devid);
        }
        return devids;
    }

    // Every caption that shows its control's name in some language (a text kind may show its
    // value in its place) shows the name's words in language, or the name itself where the table
    // has none.
    static void ExpectCaptionsIn(const std::multimap<std::string, QString>& captions, shell::Language language)
    {
        const shell::Language all[] = {shell::Language::English, shell::Language::German, shell::Language::Russian,
                                       shell::Language::Chinese};
        for (const auto& [name, shown] : captions) {
            const bool caption = std::any_of(std::begin(all), std::end(all), [&](shell::Language any) {
                return shown.toStdString() == shell::Translate(name, any);
            });
            if (caption) {
                EXPECT_EQ(shown.toStdString(), shell::Translate(name, language)) << name;
            }
        }
    }
};

TEST_P(TranslatedPagesWindowTest, CaptionsShowTheTablesWordsAndFollowALanguageChosenLater)
{
    shell::SetLanguage(GetParam().language);
    std::unique_ptr<app::Sonvard3> window = open();
    ASSERT_NE(window, nullptr);
    std::vector<int> devids;
    for (const Product& product : kProducts) {
        const int devid = PlanDevice(*window, product.type, product.name);
        ASSERT_NE(devid, -1) << product.name;
        devids.push_back(devid);
    }
    app::DeviceViews& views = window->GetDeviceViews();
    const auto captions = Captions(views, devids);
    ASSERT_GT(captions.size(), 100u);
    const auto mute = captions.find("Mute");
    ASSERT_NE(mute, captions.end());
    EXPECT_EQ(mute->second.toStdString(), shell::Translate("Mute", GetParam().language));
    ExpectCaptionsIn(captions, GetParam().language);

    window->SetLanguageCB(shell::kLanguageEnglishUS);
    const auto english = Captions(views, devids);
    EXPECT_EQ(english.find("Mute")->second, "Mute");
    ExpectCaptionsIn(english, shell::Language::English);
    window->EarlyClose();
}

// The captions the pages show as texts, in the user's pages and in the manufacturer's service
// pages: the table's words for those it holds, in the language of the run, in English once the
// user chooses English, and in the run's language again when the user chooses it back.
TEST_P(TranslatedPagesWindowTest, TextCaptionsShowTheTablesWordsAndFollowALanguageChosenLater)
{
    struct Mode {
        const char* name;
        int level;
        std::set<std::string> named; // caption texts the pages of every product show between them
    };
    const Mode modes[] = {
        {"user", shell::LevelUser, {"Preset", "Signal", "Width", "Height"}},
        {"manufacturer", shell::LevelManufacturer, {"Preset", "Signal", "Width", "Height"}},
    };
    struct RestoreLogin {
        ~RestoreLogin() { shell::SetLoginObject(nullptr); }
    } restoreLogin;
    for (const Mode& mode : modes) {
        SCOPED_TRACE(mode.name);
        ModeAnswers answers(mode.level);
        login_.State().ModeDialog(answers, identity_);
        ASSERT_EQ(login_.State().IsManufacturer(), mode.level == shell::LevelManufacturer);
        shell::SetLoginObject(&login_.State());
        shell::SetLanguage(GetParam().language);
        std::unique_ptr<app::Sonvard3> window = open();
        ASSERT_NE(window, nullptr);
        const std::vector<int> devids = PlanEveryProduct(*window);
        app::DeviceViews& views = window->GetDeviceViews();
        const auto captions = TextCaptions(views, devids);
        const std::set<std::string> names = Names(captions);
        for (const std::string& name : mode.named)
            EXPECT_EQ(names.count(name), 1u) << name << " is on no page";
        ExpectTextCaptionsIn(captions, GetParam().language);

        window->SetLanguageCB(shell::kLanguageEnglishUS);
        ExpectTextCaptionsIn(TextCaptions(views, devids), shell::Language::English);
        window->SetLanguageCB(GetParam().code);
        ExpectTextCaptionsIn(TextCaptions(views, devids), GetParam().language);
        window->EarlyClose();
        window.reset();
        shell::SetLanguage(shell::Language::English);
    }
}

const Run kRuns[] = {{"German", shell::Language::German, shell::kLanguageGerman},
                     {"Russian", shell::Language::Russian, shell::kLanguageRussian},
                     {"Chinese", shell::Language::Chinese, shell::kLanguageChinese}};

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedPagesWindowTest, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

} // namespace

} // namespace translated_pages_window
