#pragma once

// The translation lookup for widgets: the current language's text of an English key.

#include <QString>

#include <string_view>

namespace app {

QString T(std::string_view key);
// The status tip of a command whose part of the program is not there yet.
QString NotAvailableText();

} // namespace app
