#pragma once

// The size of a window given in layout units: pixels at the standard font's height at screen
// scale 1. The window takes it zoomed by its font's height over that height (never below 1), and
// never smaller than its laid-out content needs, as its least or fixed size and as its first
// size, as far as the screen holds it. When the font (the user's screen scale) or the language
// changes the window follows: it grows to the new least size, a larger size the user gave it
// stays. Whatever its content asks, the window and its frame stay within the screen's available
// area. GUI thread.

#include <QRect>
#include <QSize>

#include <functional>

class QFont;
class QWidget;

namespace widgets {

enum class LayoutSizing { Least, Fixed };

// Call once the window's content is in place; a second call replaces the first.
void SetLayoutSize(QWidget& window, QSize layoutSize, LayoutSizing sizing = LayoutSizing::Least);

// A widget's least size given in layout units (a pane's content): it takes it zoomed by its
// font's height, now and whenever its font changes.
void SetLayoutMinimumSize(QWidget& widget, QSize layoutSize);

// A font height given in layout units (a heading's 12, a hint's 10): the widget's font takes it
// zoomed by the standard font, now and whenever the standard font changes.
void SetLayoutFontHeight(QWidget& widget, int layoutPixels);

// Runs fit now and again whenever the widget's font (the user's screen scale) or the language of
// its words changes: for sizes that follow the font but are no layout size, such as a table's
// rows or a fixed field. A widget hears of a new font before its window, so the window measures
// the fitted widget.
void FitWithFont(QWidget& widget, std::function<void()> fit);

// The zoom of layout units for a window's font.
double LayoutZoom(const QFont& font);

// Where a window's client area may lie: its screen's available area less the frame the window
// system puts around it (its own once shown, before that its parent window's).
QRect ClientRoom(const QWidget& window);
// Makes a window no larger than its room and moves it into it.
void KeepOnScreen(QWidget& window);

} // namespace widgets
