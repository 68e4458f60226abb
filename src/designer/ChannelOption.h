#pragma once

// One channel option of a device tile in grouping mode: a checkable button drawn as its look
// (normal, hot, checked in its channel's colour, disabled) scaled to the button, with the
// channel's number on top in a size that fits the button, however small the tile is drawn.
// GUI thread only.

#include <QImage>
#include <QToolButton>

namespace designer {

class ChannelOption : public QToolButton {
public:
    // channel counts from 0; the caption is channel + 1.
    explicit ChannelOption(int channel, QWidget* parent = nullptr);

    // The look while checked: the channel's colour (eight, then they repeat).
    const QImage& CheckedLook() const { return checked_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage& currentLook() const;

    QImage normal_;
    QImage hot_;
    QImage checked_;
    QImage disabled_;
};

} // namespace designer
