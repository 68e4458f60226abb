/*
 * Builds the parts the library windows have in common, parented to the widget passed in, so Qt
 * deletes them with it. Button and heading texts go through the translation helpers, while the
 * band paints its frame itself.
 */
#include "app/LibraryWidgets.h"

#include "app/Tr.h"
#include "widgets/LayoutSize.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace app {

QPushButton* LibraryButton(QWidget* parent, const char* id, const char* text)
{
    auto* button = Kept(new QPushButton(parent), text);
    button->setObjectName(id);
    return button;
}

QLabel* LibraryHeading(QWidget* parent, const char* text, int pixelSize)
{
    auto* label = new QLabel(parent);
    widgets::KeepTranslated(*label, text, TableWords());
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    // Zero or a negative size leaves the height alone; the bold set above applies either way.
    if (pixelSize > 0)
        widgets::SetLayoutFontHeight(*label, pixelSize);
    return label;
}

namespace {

// Draws its own lines: under a style sheet its content would keep the font it had when the
// screen scale changes.
class Band final : public QFrame {
public:
    explicit Band(QWidget* parent) : QFrame(parent)
    {
        setObjectName("band");
        // Margins as wide as the lines keep a layout inside the band from covering them.
        setContentsMargins(kLine, kLine, kLine, kLine);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QRect all = rect();
        const QColor grey(89, 89, 89);
        painter.fillRect(QRect(0, 0, all.width(), kLine), grey);
        // The far edges start one line width inside: at height 100 this fills rows 97 to 99.
        painter.fillRect(QRect(0, all.height() - kLine, all.width(), kLine), grey);
        painter.fillRect(QRect(0, 0, kLine, all.height()), grey);
        painter.fillRect(QRect(all.width() - kLine, 0, kLine, all.height()), grey);
    }

private:
    static constexpr int kLine = 3;
};

} // namespace

QFrame* LibraryBand(QWidget* parent) { return new Band(parent); }

} // namespace app
