#pragma once

// Steps run in turn while a command runs its own modal loop (a dialog's exec): every 20 ms the
// current step runs until it reports done, then the next one. A test starts the steps, runs the
// command, and checks afterwards that every step ran. A step that opens another modal loop queues
// that action: no step runs while one is still running. Steps left after 20 s reject the modal
// dialogs still open, so that a test fails instead of hanging.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

#include <deque>
#include <functional>

class ModalSteps {
public:
    using Step = std::function<bool()>;

    explicit ModalSteps(std::deque<Step> steps) : steps_(std::move(steps))
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        started_.start();
        timer_.start();
    }

    bool AllRan() const { return steps_.empty(); }

private:
    static constexpr int kGiveUpMs = 20000;

    void tick()
    {
        if (started_.elapsed() > kGiveUpMs) {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                dialog->reject();
            return;
        }
        while (!steps_.empty() && steps_.front()())
            steps_.pop_front();
        if (steps_.empty())
            timer_.stop();
    }

    QTimer timer_;
    QElapsedTimer started_;
    std::deque<Step> steps_;
};
