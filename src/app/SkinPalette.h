#pragma once

// The skin in the running program: the colour set shown through the application's palettes, the
// skin's control images through the application style, and the helpers that bring a changed skin
// to every open window. GUI thread only; the palettes and the style are process-wide.

#include "shell/SkinColors.h"

#include <QPalette>

namespace app {

// The set the skin style's standard palette stands for; the keys that application palette does
// not show (menus, labels, marks, disabled text) are Null.
shell::SkinColors StandardSkinColors();

// The palette of the set over base; a Null colour, and every role no key stands for, keep base's.
QPalette SkinPalette(const shell::SkinColors& colours, const QPalette& base);

// Makes the set the program's colours: the application palette over the skin style's standard
// palette, and the palettes of the widget classes with colours of their own (menus, labels, label
// boxes).
void ApplySkinColors(const shell::SkinColors& colours);

// Installs the skin's control images (through the application style; they are shown as drawn,
// which is what a tint of strength 0 gives), then tints the set.
void ApplySkinTint(shell::SkinColors& colours, shell::Rgb tint, int strength, shell::Rgb light, shell::Rgb dark);

// Makes the application style and the program's registered control styles drop what they
// derived from earlier colours.
void ResetSkinStyles();
// Lays out and repaints every open top-level window.
void RefreshAllTopWindows();

} // namespace app
