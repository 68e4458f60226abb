#pragma once

// Readers of the style attributes that buttons and edit fields share: plain-colour looks
// ("color1" to "color4"), style image sets ("Stylepath": a base path and up to four integers
// giving two hot spots), edge images and spin-button images. Images come from the image cache.
// GUI thread only.

#include "widgets/StyleLook.h"

#include <QColor>
#include <QPoint>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace guiobj {

class CInit;

// A "Stylepath" text: the base path and the hot spots (x1, y1) and (x2, y2), missing numbers 0.
struct StylePath {
    std::string base;
    QPoint hot1;
    QPoint hot2;
};
// Nothing when the text holds no item.
std::optional<StylePath> ParseStylePath(std::string_view text);

// An integer written as C writes literals: decimal, "0x" hexadecimal or leading-0 octal, with
// blanks and a sign before it; 0 without a number, the 32-bit limit beyond the range.
int ScanCInteger(std::string_view text);
// The colour of a number 0xRRGGBB (bits above 24 ignored).
QColor ColorOfNumber(int number);

// Looks 1 to 4 from the attributes "color1" to "color4", each present one a plain colour.
void ReadColorLooks(const CInit& descriptor, StyleLooks& looks);
// Looks 1 to 4 from base_1.png to base_4.png with the two hot spots; a file that gives no
// image leaves its look as it was.
void LoadStyleLooks(const StylePath& path, StyleLooks& looks);

// Edge looks 1 to 4 (normal, hot, focused, disabled) from prefix_1.png to prefix_4.png.
void LoadEdgeStyle(std::string_view prefix, std::array<QImage, 4>& edges);

// The looks of the two spin buttons.
struct SpinLooks {
    StyleLooks up;
    StyleLooks down;
};
// Backgrounds prefix_1.png to prefix_4.png with the arrows prefix_inc.png and prefix_dec.png
// (the standard arrows where those are missing).
void LoadSpinStyle(std::string_view prefix, SpinLooks& style, QPoint hot1, QPoint hot2);
// One spin look: background with the hot spots and the arrow over it; unchanged without a
// background.
void MakeSpinLook(StyleLook& look, const QImage* background, const QImage* arrow, bool up, QPoint hot1, QPoint hot2);

} // namespace guiobj
