// The diagrams of the program folder's pages at the sizes the pages give them: no two of their
// texts (axis labels, titles, the handles' numbers) run into each other, and none is cut at the
// diagram's edge. Pictures of the output diagrams of each amplifier family are written to the
// build tree.

#include "ShippedPages.h"

#include "widgets/CDiagram.h"

#include <QDir>
#include <QString>

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace guitest {
namespace {

std::string Describe(const widgets::PlacedText& t)
{
    const QRect& b = t.box;
    return "\"" + t.text.toStdString() + "\" at " + std::to_string(b.left()) + "," + std::to_string(b.top()) + " "
           + std::to_string(b.width()) + "x" + std::to_string(b.height());
}

// The texts that overlap another, or reach beyond the diagram.
std::vector<std::string> CrowdedTexts(widgets::CDiagram& diagram)
{
    const std::vector<widgets::PlacedText> texts = diagram.ShownTexts();
    std::vector<std::string> faults;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (!diagram.rect().contains(texts[i].box))
            faults.push_back(Describe(texts[i]) + " is cut");
        for (size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].box.intersects(texts[j].box))
                faults.push_back(Describe(texts[i]) + " runs into " + Describe(texts[j]));
    }
    return faults;
}

TEST(PageDiagramTextsTest, EveryDiagramOfTheShippedPagesShowsItsTextsApart)
{
    ShippedPages shipped;
    std::string error;
    ASSERT_TRUE(shipped.Load(error)) << error;
    const QString folder = QStringLiteral(SONVARD_BINARY_DIR "/test-output/guiobj/diagrams");
    QDir().mkpath(folder);
    int diagrams = 0;
    std::set<QString> pictured;
    shipped.ForEach([&](const ShippedPages::Page& built) {
        for (widgets::CDiagram* diagram : built.page.findChildren<widgets::CDiagram*>()) {
            ++diagrams;
            SCOPED_TRACE(diagram->metaObject()->className() + std::string(" ") + std::to_string(diagram->width()) + "x"
                         + std::to_string(diagram->height()));
            EXPECT_EQ(CrowdedTexts(*diagram), std::vector<std::string>{});
            // One picture of each kind of diagram at each size the pages give it.
            const QString kind = QStringLiteral("%1-%2x%3")
                                     .arg(QString(diagram->metaObject()->className()).section(':', -1))
                                     .arg(diagram->width())
                                     .arg(diagram->height());
            if (pictured.insert(kind).second) {
                EXPECT_TRUE(diagram->grab().save(folder + "/" + kind + ".png"));
            }
        }
    });
    EXPECT_GT(diagrams, 100);
}

} // namespace
} // namespace guitest
