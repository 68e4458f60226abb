#include "guiobj/DeliveryMailbox.h"

#include "model/DispatchFlags.h"
#include "model/ObjectO.h"

#include <QCoreApplication>
#include <QThread>

namespace guiobj {

struct DeliveryMailbox::Waiting {
    DeliveryTarget* target = nullptr;
    int device = 0;
    uint32_t key = 0;
    std::unique_ptr<model::ObjectO> object;
    int flags = 0;
};

DeliveryMailbox::DeliveryMailbox() = default;

DeliveryMailbox::~DeliveryMailbox() = default;

bool DeliveryMailbox::OnGuiThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

void DeliveryMailbox::Post(DeliveryTarget& target, int device, const model::ObjectO& object, int flags)
{
    std::unique_ptr<model::ObjectO> copy = object.Clone();
    std::lock_guard lock(mutex_);
    bool merged = false;
    for (Waiting& waiting : waiting_) {
        if (waiting.target != &target || waiting.device != device || waiting.key != object.Key())
            continue;
        flags |= waiting.flags & model::DispatchFlag::FullUpdate;
        waiting.object = std::move(copy);
        waiting.flags = flags;
        merged = true;
        break;
    }
    if (!merged)
        waiting_.push_back({&target, device, object.Key(), std::move(copy), flags});
    if (posted_)
        return;
    posted_ = true;
    QMetaObject::invokeMethod(&context_, [this] { drain(); }, Qt::QueuedConnection);
}

void DeliveryMailbox::Discard(const DeliveryTarget& target, int device, uint32_t key)
{
    std::lock_guard lock(mutex_);
    std::erase_if(waiting_, [&](const Waiting& waiting) {
        return waiting.target == &target && waiting.device == device && waiting.key == key;
    });
}

void DeliveryMailbox::drain()
{
    std::vector<Waiting> taken;
    {
        std::lock_guard lock(mutex_);
        taken.swap(waiting_);
        posted_ = false;
    }
    for (Waiting& waiting : taken)
        waiting.target->Deliver(waiting.device, *waiting.object, waiting.flags);
}

} // namespace guiobj
