// An entry left open in the rack designer's Properties pane when its page goes: the user types
// into text A's Text Size (20; the row takes 6 to 99), then clicks the tab of another page that
// shares the place: "Group Pages" of the main window, or "Items" where the user put the designer's
// Items pane over the Properties pane. The entry ends as the page goes, as a change of the
// selection ends it: taken as typed ("12"), or refused ("2") with the note that tells why, which
// stands when the user comes back, until the selection changes. The keys then typed on the other
// page ("1", Return; Tab and digits) reach nothing of the page the user cannot see, and Tab never
// takes the focus into it: back on the designer's page A holds what the entry left and no more,
// and the pane takes keys again. Clicks and keys go through the window system, and a mouse move
// after each click.

#include "SimWindowFixture.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/PropertiesWindow.h"
#include "designer/Sonvard3Test1.h"
#include "rack/PropertiesC.h"

#include <QAbstractSpinBox>
#include <QDockWidget>
#include <QLabel>
#include <QTabBar>
#include <QTableWidget>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace designer_page_switch {

// Where the page of the Properties pane goes: the main window's pages, or the designer's panes.
enum class Away { GroupPages, ItemsPane };

struct Case {
    const char* name;
    Away away;
    const char* typed;
    std::optional<int> taken; // the Text Size the entry leaves, none when refused
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

const Case kCases[] = {
    {"RefusedThenGroupPages", Away::GroupPages, "2", std::nullopt},
    {"TakenThenGroupPages", Away::GroupPages, "12", 12},
    {"RefusedThenItemsPane", Away::ItemsPane, "2", std::nullopt},
    {"TakenThenItemsPane", Away::ItemsPane, "12", 12},
};

class DesignerPageSwitchTest : public SimWindowTest, public ::testing::WithParamInterface<Case> {
protected:
    designer::Sonvard3Test1& Designer() { return window_->Designer().Designer(); }
    designer::PropertiesWindow& Editor() { return Designer().Properties(); }

    // The tab of the given text in a tab bar that window holds itself (its panes sharing a place).
    static QTabBar* TabBarWith(QWidget& window, const QString& text, int& index)
    {
        for (QTabBar* bar : window.findChildren<QTabBar*>(QString(), Qt::FindDirectChildrenOnly))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->tabText(i) == text && bar->isVisible()) {
                    index = i;
                    return bar;
                }
        return nullptr;
    }

    // A click through the window system at p of widget, then a mouse move beside it.
    void ClickOn(QWidget& widget, QPoint p)
    {
        QWindow* frame = window_->windowHandle();
        const QPoint at = widget.mapTo(window_.get(), p);
        QTest::mouseClick(frame, Qt::LeftButton, {}, at);
        QTest::mouseMove(frame, at + QPoint(3, 3));
        QApplication::processEvents();
    }
    void ClickTab(QWidget& window, const char* text)
    {
        int index = -1;
        QTabBar* bar = TabBarWith(window, text, index);
        ASSERT_NE(bar, nullptr) << text;
        ClickOn(*bar, bar->tabRect(index).center());
        ASSERT_EQ(bar->currentIndex(), index) << text;
    }
    void Keys(const std::string& keys)
    {
        for (const char key : keys)
            QTest::keyClick(window_->windowHandle(), key);
        QApplication::processEvents();
    }
    void Key(Qt::Key key)
    {
        QTest::keyClick(window_->windowHandle(), key);
        QApplication::processEvents();
    }

    QAbstractSpinBox* TextSizeField()
    {
        const int row = Editor().RowOf(rack::Prop::TextSize);
        return row < 0 ? nullptr : qobject_cast<QAbstractSpinBox*>(Editor().Grid().cellWidget(row, 1));
    }
};

