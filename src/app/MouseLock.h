#pragma once

// The main window's mouse lock: while it is set, mouse input meant for the window and the
// widgets inside it is dropped, so that a second command cannot start while one runs. Windows of
// their own (the merge window, message boxes) keep their mouse. A plain flag, not a counter.
// Threading: GUI thread.

#include <QObject>

class QWidget;

namespace app {

class MouseLock final : public QObject {
public:
    explicit MouseLock(QWidget& window) : window_(window) {}
    ~MouseLock() override;

    void Set(bool on);
    bool IsSet() const { return set_; }

protected:
    bool eventFilter(QObject* target, QEvent* event) override;

private:
    QWidget& window_;
    bool set_ = false;
};

} // namespace app
