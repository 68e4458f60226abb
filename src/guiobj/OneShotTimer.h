#pragma once

// A restartable one-shot timer: Start replaces a pending run, so a burst of starts fires once,
// the given time after the last. The default runs on a QTimer of the GUI thread; tests give
// objects their own clock. GUI thread only.

#include <functional>
#include <memory>

namespace guiobj {

class OneShotTimer {
public:
    virtual ~OneShotTimer() = default;
    virtual void Start(int milliseconds, std::function<void()> fire) = 0;
    virtual bool IsPending() const = 0;
};

std::unique_ptr<OneShotTimer> MakeGuiOneShotTimer();

} // namespace guiobj
