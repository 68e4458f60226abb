// The captions the description files give the buttons of the device and monitor pages of every
// family: in a German, Russian or Chinese run a caption whose words the translation table holds
// ("Mute") shows them ("Stumm"), others stay as the file gives them, each whole in its button, and
// the captions follow a language chosen while the pages show.

#include "MainWindowFixture.h"
#include "app/DeviceViews.h"
#include "guiobj/CFactory.h"
#include "guiobj/CObjectBase.h"
#include "shell/Translation.h"
#include "widgets/ButtonWidgets.h"

#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <ostream>
#include <string>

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
};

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

const Run kRuns[] = {
    {"German", shell::Language::German}, {"Russian", shell::Language::Russian}, {"Chinese", shell::Language::Chinese}};

INSTANTIATE_TEST_SUITE_P(Languages, TranslatedPagesWindowTest, testing::ValuesIn(kRuns),
                         [](const testing::TestParamInfo<Run>& info) { return std::string(info.param.name); });

} // namespace
