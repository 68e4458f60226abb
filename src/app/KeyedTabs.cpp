#include "app/KeyedTabs.h"

#include "app/NameOrder.h"

#include <QColor>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>

namespace app {

namespace {

// A page has no size of its own: its objects sit at fixed page coordinates, so the page reaches
// as far as they do.
QSize PageExtent(const QWidget& page)
{
    const QRect objects = page.childrenRect();
    return objects.isValid() ? QSize(objects.right() + 1, objects.bottom() + 1) : page.size();
}

} // namespace

KeyedTabs::KeyedTabs(QTabWidget& tabs) : tabs_(tabs)
{
    // The tab widget switches its pages from the bar's signal first; this follows after.
    QObject::connect(tabs_.tabBar(), &QTabBar::currentChanged, &tabs_, [this] { FollowCurrent(); });
}

// The page shown gets its updates back, the one shown before has them off again.
void KeyedTabs::FollowCurrent()
{
    QWidget* current = tabs_.currentWidget();
    if (adding_ || shown_ == current)
        return;
    if (shown_ && tabs_.indexOf(shown_) >= 0)
        shown_->setUpdatesEnabled(false);
    shown_ = current;
    if (current)
        current->setUpdatesEnabled(true);
    if (current && shown_action_)
        shown_action_(Current());
}

QWidget* KeyedTabs::PlaceholderPage(const char* name, int width, int height, const QString& hint)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    page->resize(width, height);
    auto* rectangle = new QWidget(page);
    rectangle->setObjectName("dv___0");
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rectangle);
    auto* text = new QLabel(hint, rectangle);
    text->setObjectName("hint");
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    auto* inner = new QHBoxLayout(rectangle);
    inner->addWidget(text);
    return page;
}

void KeyedTabs::AddPlaceholder(QWidget* page, const QString& caption)
{
    const int index = tabs_.addTab(page, caption.isEmpty() ? QStringLiteral(" ") : caption);
    tabs_.tabBar()->setTabData(index, 0);
    FollowCurrent();
}

// An empty untitled first tab before every page says nothing: the placeholder shows only while
// it is the one tab.
void KeyedTabs::showPlaceholderWhenAlone()
{
    const int placeholder = IndexOf(0);
    if (placeholder >= 0)
        tabs_.setTabVisible(placeholder, tabs_.count() == 1);
}

int KeyedTabs::IndexOf(int key) const
{
    for (int i = 0; i < tabs_.count(); ++i)
        if (tabs_.tabBar()->tabData(i).toInt() == key)
            return i;
    return -1;
}

void KeyedTabs::Add(int key, QWidget& page, const std::string& caption) { addTab(key, &page, caption); }

void KeyedTabs::Add(int key, const std::string& caption) { addTab(key, nullptr, caption); }

void KeyedTabs::addTab(int key, QWidget* page, const std::string& caption)
{
    int index = IndexOf(key);
    if (index < 0) {
        auto* scroller = new QScrollArea;
        scroller->setObjectName(QStringLiteral("dv_%1_scroll").arg(key));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setWidgetResizable(false);
        if (page) {
            scroller->setObjectName(page->objectName() + QStringLiteral("_scroll"));
            page->resize(PageExtent(*page));
            scroller->setWidget(page);
        }
        if (tabs_.count() > 0)
            scroller->setUpdatesEnabled(false); // a tab added behind the one shown
        // Followed once the tab has its key.
        adding_ = true;
        index = tabs_.insertTab(placesOf(QString::fromStdString(caption), -1).second, scroller,
                                QString::fromStdString(caption));
        adding_ = false;
        tabs_.tabBar()->setTabData(index, key);
        FollowCurrent();
        // A shown bar lays out its tabs and keeps the current one in sight as a tab comes.
        if (pauses_ == 0 && !tabs_.tabBar()->isVisible())
            scrollToCurrent();
    }
    tabs_.tabBar()->setTabData(index, key);
    setText(index, caption);
    showPlaceholderWhenAlone();
}

// The first and the last place a tab with this caption may take among the keyed tabs, which
// follow the placeholder in the order of their captions: after the tabs whose captions come
// before it, up to after those of the same caption. The tab at index skip (-1: none) is left out.
std::pair<int, int> KeyedTabs::placesOf(const QString& caption, int skip) const
{
    std::pair<int, int> places{0, 0};
    for (int i = 0; i < tabs_.count(); ++i) {
        if (i == skip)
            continue;
        const bool placeholder = tabs_.tabBar()->tabData(i).toInt() == 0;
        if (placeholder || ComesBefore(tabs_.tabText(i), caption))
            ++places.first;
        if (placeholder || !ComesBefore(caption, tabs_.tabText(i)))
            ++places.second;
    }
    return places;
}

