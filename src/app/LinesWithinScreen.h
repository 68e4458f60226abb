#pragma once

// A message box whose text names lines under it (the devices of a run, one a line) names as many
// of them as its screen holds, then how many more there are ("(+n)"); every line is then in the
// box's details, and the box keeps room for them to open. The box fits once it is shown, whatever
// the font and the number of lines. GUI thread only.

#include <QString>
#include <QStringList>

class QMessageBox;

namespace app {

// Call before the box runs; most: the lines named at the most.
void NameLinesWithinScreen(QMessageBox& box, const QString& text, const QStringList& lines, int most);

} // namespace app
