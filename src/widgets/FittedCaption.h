#pragma once

// A push button's caption made to fit the button it is on: where the caption in the font the
// button would inherit is wider than the button leaves for it, the button gets that font made
// smaller, down to a smallest readable size; otherwise it inherits its font again. For fixed-size
// buttons whose captions are translated. GUI thread only.

class QPushButton;

namespace widgets {

// The caption's width the button leaves, less a margin at each side.
int CaptionRoom(const QPushButton& button);
// Fits the button's caption as it stands now; call again when its text or its parent's font changes.
void FitCaption(QPushButton& button);

} // namespace widgets
