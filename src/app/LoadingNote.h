#pragma once

// A note in the top right corner of a device page's scroll area: the device is loading its
// values, so what the page shows is not yet what the device holds. It stands over the page, keeps
// to the corner of the visible part as the area changes size, and lets the pointer through to
// the page. GUI thread only.

#include <QLabel>

class QScrollArea;

namespace app {

class LoadingNote final : public QLabel {
public:
    LoadingNote(QScrollArea& area, const QString& text);
    // The note of an area; null when it has none.
    static LoadingNote* Of(const QScrollArea& area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void place();

    QScrollArea& area_;
};

} // namespace app
