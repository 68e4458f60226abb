// The property editor's whole-number rows offer what the element takes (Text Size 6 to 99 and
// Frame Size 0 to 10 of a text, Number of biquads 0 to 7 of a group without members) and take a
// typed entry as typed or refuse it, in English and in German, through the window system as a user
// types: a click into the field, Ctrl+A, the keys, Return, or a click elsewhere that ends the edit
// and changes the selection. No key is dropped, so no number the user did not type is taken, no
// number the row shows as taken is dropped by the element, and a refusal note quotes what was
// typed, a long entry shortened, within the pane, also after the click changed the selection: the
// Properties pane keeps its width and the sheet its size.

#include "DesignerTestSupport.h"
#include "FakeMainWindow.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/DGroup.h"
#include "designer/DesignerScroller.h"
#include "designer/PropertiesWindow.h"
#include "rack/PropertiesC.h"
#include "shell/Translation.h"

#include <QAbstractSpinBox>
#include <QDockWidget>
#include <QLabel>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using shell::Language;

struct Wording {
    Language language;
    const char* name;
    const char* textSize;
    const char* frameSize;
    const char* biquads;
    const char* left;
    const char* note;     // label, least, most, typed
    const char* realNote; // label, least, most with its unit, typed
};

const Wording kWordings[] = {
    {Language::English, "English", "Text Size", "Frame Size", "Number of biquads", "Left",
     "%1 takes a whole number from %2 to %3: \"%4\" was not taken.",
     "%1 takes a number from %2 to %3: \"%4\" was not taken."},
    {Language::German, "German", "Textgröße", "Rahmenbreite", "Anzahl der Biquads", "Links",
     "%1 nimmt eine ganze Zahl von %2 bis %3: „%4“ wurde nicht übernommen.",
     "%1 nimmt eine Zahl von %2 bis %3: „%4“ wurde nicht übernommen."},
};

class WholeNumberRowsTest : public designer_test::DesignerWithMainTest,
                            public ::testing::WithParamInterface<Wording> {
protected:
    void SetUp() override
    {
        shell::SetLanguage(GetParam().language);
        DesignerWithMainTest::SetUp();
    }
    void TearDown() override
    {
        DesignerWithMainTest::TearDown();
        shell::SetLanguage(Language::English);
    }

    designer::PropertiesWindow& Editor() const { return designer->Properties(); }
    // Selects the element by a click through the window system on its own body, below the
    // controls a group tile shows.
    void Select(designer::DCtrl& element)
    {
        const QPoint body(element.width() / 4, element.height() * 7 / 8);
        designer_test::ClickAt(designer->Canvas(), element.geometry().topLeft() + body);
        ASSERT_TRUE(element.IsSelected());
    }
    QString Shown(int id) const
    {
        const int row = Editor().RowOf(id);
        auto* field = row < 0 ? nullptr : qobject_cast<QAbstractSpinBox*>(Editor().Grid().cellWidget(row, 1));
        return field ? field->text() : QString("<no field>");
    }
    QString Label(int id) const
    {
        const int row = Editor().RowOf(id);
        return row < 0 ? QString() : Editor().Grid().item(row, 0)->text();
    }
};

const std::string k303(std::string("0.") + std::string(300, '0') + "1");
const std::string k400 = [] {
    std::string digits;
    for (int i = 0; i < 40; ++i)
        digits += "1234567890";
    return digits;
}();

struct Entry {
    std::string typed;
    std::string quoted; // as the note quotes it
};

const std::vector<Entry> kEntries = {
    {"1e9", "1e9"},      {"1e-9", "1e-9"}, {"0,5", "0,5"}, {".5", ".5"},   {"2,5", "2,5"},
    {"15", "15"},        {" 7 ", "7"},     {"0", "0"},     {"6", "6"},     {k303, "0.0000000000…000000000001"},
    {k400, "123456789012…901234567890"},   {"nan", "nan"}, {"inf", "inf"}, {"6", "6"},
    {"3", "3"},          {"5", "5"},       {"1", "1"},     {"100", "100"}, {"99", "99"},
    {"8", "8"},
};

struct WholeRow {
    int id;
    const char* Wording::*label;
    int least, most;
    std::function<int()> held;                  // what the element holds
    std::vector<std::optional<int>> expected;   // per entry: the value taken, none when refused
};