// The tab widget lays out its tabs again on every text; while paused, the bar only marks its
// layout stale, and the end of the pause lays it out once.
void KeyedTabs::setText(int index, const std::string& caption)
{
    const QString text = QString::fromStdString(caption);
    if (text == tabs_.tabText(index))
        return;
    if (pauses_ > 0)
        tabs_.tabBar()->setTabText(index, text);
    else
        tabs_.setTabText(index, text);
    // A renamed tab moves to its place, among those of its caption it stays; the tab shown stays
    // the one shown.
    const auto [first, last] = placesOf(text, index);
    if (index < first || index > last) {
        tabs_.tabBar()->moveTab(index, index < first ? first : last);
        if (pauses_ == 0)
            scrollToCurrent();
    }
}

bool KeyedTabs::SetPage(int key, QWidget& page)
{
    const int index = IndexOf(key);
    auto* scroller = index > 0 ? qobject_cast<QScrollArea*>(tabs_.widget(index)) : nullptr;
    if (!scroller || scroller->widget())
        return false;
    scroller->setObjectName(page.objectName() + QStringLiteral("_scroll"));
    page.resize(PageExtent(page));
    scroller->setWidget(&page);
    return true;
}

void KeyedTabs::FitPage(int key)
{
    const int index = IndexOf(key);
    auto* scroller = index >= 0 ? qobject_cast<QScrollArea*>(tabs_.widget(index)) : nullptr;
    if (QWidget* page = scroller ? scroller->widget() : nullptr)
        page->resize(PageExtent(*page));
}

void KeyedTabs::SetText(int key, const std::string& caption)
{
    const int index = IndexOf(key);
    if (index > 0)
        setText(index, caption);
}

void KeyedTabs::SetTextColor(int key, const QColor& color)
{
    const int index = IndexOf(key);
    if (index >= 0)
        tabs_.tabBar()->setTabTextColor(index, color);
}

void KeyedTabs::Remove(int key)
{
    const int index = IndexOf(key);
    if (index <= 0)
        return;
    auto* scroller = qobject_cast<QScrollArea*>(tabs_.widget(index));
    tabs_.removeTab(index);
    showPlaceholderWhenAlone();
    if (!scroller)
        return;
    // The caller keeps the page: take it out before the scroll area goes.
    QWidget* page = scroller->takeWidget();
    if (page)
        page->setParent(nullptr);
    delete scroller;
}

int KeyedTabs::Current() const
{
    const int index = tabs_.currentIndex();
    return index < 0 ? 0 : tabs_.tabBar()->tabData(index).toInt();
}

void KeyedTabs::Show(int key)
{
    const int index = IndexOf(key);
    if (index >= 0)
        tabs_.setCurrentIndex(index);
}

KeyedTabs::LayoutPause::LayoutPause(KeyedTabs& tabs) : tabs_(tabs) { tabs_.Pause(); }

KeyedTabs::LayoutPause::~LayoutPause() { tabs_.Resume(); }

// A hidden tab bar only marks its layout stale, and the tab widget does not ask a hidden bar for
// its size.
void KeyedTabs::Pause()
{
    if (pauses_++ > 0)
        return;
    barHidden_ = tabs_.tabBar()->isHidden();
    if (!barHidden_)
        tabs_.tabBar()->hide();
}

void KeyedTabs::Resume()
{
    if (--pauses_ > 0 || barHidden_)
        return;
    tabs_.tabBar()->show();
    // The tab widget places its bar and pages on a resize; its size is unchanged.
    QResizeEvent placeAgain(tabs_.size(), tabs_.size());
    QCoreApplication::sendEvent(&tabs_, &placeAgain);
    scrollToCurrent();
}

// A bar with more tabs than room scrolls its tabs; the one shown is scrolled into sight, as the
// bar does when it is resized (its tabs may have moved or come while it was hidden).
void KeyedTabs::scrollToCurrent()
{
    QTabBar& bar = *tabs_.tabBar();
    QResizeEvent sameSize(bar.size(), bar.size());
    QCoreApplication::sendEvent(&bar, &sameSize);
}

int KeyedTabs::Count() const { return tabs_.count(); }

} // namespace app
