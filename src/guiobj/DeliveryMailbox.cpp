/*
 * Hands values from worker threads to the GUI thread: Post stores them and queues drain, which
 * passes each to its receiver.
 */
#include "guiobj/DeliveryMailbox.h"

#include <QCoreApplication>
#include <QThread>

namespace guiobj {

DeliveryMailbox::DeliveryMailbox() = default;

DeliveryMailbox::~DeliveryMailbox() = default;

bool DeliveryMailbox::OnGuiThread()
{
    // Without an application there is no GUI thread, so the answer is false.
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void DeliveryMailbox::Post(DeliveryTarget& target, int device, const model::ObjectO& object, int flags)
{
    // The result of Post decides whether a drain must be queued. With context_ as receiver, the
    // call runs on the mailbox's own thread.
    if (waiting_.Post(target, device, object, flags))
        QMetaObject::invokeMethod(&context_, [this] { drain(); }, Qt::QueuedConnection);
}

void DeliveryMailbox::Discard(const DeliveryTarget& target, int device, uint32_t key)
{
    waiting_.Discard(target, device, key);
}

void DeliveryMailbox::drain()
{
    for (auto& waiting : waiting_.Take())
        waiting.receiver->Deliver(waiting.device, *waiting.object, waiting.flags);
}

} // namespace guiobj
