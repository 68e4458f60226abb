#pragma once

// The error mark of a GUI object: a small label that shows a warning image or "ERR" while an
// error is flagged. A right click with Shift held runs its action (the object's error list);
// any other click does nothing. While it shows nothing it lets the mouse through. GUI thread.

#include <QLabel>

#include <functional>

namespace guiobj {

class MyInfoLabel : public QLabel {
public:
    explicit MyInfoLabel(QWidget* parent = nullptr);

    std::function<void()> action;

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace guiobj
