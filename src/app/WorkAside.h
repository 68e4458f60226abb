#pragma once

// Work of seconds that the GUI thread waits for (a large system file read and parsed) run on a
// worker while the window answers: it paints, and its timers and posted calls (devices' replies)
// run, while the user's input waits until the work is done, so that no second command starts
// meanwhile. The busy cursor shows over the program's windows, and a progress window shows text
// once the work lasts a quarter of a second. Called on the GUI thread; returns once the work is
// done. The work must not touch widgets.

#include <QString>

#include <functional>

class QWidget;

namespace app {

void RunWhileAnswering(QWidget& window, const QString& text, const std::function<void()>& work);

} // namespace app
