#pragma once

// Values that reach a GUI object on a worker thread wait here until the GUI thread takes them
// (model::ValueMailbox: per (device, object key, receiver) only the newest); one posted call
// drains everything waiting. The posted call dies with the mailbox, so a destroyed object never
// receives what was still waiting.
//
// Threading: Post may be called on any thread while the mailbox lives (the dispatch hub
// guarantees that for a subscriber's OnDispatch); Discard, and the delivery, run on the GUI
// thread. Create and destroy the mailbox on the GUI thread.

#include "model/ValueMailbox.h"

#include <QObject>

namespace guiobj {

// A receiver of waiting values, called on the GUI thread.
class DeliveryTarget {
public:
    virtual void Deliver(int device, const model::ObjectO& object, int flags) = 0;

protected:
    ~DeliveryTarget() = default;
};

class DeliveryMailbox {
public:
    DeliveryMailbox();
    ~DeliveryMailbox();
    DeliveryMailbox(const DeliveryMailbox&) = delete;
    DeliveryMailbox& operator=(const DeliveryMailbox&) = delete;

    // Keeps a copy of object for target, replacing an older one of the same (device, key).
    void Post(DeliveryTarget& target, int device, const model::ObjectO& object, int flags);
    // Drops what waits for (target, device, key): a newer value is being delivered directly.
    void Discard(const DeliveryTarget& target, int device, uint32_t key);

    static bool OnGuiThread();

private:
    void drain();

    QObject context_;
    model::ValueMailbox<DeliveryTarget> waiting_;
};

} // namespace guiobj
