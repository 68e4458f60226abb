#pragma once

// The order in which the window lists devices and their pages: by name as a user reads it, so
// that case does not matter and numbers count ("Amp 2" before "Amp 10"). GUI thread only.

#include <QString>

namespace app {

// True when a comes before b.
bool ComesBefore(const QString& a, const QString& b);

} // namespace app
