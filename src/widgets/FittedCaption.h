#pragma once

// The captions of a row of push buttons made to fit their buttons, in width and in height: where a
// caption's line in the font the buttons would inherit is wider or higher than its button leaves
// for it, the whole row gets that font made smaller, down to a smallest readable size, so that it
// reads in one size; otherwise the buttons inherit their font again. The line is measured with the
// fonts that draw it (a Chinese caption's fallback font included). For fixed-size buttons whose
// captions are translated. GUI thread only.

#include <span>

class QPushButton;

namespace widgets {

// Fits the row's captions as they stand now; call again when a text, a button's size or the
// parent's font changes. The buttons share one parent.
void FitCaptions(std::span<QPushButton* const> row);

} // namespace widgets
