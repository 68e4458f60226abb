#include "widgets/LayoutSize.h"

#include "widgets/ControlConstants.h"

#include <QApplication>
#include <QEvent>
#include <QFontInfo>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

constexpr const char* kKeeperName = "layoutSize";
constexpr const char* kMinimumKeeperName = "layoutMinimum";
constexpr const char* kFontKeeperName = "layoutFont";

// Layouts keep the sizes of their items until told: after a font change every nested layout
// must measure again.
void invalidateAll(QLayout& layout)
{
    layout.invalidate();
    for (int i = 0; i < layout.count(); ++i)
        if (QLayout* nested = layout.itemAt(i)->layout())
            invalidateAll(*nested);
}

// Keeps a widget's font height in layout units as the standard font changes.
class LayoutFontKeeper : public QObject {
public:
    LayoutFontKeeper(QWidget& widget, int layoutPixels) : QObject(&widget), widget_(widget), layoutPixels_(layoutPixels)
    {
        setObjectName(kFontKeeperName);
        // A widget whose font is set keeps it when the standard font changes; its window hears.
        window_ = widget.window();
        window_->installEventFilter(this);
        Apply();
    }

    void Set(int layoutPixels)
    {
        layoutPixels_ = layoutPixels;
        Apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::FontChange)
            Apply();
        return false;
    }

    // Sets the height the standard font gives; nothing when the font has it already.
    void Apply()
    {
        const int pixels = static_cast<int>(std::lround(layoutPixels_ * LayoutZoom(QApplication::font())));
        if (widget_.font().pixelSize() == pixels && widget_.font().resolveMask() & QFont::SizeResolved)
            return;
        QFont font = widget_.font();
        font.setPixelSize(pixels);
        widget_.setFont(font);
    }

private:
    QWidget& widget_;
    QPointer<QWidget> window_;
    int layoutPixels_;
};

// Keeps a widget's least size in layout units as its font changes.
class LayoutMinimumKeeper : public QObject {
public:
    explicit LayoutMinimumKeeper(QWidget& widget) : QObject(&widget), widget_(widget)
    {
        setObjectName(kMinimumKeeperName);
        widget.installEventFilter(this);
    }

    void Set(QSize layoutSize)
    {
        layoutSize_ = layoutSize;
        apply();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &widget_ && event->type() == QEvent::FontChange)
            apply();
        return false;
    }

private:
    void apply()
    {
        const double zoom = LayoutZoom(widget_.font());
        widget_.setMinimumSize(static_cast<int>(std::lround(layoutSize_.width() * zoom)),
                               static_cast<int>(std::lround(layoutSize_.height() * zoom)));
    }

    QWidget& widget_;
    QSize layoutSize_;
};

// Runs a fit whenever its widget's font changes.
class FontFitKeeper : public QObject {
public:
    FontFitKeeper(QWidget& widget, std::function<void()> fit) : QObject(&widget), widget_(widget), fit_(std::move(fit))
    {
        widget.installEventFilter(this);
        fit_();
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // New words need other sizes as a new font does.
        if (watched == &widget_ && (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange))
            fit_();
        return false;
    }

private:
    QWidget& widget_;
    std::function<void()> fit_;
};

// Keeps a window's layout size and applies it again when the window's font changes. A child of
// the window, so it goes with it.
class LayoutSizeKeeper : public QObject {
public:
    explicit LayoutSizeKeeper(QWidget& window) : QObject(&window), window_(window)
    {
        setObjectName(kKeeperName);
        window.installEventFilter(this);
    }

