#include "app/KeyedTabs.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QTabWidget>

namespace app {

QWidget* KeyedTabs::PlaceholderPage(const char* name, int width, int height)
{
    auto* page = new QWidget;
    page->setObjectName(name);
    page->resize(width, height);
    auto* rectangle = new QWidget(page);
    rectangle->setObjectName("dv___0");
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(rectangle);
    return page;
}

void KeyedTabs::AddPlaceholder(QWidget* page)
{
    const int index = tabs_.addTab(page, QStringLiteral(" "));
    tabs_.tabBar()->setTabData(index, 0);
}

int KeyedTabs::IndexOf(int key) const
{
    for (int i = 0; i < tabs_.count(); ++i)
        if (tabs_.tabBar()->tabData(i).toInt() == key)
            return i;
    return -1;
}

void KeyedTabs::Add(int key, QWidget& page, const std::string& caption)
{
    int index = IndexOf(key);
    if (index < 0)
        index = tabs_.addTab(&page, QString::fromStdString(caption));
    tabs_.tabBar()->setTabData(index, key);
    tabs_.setTabText(index, QString::fromStdString(caption));
}

void KeyedTabs::SetText(int key, const std::string& caption)
{
    const int index = IndexOf(key);
    if (index > 0)
        tabs_.setTabText(index, QString::fromStdString(caption));
}

void KeyedTabs::Remove(int key)
{
    const int index = IndexOf(key);
    if (index <= 0)
        return;
    QWidget* page = tabs_.widget(index);
    tabs_.removeTab(index);
    page->setParent(nullptr);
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

int KeyedTabs::Count() const { return tabs_.count(); }

} // namespace app
