// The running window in Chinese draws its Chinese captions with glyphs, not with the boxes a font
// draws for characters it lacks: the menu titles of the menu bar and the entries of its menus, each
// laid out in the font of the widget that draws it, as that widget lays it out. The fonts come
// from the machine (what scripts/install-deps installs); the characters no font of the widget's
// choice holds are drawn from the font the system falls back to for their script.

#include "MainWindowFixture.h"
#include "shell/Translation.h"

#include <QGlyphRun>
#include <QMenu>
#include <QMenuBar>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

class ChineseGlyphsWindowTest : public MainWindowTest {
protected:
    void TearDown() override { shell::SetLanguage(shell::Language::English); }
};

bool HasHan(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.script() == QChar::Script_Han; });
}

// A menu entry's caption, without the shortcut the menu draws beside it.
QString Caption(const QAction& action) { return action.text().section('\t', 0, 0).remove('&'); }

// What of text the widget draws as missing-glyph boxes (glyph 0 of the font a run comes from),
// told as the text and the fonts; empty when every character has its glyph.
std::string DrawnAsBoxes(const QString& text, const QWidget& widget)
{
    QTextLayout layout(text, widget.font(), const_cast<QWidget*>(&widget));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    std::string boxes;
    int glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QList<quint32> indexes = run.glyphIndexes();
        glyphs += int(indexes.size());
        const auto missing = std::count(indexes.begin(), indexes.end(), 0u);
        if (missing > 0)
            boxes += std::to_string(missing) + " box(es) in " + run.rawFont().familyName().toStdString() + "; ";
    }
    if (glyphs == 0)
        boxes += "nothing drawn";
    return boxes.empty() ? boxes : "\"" + text.toStdString() + "\" in " + widget.metaObject()->className() + ": " + boxes;
}

TEST_F(ChineseGlyphsWindowTest, ChineseCaptionsAreDrawnWithGlyphs)
{
    shell::SetLanguage(shell::Language::Chinese); // as the start-up option sets it
    auto window = open();
    ASSERT_TRUE(window);
    int titles = 0;
    int entries = 0;
    for (QAction* title : window->menuBar()->actions()) {
        if (HasHan(title->text())) {
            ++titles;
            EXPECT_EQ(DrawnAsBoxes(Caption(*title), *window->menuBar()), "");
        }
        QMenu* menu = title->menu();
        if (!menu)
            continue;
        emit menu->aboutToShow();
        for (QAction* entry : menu->actions()) {
            if (!HasHan(entry->text()))
                continue;
            ++entries;
            EXPECT_EQ(DrawnAsBoxes(Caption(*entry), *menu), "");
        }
    }
    // "File" and "Exit" are among them.
    EXPECT_GE(titles, 1);
    EXPECT_GE(entries, 1);
}

} // namespace
