#pragma once

// Shows or clears a GUI object's error mark: with the error flag the image "warning2.png" (or
// the text "ERR" when it cannot be loaded) at the top right corner of the object's widget,
// taking mouse clicks; without it nothing, letting the mouse through. GUI thread only.

class QWidget;

namespace guiobj {

class MyInfoLabel;

inline constexpr const char* kErrorMarkImage = "warning2.png";

void ShowErrorMark(MyInfoLabel& label, QWidget& owner, int flags);
// True while the mark shows something.
bool IsErrorMarkShown(const MyInfoLabel& label);

} // namespace guiobj
