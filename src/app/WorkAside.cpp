#include "app/WorkAside.h"

#include <QEventLoop>
#include <QGuiApplication>
#include <QProgressDialog>

#include <thread>

namespace app {

namespace {
constexpr int kShowAfterMs = 250;

// The busy cursor over every window of the program while it lives.
class BusyEverywhere {
public:
    BusyEverywhere() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyEverywhere() { QGuiApplication::restoreOverrideCursor(); }
    BusyEverywhere(const BusyEverywhere&) = delete;
    BusyEverywhere& operator=(const BusyEverywhere&) = delete;
};
} // namespace

void RunWhileAnswering(QWidget& window, const QString& text, const std::function<void()>& work)
{
    QProgressDialog progress(text, QString(), 0, 0, &window);
    progress.setObjectName("WorkProgress");
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(kShowAfterMs);
    const BusyEverywhere busy;
    QEventLoop answering;
    // The loop ends with the call the worker posts last; the worker is joined after it.
    const std::jthread worker([&work, &answering] {
        work();
        QMetaObject::invokeMethod(&answering, &QEventLoop::quit, Qt::QueuedConnection);
    });
    answering.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace app
