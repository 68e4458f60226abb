#include "app/Tr.h"

#include "shell/Translation.h"

namespace app {

QString T(std::string_view key) { return QString::fromStdString(shell::Translate(key)); }

} // namespace app