// Each entry in turn into each whole-number row: the value taken is held by the element and shown
// by the field; an entry refused leaves both as they were and the note says what the row takes and
// what was typed, the note of the entry before never standing, also when an entry is the number
// the field shows. A text with Text Size 20 and Frame Size 1, a group with 2 biquads.
TEST_P(WholeNumberRowsTest, AnEntryIsTakenAsTypedOrRefusedWithWhatWasTyped)
{
    designer->AddTextCtrl(1.0, 1.0);
    auto* text = dynamic_cast<designer::BeschriftungCtrl*>(designer->Tiles().back().data());
    ASSERT_NE(text, nullptr);
    text->SetTextSize(20);
    text->SetFrameSize(1);
    designer::DGroup* group = designer->AddDefaultGroupCtrl(1.0, 2.5, -1);
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->SetEqBandCount(2), 0);

    const std::nullopt_t no = std::nullopt;
    const WholeRow rows[] = {
        {rack::Prop::TextSize, &Wording::textSize, 6, 99, [text] { return text->GetTextSize(); },
         {no, no, no, no, no, 15, 7, no, 6, no, no, no, no, 6, no, no, no, no, 99, 8}},
        {rack::Prop::FrameSize, &Wording::frameSize, 0, 10, [text] { return text->GetFrameSize(); },
         {no, no, no, no, no, no, 7, 0, 6, no, no, no, no, 6, 3, 5, 1, no, no, 8}},
        {rack::Prop::Biquads, &Wording::biquads, 0, 7, [group] { return group->GetEqBandCount(); },
         {no, no, no, no, no, no, 7, 0, 6, no, no, no, no, 6, 3, 5, 1, no, no, no}},
    };
    const Wording& wording = GetParam();
    const QLabel& note = Editor().Note();
    for (const WholeRow& row : rows) {
        designer::DCtrl& element = row.id == rack::Prop::Biquads ? static_cast<designer::DCtrl&>(*group) : *text;
        Select(element);
        ASSERT_EQ(Label(row.id).toStdString(), wording.*row.label);
        ASSERT_EQ(row.expected.size(), kEntries.size());
        int held = row.held();
        for (size_t i = 0; i < kEntries.size(); ++i) {
            const Entry& entry = kEntries[i];
            SCOPED_TRACE(testing::Message() << wording.*row.label << ": \"" << entry.typed.substr(0, 20) << "\"");
            designer_test::TypeIntoRow(Editor(), row.id, entry.typed.c_str());
            if (const std::optional<int> taken = row.expected[i]) {
                held = *taken;
                EXPECT_FALSE(note.isVisible()) << note.text().toStdString();
            } else {
                EXPECT_TRUE(note.isVisible());
                const QString expected = QString::fromUtf8(wording.note)
                                             .arg(QString::fromUtf8(wording.*row.label), QString::number(row.least),
                                                  QString::number(row.most), QString::fromStdString(entry.quoted));
                EXPECT_EQ(note.text().toStdString(), expected.toStdString());
            }
            EXPECT_EQ(row.held(), held);
            EXPECT_EQ(Shown(row.id).toStdString(), std::to_string(held));
        }
    }
}

