#include "app/TableTranslator.h"

#include "shell/Translation.h"

#include <string>

namespace app {

namespace {

// The table's text of a key, or a null string when the current language has none.
QString TableText(const std::string& key)
{
    const shell::Language language = shell::GetLanguage();
    if (language == shell::Language::English || !shell::HasTranslation(key, language))
        return {};
    return QString::fromStdString(shell::Translate(key, language));
}

} // namespace

QString TableTranslator::translate(const char*, const char* sourceText, const char*, int) const
{
    if (sourceText == nullptr)
        return {};
    const std::string key(sourceText);
    QString text = TableText(key);
    // Qt's buttons carry a mnemonic ("&Yes") that the table's key has not.
    if (text.isNull() && key.find('&') != std::string::npos) {
        std::string plain = key;
        std::erase(plain, '&');
        text = TableText(plain);
    }
    return text;
}

} // namespace app
