#include "app/WorkAside.h"

#include <QEventLoop>
#include <QProgressDialog>

#include <thread>

namespace app {

namespace {
constexpr int kShowAfterMs = 250;
}

void RunWhileAnswering(QWidget& window, const QString& text, const std::function<void()>& work)
{
    QProgressDialog progress(text, QString(), 0, 0, &window);
    progress.setObjectName("WorkProgress");
    progress.setWindowModality(Qt::WindowModal);
    progress.setCancelButton(nullptr);
    progress.setMinimumDuration(kShowAfterMs);
    QEventLoop answering;
    // The loop ends with the call the worker posts last; the worker is joined after it.
    const std::jthread worker([&work, &answering] {
        work();
        QMetaObject::invokeMethod(&answering, &QEventLoop::quit, Qt::QueuedConnection);
    });
    answering.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace app
