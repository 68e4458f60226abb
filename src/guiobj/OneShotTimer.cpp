/*
 * Wraps a single-shot QTimer whose timeout handler, connected once, calls whichever callback the
 * last Start stored.
 */
#include "guiobj/OneShotTimer.h"

#include <QTimer>

namespace guiobj {

namespace {

class GuiOneShotTimer : public OneShotTimer {
public:
    GuiOneShotTimer()
    {
        timer.setSingleShot(true);
        // Capturing this is sound because the timer is a member: its connection ends with the
        // object.
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (fire)
                fire();
        });
    }

    void Start(int milliseconds, std::function<void()> newFire) override
    {
        fire = std::move(newFire);
        // Starting a running QTimer restarts its interval, which drops the earlier run.
        timer.start(milliseconds);
    }
    bool IsPending() const override { return timer.isActive(); }

private:
    QTimer timer;
    std::function<void()> fire;
};

} // namespace

std::unique_ptr<OneShotTimer> MakeGuiOneShotTimer() { return std::make_unique<GuiOneShotTimer>(); }

} // namespace guiobj
