#pragma once

// The note at the right end of the device tab bar, in the bar's own row beside the tabs: the
// device whose page is shown is loading its values, or its readings are older than its link's
// answer bound, so what the page shows is not yet what the device holds. Standing outside the
// pages, it covers nothing of any of them at any screen scale. It is as high as the tabs and
// wide enough for its whole text. GUI thread only.

#include <QLabel>

class QTabWidget;

namespace app {

class LoadingNote final : public QLabel {
public:
    // Becomes the tab widget's top right corner widget, which the tab widget owns.
    explicit LoadingNote(QTabWidget& tabs);

    // Shows text; an empty one hides the note.
    void Say(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QTabWidget& tabs_;
};

} // namespace app
