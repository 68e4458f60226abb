#pragma once

// Qt's own translation hook answered from the program's translation table, so that the texts the
// widget layers pass through tr() and Qt's standard buttons ("OK", "Cancel", "&Yes") are shown in
// the current language. Installed once for the whole run; GUI thread.

#include <QTranslator>

namespace app {

class TableTranslator final : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};

} // namespace app
