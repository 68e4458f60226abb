#pragma once

// The program's own control styles that are built from the application's colours (the meters'
// default looks) register here, so that a change of the skin builds them again. GUI thread only.

#include <functional>

namespace widgets {

// rebuild sets the style afresh from the present colours; it runs at every RebuildControlStyles,
// in the order of registration.
void RegisterControlStyle(std::function<void()> rebuild);
void RebuildControlStyles();

} // namespace widgets
