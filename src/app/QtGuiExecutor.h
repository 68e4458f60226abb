#pragma once

// The GUI thread for the logic layers: posted functions run on it in order, after their delay.
// Construct on the GUI thread; any thread may post. Functions posted after the executor is
// gone are dropped.

#include "device/GuiExecutor.h"

#include <QObject>

#include <thread>

namespace app {

class QtGuiExecutor : public device::GuiExecutor {
public:
    QtGuiExecutor();
    ~QtGuiExecutor() override;

    void Post(int delayMs, std::function<void()> function) override;
    bool IsGuiThread() const override;
    QObject* Context() { return &context_; }

private:
    QObject context_;
    std::thread::id guiThread_;
};

} // namespace app
