#pragma once

// The error mark of a GUI object: with the error flag the image "warning2.png" (or the text
// "ERR" when it cannot be loaded) at the top right corner of the object's widget, taking mouse
// clicks; without it nothing, letting the mouse through. Its label is made the first time it is
// needed: most objects never show an error, and a label for each would be a large part of a
// page's widgets. GUI thread only.

#include <functional>
#include <memory>

class QWidget;

namespace guiobj {

class MyInfoLabel;

inline constexpr const char* kErrorMarkImage = "warning2.png";

class ErrorMark {
public:
    // owner: the object's widget, which the label sits in; action: what a Shift right click on
    // the shown mark runs (the object's error list).
    ErrorMark(QWidget& owner, std::function<void()> action);
    ~ErrorMark();
    ErrorMark(const ErrorMark&) = delete;
    ErrorMark& operator=(const ErrorMark&) = delete;

    // Shows the mark while flags hold DispatchFlag::ErrorMark, clears it otherwise.
    void Show(int flags);
    // True while the mark shows something.
    bool IsShown() const;
    // The mark's label, made when first asked for.
    MyInfoLabel& Label();

private:
    QWidget& owner_;
    std::function<void()> action_;
    std::unique_ptr<MyInfoLabel> label_;
};

} // namespace guiobj
