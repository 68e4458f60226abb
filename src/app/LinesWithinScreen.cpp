#include "app/LinesWithinScreen.h"

#include "widgets/LayoutSize.h"

#include <QEvent>
#include <QLayout>
#include <QMessageBox>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace app {

namespace {

QString Compose(const QString& text, const QStringList& lines, int named)
{
    QStringList shown = lines.mid(0, named);
    if (named < lines.size())
        shown << QStringLiteral("(+%1)").arg(lines.size() - named);
    return shown.isEmpty() ? text : text + QStringLiteral("\n\n") + shown.join(QLatin1Char('\n'));
}

// The height the box's details add when they open; 0 without details.
int DetailsHeight(const QMessageBox& box)
{
    const auto* details = box.findChild<QTextEdit*>();
    if (!details || !details->parentWidget())
        return 0;
    return details->parentWidget()->sizeHint().height() + std::max(0, box.layout()->spacing());
}

// Takes lines off the box's text until it fits its screen. A shown message box sets its own size
// from its text, so the fit runs once the box is up.
class LineFitter : public QObject {
public:
    LineFitter(QMessageBox& box, QString text, QStringList lines, int named)
        : QObject(&box), box_(box), text_(std::move(text)), lines_(std::move(lines)), named_(named)
    {
        box.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != &box_)
            return false;
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { fit(); });
        // Its details opened: the grown box moves onto the screen.
        else if (event->type() == QEvent::Resize && box_.isVisible())
            QTimer::singleShot(0, this, [this] { widgets::KeepOnScreen(box_); });
        return false;
    }

private:
    void fit()
    {
        // The box's height is its fixed size, set again with every text.
        const auto tooHigh = [this] {
            return box_.minimumHeight() + DetailsHeight(box_) > widgets::ClientRoom(box_).height();
        };
        while (named_ > 0 && tooHigh()) {
            --named_;
            if (box_.detailedText().isEmpty())
                box_.setDetailedText(lines_.join(QLatin1Char('\n')));
            box_.setText(Compose(text_, lines_, named_));
        }
        widgets::KeepOnScreen(box_);
    }

    QMessageBox& box_;
    const QString text_;
    const QStringList lines_;
    int named_;
};

} // namespace

void NameLinesWithinScreen(QMessageBox& box, const QString& text, const QStringList& lines, int most)
{
    const int named = std::min<int>(most, int(lines.size()));
    box.setText(Compose(text, lines, named));
    if (named < lines.size())
        box.setDetailedText(lines.join(QLatin1Char('\n')));
    new LineFitter(box, text, lines, named);
}

} // namespace app
