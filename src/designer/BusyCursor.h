#pragma once

// The busy cursor over a widget (the designer's sheet) while at least one BusyCursor for it
// lives: the user sees that the sheet works on something (a picture taken in) while the window
// goes on answering. Several may overlap; the widget's own cursor comes back when the last goes.
// GUI thread only; a BusyCursor may end before or after its widget is destroyed, never while it is.

#include <QPointer>
#include <QWidget>

namespace designer {

class BusyCursor {
public:
    // Over nothing when over is null.
    explicit BusyCursor(QWidget* over);
    ~BusyCursor();
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    QPointer<QWidget> over_;
};

} // namespace designer
