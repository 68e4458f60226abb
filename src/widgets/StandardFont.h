#pragma once

// The program's standard font, as the user's screen scale sets it. GUI thread only.

class QFont;

namespace widgets {

// Makes font the standard font of every widget that does not set its own: also of widgets with a
// style sheet of their own, which Qt leaves at the font they had when their sheet was applied.
void SetStandardFont(const QFont& font);

} // namespace widgets
