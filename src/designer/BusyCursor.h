#pragma once

// The busy cursor over every window of the program while the work of one scope runs on the GUI
// thread (a picture decoded and encoded, for one): the user sees that the window waits.

#include <QGuiApplication>

namespace designer {

class BusyCursor {
public:
    BusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace designer
