#pragma once

// The scroll container of the designer's sheet: scroll bars around the canvas, and the view's
// size reported whenever it is laid out (the designer's smallest zoom follows it).
// GUI thread only.

#include <QScrollArea>

#include <functional>

namespace designer {

class DesignerScroller : public QScrollArea {
public:
    explicit DesignerScroller(QWidget* parent = nullptr);

    std::function<void(QSize view)> WhenResize;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace designer