    void Set(QSize layoutSize, LayoutSizing sizing)
    {
        layoutSize_ = layoutSize;
        sizing_ = sizing;
        apply(true);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The children have taken the new font before the window hears of it.
        if (watched == &window_ && event->type() == QEvent::FontChange)
            apply(false);
        // The window hears of new words before its children fit them: it is measured once they have.
        else if (watched == &window_ && event->type() == QEvent::LanguageChange)
            QTimer::singleShot(0, this, [this] { apply(false); });
        else if (watched == &window_ && event->type() == QEvent::Show) {
            KeepOnScreen(window_);
            // Once the window system has framed it.
            QTimer::singleShot(0, this, [this] { KeepOnScreen(window_); });
        }
        return false;
    }

private:
    // The zoomed layout size, as far as the screen holds it, and at least what the content needs.
    void apply(bool first)
    {
        // Headings and hints may hear of the font after the window: they take theirs first, so
        // that the content is measured as it will show.
        for (QObject* keeper : window_.findChildren<QObject*>(kFontKeeperName))
            static_cast<LayoutFontKeeper*>(keeper)->Apply();
        if (QLayout* layout = window_.layout())
            invalidateAll(*layout);
        const double zoom = LayoutZoom(window_.font());
        QSize zoomed(static_cast<int>(std::lround(layoutSize_.width() * zoom)),
                     static_cast<int>(std::lround(layoutSize_.height() * zoom)));
        const QSize room = ClientRoom(window_).size();
        const QSize least = zoomed.expandedTo(window_.minimumSizeHint()).boundedTo(room);
        if (sizing_ == LayoutSizing::Fixed) {
            window_.setFixedSize(least);
        } else {
            window_.setMinimumSize(least);
            window_.resize(first ? least : window_.size().expandedTo(least).boundedTo(room));
        }
        if (window_.isVisible())
            KeepOnScreen(window_);
    }

    QWidget& window_;
    QSize layoutSize_;
    LayoutSizing sizing_ = LayoutSizing::Least;
};

} // namespace

QRect ClientRoom(const QWidget& window)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // The window system frames a window some time after it is shown; until then its parent's
    // frame tells.
    const auto marginsOf = [](const QWidget& framed) {
        const QRect frame = framed.frameGeometry();
        const QRect client = framed.geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    QMargins margins = window.isVisible() ? marginsOf(window) : QMargins();
    const QWidget* parent = window.parentWidget() ? window.parentWidget()->window() : nullptr;
    if (margins.isNull() && parent && parent->isVisible())
        margins = marginsOf(*parent);
    return screen->availableGeometry().marginsRemoved(margins);
}

void KeepOnScreen(QWidget& window)
{
    const QRect room = ClientRoom(window);
    // A least size taken before the window's frame was known may be too large for the room.
    if (const QSize least = window.minimumSize().boundedTo(room.size()); least != window.minimumSize())
        window.setMinimumSize(least);
    const QSize size = window.size().boundedTo(room.size());
    if (size != window.size())
        window.resize(size);
    const QRect client = window.geometry();
    const QPoint inside(std::clamp(client.left(), room.left(), room.right() + 1 - size.width()),
                        std::clamp(client.top(), room.top(), room.bottom() + 1 - size.height()));
    if (inside != client.topLeft())
        window.move(inside + window.pos() - client.topLeft());
}

void SetLayoutMinimumSize(QWidget& widget, QSize layoutSize)
{
    auto* keeper = static_cast<LayoutMinimumKeeper*>(
        widget.findChild<QObject*>(kMinimumKeeperName, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new LayoutMinimumKeeper(widget);
    keeper->Set(layoutSize);
}

void SetLayoutFontHeight(QWidget& widget, int layoutPixels)
{
    if (auto* keeper = widget.findChild<QObject*>(kFontKeeperName, Qt::FindDirectChildrenOnly))
        static_cast<LayoutFontKeeper*>(keeper)->Set(layoutPixels);
    else
        new LayoutFontKeeper(widget, layoutPixels);
}

void FitWithFont(QWidget& widget, std::function<void()> fit) { new FontFitKeeper(widget, std::move(fit)); }

double LayoutZoom(const QFont& font)
{
    return std::max(1.0, QFontInfo(font).pixelSize() / double(kLayoutFontHeight));
}

void SetLayoutSize(QWidget& window, QSize layoutSize, LayoutSizing sizing)
{
    auto* keeper = static_cast<LayoutSizeKeeper*>(window.findChild<QObject*>(kKeeperName, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new LayoutSizeKeeper(window);
    keeper->Set(layoutSize, sizing);
}

} // namespace widgets
