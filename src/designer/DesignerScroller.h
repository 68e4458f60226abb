#pragma once

// The scroll container of the designer's sheet: scroll bars around the canvas, and the view's
// size reported whenever it is laid out (the designer's smallest zoom follows it). The view is
// the room the sheet may fill without scroll bars, so it does not change with the scroll bars the
// sheet of the moment needs. GUI thread only.

#include <QScrollArea>

#include <functional>

namespace designer {

class DesignerScroller : public QScrollArea {
public:
    explicit DesignerScroller(QWidget* parent = nullptr);

    std::function<void(QSize view)> WhenResize;
    // The room the sheet may fill without scroll bars.
    QSize View() const { return maximumViewportSize(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace designer
