#pragma once

// A one-line text field of a device page: Enter hands the keyboard focus to the parent, and
// losing the focus reports WhenLostFocus, so the entry is committed either way.
// GUI thread only.

#include <QLineEdit>

#include <functional>

namespace guiobj {

class TextLineEdit : public QLineEdit {
public:
    explicit TextLineEdit(QWidget* parent = nullptr) : QLineEdit(parent) {}

    std::function<void()> WhenLostFocus;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
};

} // namespace guiobj
