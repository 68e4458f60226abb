#pragma once

// The files the program keeps in the user's folder, and the clean-up of what saves of them that
// were killed part way left there.

#include <string>
#include <string_view>

namespace app {

inline constexpr std::string_view kDockLayoutFile = "docklayout.dat";
inline constexpr std::string_view kDesignerLayoutFile = "docklayout2.dat";

// Removes the temporary files that saves of the program's own files in userDir left when they
// never ended; logs what it removed. At the program's start, before any of them is read.
void RemoveStaleSaves(const std::string& userDir);

} // namespace app
