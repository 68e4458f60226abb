/*
 * Turns the translation table's results into QString and offers the same lookup to widgets as a
 * callable.
 */
#include "app/Tr.h"

#include "shell/Translation.h"

namespace app {

QString T(std::string_view key) { return QString::fromStdString(shell::Translate(key)); }

QString T(const base::UserText& text) { return QString::fromStdString(shell::Translate(text)); }

QString NotAvailableText() { return T("Not available in this version"); }

const widgets::Translate& TableWords()
{
    // Built at the first call and kept, so the reference stays valid.
    static const widgets::Translate words = [](std::string_view key) { return T(key); };
    return words;
}

} // namespace app