// An entry left open in Text Size or Left of text A and ended by a click that changes the
// selection: on text B, or on the bare sheet (which selects nothing). A refused entry changes
// nothing of A and its note stands in the pane after the selection changed, above the rows of the
// new selection, until the selection changes again; an entry the row takes is taken as the edit
// ends, with no note. A note told as Tab ended the edit goes with the next change. A: 1 x 0.4 m
// at (1, 1) m with Text Size 20, so Left takes 0 to 9 m (9.0000 as the field writes it); B:
// 1 x 0.4 m at (3, 1) m.
TEST_P(WholeNumberRowsTest, AnEntryEndedByAClickThatChangesTheSelectionIsTakenOrToldRefused)
{
    const auto addText = [this](double left) {
        designer->AddTextCtrl(left, 1.0);
        auto* text = dynamic_cast<designer::BeschriftungCtrl*>(designer->Tiles().back().data());
        text->SetHorz(0.0f, 1.0f);
        text->SetVert(0.0f, 0.4f);
        text->SetZoom(designer->Canvas().Zoom());
        return text;
    };
    designer::BeschriftungCtrl* a = addText(1.0);
    designer::BeschriftungCtrl* b = addText(3.0);
    ASSERT_TRUE(a && b);
    const Wording& wording = GetParam();
    const QLabel& note = Editor().Note();
    struct Case {
        int id;
        std::string typed;
        std::string quoted;
        bool onB;                  // the click selects B, else nothing (the bare sheet)
        std::optional<float> took; // the value taken: Text Size or Left; none when refused
    };
    const std::nullopt_t no = std::nullopt;
    const Case cases[] = {
        {rack::Prop::TextSize, "1e9", "1e9", false, no},
        {rack::Prop::TextSize, "1e9", "1e9", true, no},
        {rack::Prop::TextSize, "0,5", "0,5", false, no},
        {rack::Prop::TextSize, "0,5", "0,5", true, no},
        {rack::Prop::TextSize, k400, "123456789012…901234567890", false, no},
        {rack::Prop::TextSize, k400, "123456789012…901234567890", true, no},
        {rack::Prop::TextSize, "3", "3", true, no},
        {rack::Prop::TextSize, "12", "12", true, 12.0f},
        {rack::Prop::Left, "1e9", "1e9", false, no},
        {rack::Prop::Left, "1e9", "1e9", true, no},
        {rack::Prop::Left, k400, "123456789012…901234567890", false, no},
        {rack::Prop::Left, k400, "123456789012…901234567890", true, no},
        {rack::Prop::Left, "0,5", "0,5", true, 0.5f},
    };
    const QPoint bareSheet(700, 600);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " \"" << c.typed.substr(0, 20) << "\" then a click on "
                                        << (c.onB ? "B" : "the sheet"));
        a->SetTextSize(20);
        a->SetPos(1.0f, 1.0f);
        Select(*a);
        ASSERT_FALSE(note.isVisible()) << note.text().toStdString();
        designer_test::TypeIntoRow(Editor(), c.id, c.typed.c_str(), false);
        if (c.onB)
            Select(*b);
        else
            designer_test::ClickAt(designer->Canvas(), bareSheet);
        EXPECT_EQ(designer->Canvas().Selection().size(), c.onB ? 1u : 0u);
        const float held = c.id == rack::Prop::TextSize ? static_cast<float>(a->GetTextSize()) : a->Rect().left;
        EXPECT_FLOAT_EQ(held, c.took.value_or(c.id == rack::Prop::TextSize ? 20.0f : 1.0f));
        EXPECT_FLOAT_EQ(a->Rect().top, 1.0f);
        if (c.took) {
            EXPECT_FALSE(note.isVisible()) << note.text().toStdString();
            continue;
        }
        const QString expected =
            c.id == rack::Prop::TextSize
                ? QString::fromUtf8(wording.note)
                      .arg(QString::fromUtf8(wording.textSize), "6", "99", QString::fromStdString(c.quoted))
                : QString::fromUtf8(wording.realNote)
                      .arg(QString::fromUtf8(wording.left), "0.0000", "9.0000 m", QString::fromStdString(c.quoted));
        EXPECT_TRUE(note.isVisible());
        EXPECT_EQ(note.text().toStdString(), expected.toStdString());
        EXPECT_GT(note.height(), 0);
        // The pane as the user sees it then, with B's rows, left for people to look at.
        if (c.onB && c.id == rack::Prop::Left && c.typed == "1e9") {
            auto* pane = designer->findChild<QDockWidget*>("Properties");
            ASSERT_NE(pane, nullptr);
            const std::string picture = designer_test::PictureFolder() + "/refused-left-then-b-" + wording.name + ".png";
            EXPECT_TRUE(pane->grab().save(QString::fromStdString(picture)));
        }
        // The next change of the selection takes the note away.
        Select(*a);
        EXPECT_FALSE(note.isVisible()) << note.text().toStdString();
    }

    // An entry refused as Tab takes the focus on is told at once, on A's rows; the click on B
    // afterwards changes the selection and the note goes.
    designer_test::TypeIntoRow(Editor(), rack::Prop::TextSize, "1e9", false);
    QTest::keyClick(designer->windowHandle(), Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(note.isVisible());
    EXPECT_EQ(a->GetTextSize(), 20);
    Select(*b);
    EXPECT_FALSE(note.isVisible()) << note.text().toStdString();
}

// A refused entry of 400 digits leaves the Properties pane as wide as it was and the sheet as large
// as it was; the note shows within the pane.
TEST_P(WholeNumberRowsTest, ARefusedLongEntryKeepsThePaneAndTheSheet)
{
    designer->AddTextCtrl(1.0, 1.0);
    designer::DCtrl& text = *designer->Tiles().back();
    Select(text);
    auto* pane = designer->findChild<QDockWidget*>("Properties");
    ASSERT_NE(pane, nullptr);
    const int paneWidth = pane->width();
    const QSize sheet = designer->Scroller().viewport()->size();
    for (const int id : {rack::Prop::TextSize, rack::Prop::FrameSize, rack::Prop::Width}) {
        SCOPED_TRACE(id);
        designer_test::TypeIntoRow(Editor(), id, k400.c_str());
        QApplication::sendPostedEvents();
        QApplication::processEvents();
        const QLabel& note = Editor().Note();
        ASSERT_TRUE(note.isVisible());
        EXPECT_TRUE(note.text().contains("123456789012…901234567890")) << note.text().toStdString();
        EXPECT_EQ(pane->width(), paneWidth);
        EXPECT_EQ(designer->Scroller().viewport()->width(), sheet.width());
        EXPECT_EQ(designer->Scroller().viewport()->height(), sheet.height());
        EXPECT_LE(note.mapTo(pane, QPoint(note.width(), 0)).x(), pane->width());
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeNumberRowsTest, ::testing::ValuesIn(kWordings),
                         [](const ::testing::TestParamInfo<Wording>& info) { return std::string(info.param.name); });

} // namespace
