#pragma once

// The skin's application style: the base style (Fusion, which follows the palette on every
// platform) with the skin's control images for check and option boxes, arrows, spin buttons and
// scroll bars. GUI thread only.

#include <QProxyStyle>

namespace app {

class SkinStyle : public QProxyStyle {
    Q_OBJECT
public:
    SkinStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;

private:
    void drawSpinButtons(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
    void drawScrollBar(const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const;
};

// Makes a SkinStyle the application style unless it already is.
void InstallSkinStyle();

} // namespace app
