// Every field of every shipped page shows its whole text at its own font: a value field the
// widest value of its range in every unit it offers (a gain of -49.0 dB that reads "9.0 dB"
// shows a wrong value), a list every entry it holds, a caption its words.

#include "ShippedPages.h"

#include "guiobj/MyEditDoubleSpin.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionFrame>

#include <gtest/gtest.h>

#include <string>

namespace guitest {
namespace {

// QLineEdit keeps this many pixels between its contents edge and the text on either side.
constexpr int kLineEditTextMargin = 2;

// Lays a widget out as showing it would, without showing it: parts placed from the size
// (spin buttons, framed unit lists) follow the resize event.
void SendResize(QWidget& widget)
{
    QResizeEvent resize(widget.size(), QSize());
    QCoreApplication::sendEvent(&widget, &resize);
}

int TextWidth(const QFontMetrics& metrics, const QString& text)
{
    return metrics.horizontalAdvance(text) + 1; // and the cursor
}

// The room a line edit gives its text, as its painting lays it out.
int TextRoom(const QLineEdit& field)
{
    QStyleOptionFrame option;
    option.initFrom(&field);
    option.rect = field.rect();
    option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &field) : 0;
    option.state |= QStyle::State_Sunken;
    const QRect contents = field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field);
    return contents.marginsRemoved(field.textMargins()).width() - 2 * kLineEditTextMargin;
}

int TextRoom(const QComboBox& list)
{
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.rect = list.rect();
    option.editable = false;
    return list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &list).width();
}

// The texts a value field shows for both ends of its range, in the unit it shows now.
void ExpectRangeFits(guiobj::MyEditDouble& field, const std::string& where)
{
    const QVariant shown = field.GetData();
    for (const double bound : {field.GetMin(), field.GetMax()}) {
        field.SetData(QVariant(bound));
        const QString text = field.text();
        EXPECT_LE(TextWidth(field.fontMetrics(), text), TextRoom(field))
            << where << ": \"" << text.toStdString() << "\" in " << field.width() << " pixels";
    }
    field.SetData(shown);
}

void ExpectEntriesFit(QComboBox& list, const std::string& where)
{
    SendResize(list);
    for (int i = 0; i < list.count(); ++i)
        EXPECT_LE(TextWidth(list.fontMetrics(), list.itemText(i)), TextRoom(list))
            << where << ": entry \"" << list.itemText(i).toStdString() << "\" in " << list.width() << " pixels";
}

void ExpectValueFieldFits(guiobj::MyEditDouble& field, const std::string& where)
{
    SendResize(field);
    QComboBox* units = field.findChild<QComboBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (!units || units->isHidden()) {
        ExpectRangeFits(field, where);
        return;
    }
    // A delay shows the range in whichever unit the user picks; picking one writes nothing.
    ExpectEntriesFit(*units, where);
    const int chosen = units->currentIndex();
    for (int unit = 0; unit < units->count(); ++unit) {
        units->setCurrentIndex(unit);
        emit units->activated(unit);
        ExpectRangeFits(field, where + " in " + units->itemText(unit).toStdString());
    }
    units->setCurrentIndex(chosen);
    emit units->activated(chosen);
}

TEST(PageFieldWidthTest, EveryFieldOfEveryShippedPageShowsItsWholeText)
{
    ShippedPages shipped;
    std::string error;
    ASSERT_TRUE(shipped.Load(error)) << error;
    int fields = 0;
    shipped.ForEach([&fields](const ShippedPages::Page& built) {
        std::vector<guiobj::CBase*> objects;
        ASSERT_TRUE(built.page.CollectObjects(objects));
        for (guiobj::CBase* object : objects) {
            const std::string where = built.file + " " + object->init.name;
            if (auto* field = dynamic_cast<guiobj::MyEditDouble*>(object)) {
                ExpectValueFieldFits(*field, where);
                ++fields;
            } else if (auto* caption = dynamic_cast<QLabel*>(object); caption && object->GetTypeName() == "STATIC") {
                EXPECT_LE(caption->fontMetrics().horizontalAdvance(caption->text()), caption->contentsRect().width())
                    << where;
            } else if (auto* list = dynamic_cast<QComboBox*>(object)) {
                ExpectEntriesFit(*list, where);
            }
        }
    });
    EXPECT_GE(fields, 500) << "the pages' value fields were reached";
}

} // namespace
} // namespace guitest
