/*
 * Carries functions from any thread to the GUI thread through the event queue of a QObject that
 * lives there.
 */
#include "app/QtGuiExecutor.h"

#include <QMetaObject>
#include <QPointer>
#include <QTimer>

namespace app {

QtGuiExecutor::QtGuiExecutor() : guiThread_(std::this_thread::get_id()) {}

QtGuiExecutor::~QtGuiExecutor() = default;

void QtGuiExecutor::Post(int delayMs, std::function<void()> function)
{
    QObject* context = &context_;
    // Queued even without a delay, so the function does not run inside Post; a delay starts
    // counting when this call is served.
    QMetaObject::invokeMethod(
        context,
        [context, delayMs, function = std::move(function)]() mutable {
            if (delayMs <= 0)
                function();
            else
                QTimer::singleShot(delayMs, context, std::move(function));
        },
        Qt::QueuedConnection);
}

bool QtGuiExecutor::IsGuiThread() const { return std::this_thread::get_id() == guiThread_; }

} // namespace app