TEST_P(DesignerPageSwitchTest, AnEntryEndsAsItsPageGoesAndNoKeyReachesTheHiddenPane)
{
    const Case& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(OpenWithDevices({}));
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
    ASSERT_NO_FATAL_FAILURE(ClickTab(*window_, "Rack Designer"));
    if (c.away == Away::ItemsPane) {
        auto* properties = Designer().findChild<QDockWidget*>("Properties");
        auto* items = Designer().findChild<QDockWidget*>("Items");
        ASSERT_TRUE(properties && items);
        Designer().tabifyDockWidget(items, properties);
        properties->raise();
        QApplication::processEvents();
    }

    Designer().AddTextCtrl(1.0, 1.0);
    auto* a = dynamic_cast<designer::BeschriftungCtrl*>(Designer().Tiles().back().data());
    ASSERT_NE(a, nullptr);
    a->SetTextSize(20);
    const rack::MetreRect place = a->Rect();
    const std::string name = a->GetName();
    ClickOn(*a, QPoint(a->width() / 4, a->height() / 2));
    ASSERT_TRUE(a->IsSelected());

    QAbstractSpinBox* field = TextSizeField();
    ASSERT_NE(field, nullptr);
    ClickOn(*field, QPoint(field->width() / 3, field->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000)) << "the field took no focus";
    QTest::keyClick(window_->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    Keys(c.typed);

    // The page goes; the keys typed there.
    if (c.away == Away::GroupPages)
        ASSERT_NO_FATAL_FAILURE(ClickTab(*window_, "Group Pages"));
    else
        ASSERT_NO_FATAL_FAILURE(ClickTab(Designer(), "Items"));
    const int expected = c.taken.value_or(20);
    EXPECT_EQ(a->GetTextSize(), expected) << "the entry did not end as its page went";
    Keys("1");
    Key(Qt::Key_Return);
    // Tab goes round what the user sees, never into the page that went.
    QWidget& gone = c.away == Away::GroupPages ? static_cast<QWidget&>(Designer()) : Editor();
    for (int tab = 0; tab < 20; ++tab) {
        Key(Qt::Key_Tab);
        const QWidget* focus = QApplication::focusWidget();
        EXPECT_FALSE(focus && (focus == &gone || gone.isAncestorOf(focus)))
            << "Tab " << tab + 1 << " went to a " << focus->metaObject()->className() << " \""
            << focus->objectName().toStdString() << "\" the user cannot see";
        Keys("7");
        Key(Qt::Key_Return);
    }

    // Back on the page.
    if (c.away == Away::GroupPages)
        ASSERT_NO_FATAL_FAILURE(ClickTab(*window_, "Rack Designer"));
    else
        ASSERT_NO_FATAL_FAILURE(ClickTab(Designer(), "Properties"));
    EXPECT_EQ(a->GetTextSize(), expected);
    EXPECT_FLOAT_EQ(a->Rect().left, place.left);
    EXPECT_FLOAT_EQ(a->Rect().top, place.top);
    EXPECT_FLOAT_EQ(a->Rect().Width(), place.Width());
    EXPECT_FLOAT_EQ(a->Rect().Height(), place.Height());
    EXPECT_EQ(a->GetName(), name);
    ASSERT_EQ(TextSizeField(), field);
    EXPECT_EQ(field->text().toStdString(), std::to_string(expected));
    const QLabel& note = Editor().Note();
    if (c.taken) {
        EXPECT_FALSE(note.isVisible()) << note.text().toStdString();
    } else {
        EXPECT_TRUE(note.isVisible());
        EXPECT_EQ(note.text().toStdString(), "Text Size takes a whole number from 6 to 99: \"2\" was not taken.");
    }
    // The next change of the selection takes the note away: a click on the bare sheet below A.
    ClickOn(*a, QPoint(a->width() / 4, a->height() + 40));
    ASSERT_FALSE(a->IsSelected());
    EXPECT_FALSE(note.isVisible()) << note.text().toStdString();

    // The pane takes keys again once shown: an entry typed now is taken on Return.
    ClickOn(*a, QPoint(a->width() / 4, a->height() / 2));
    ASSERT_TRUE(a->IsSelected());
    field = TextSizeField();
    ASSERT_NE(field, nullptr);
    ClickOn(*field, QPoint(field->width() / 3, field->height() / 2));
    ASSERT_TRUE(QTest::qWaitFor([field] { return field->hasFocus(); }, 2000)) << "the field took no focus";
    QTest::keyClick(window_->windowHandle(), Qt::Key_A, Qt::ControlModifier);
    Keys("33");
    Key(Qt::Key_Return);
    EXPECT_EQ(a->GetTextSize(), 33);
    EXPECT_FALSE(note.isVisible()) << note.text().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, DesignerPageSwitchTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

} // namespace designer_page_switch
