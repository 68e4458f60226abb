#pragma once

// The note on the device whose page is shown, in a line of its own above the device tabs: the
// device is loading its values, its readings are older than its link's answer bound, or why it is
// not online (a refused load, an unconfirmed preset, a firmware update that stopped part way or
// could not reach it). It takes the width of the pages' pane and wraps its text there, so that it
// shows the whole of it, the device's name included, in any language and at any screen scale, and
// covers nothing: neither the pages nor any device's tab. GUI thread only.

#include <QLabel>

namespace app {

class LoadingNote final : public QLabel {
public:
    explicit LoadingNote(QWidget* parent = nullptr);

    // Shows text; an empty one hides the note.
    void Say(const QString& text);
};

} // namespace app
