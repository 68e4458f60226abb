#include "app/Tr.h"

#include "shell/Translation.h"

namespace app {

QString T(std::string_view key) { return QString::fromStdString(shell::Translate(key)); }

QString T(const base::UserText& text) { return QString::fromStdString(shell::Translate(text)); }

QString NotAvailableText() { return T("Not available in this version"); }

} // namespace app
