/*
 * Walks the arguments once from left to right and stops at the first one it cannot accept. Options
 * read before that point are already stored, so the caller should use them only when the result is
 * true.
 */
#include "app/AppOptions.h"

#include "shell/Translation.h"

namespace app {

bool ParseAppOptions(const QStringList& arguments, AppOptions& options, std::string& error)
{
    // Argument 0 is the program's own name.
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // A value option given last, such as a closing "--answer", fails its test and ends in the
        // final branch as incomplete.
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--loopback-only") {
            options.loopbackOnly = true;
        } else if (argument == "--mode-dialog") {
            options.modeDialog = true;
        } else if (argument == "--language" && hasValue) {
            options.language = arguments[++i].toStdString();
            shell::Language language = shell::Language::English;
            if (!shell::LanguageFromText(options.language, language)) {
                error = "unknown language: " + options.language + " (the languages are en, de, ru and zh)";
                return false;
            }
        } else if (argument == "--program-folder" && hasValue) {
            options.programFolder = arguments[++i].toStdString();
        } else if (argument == "--answer" && hasValue) {
            options.answers.push_back(arguments[++i].toStdString());
        } else if (argument == "--auto-close" && hasValue) {
            bool ok = false;
            options.autoCloseMs = arguments[++i].toInt(&ok);
            // Negative numbers are refused because a negative autoCloseMs means that no automatic
            // close was asked for; 0 is valid.
            if (!ok || options.autoCloseMs < 0) {
                error = "--auto-close needs a number of milliseconds";
                return false;
            }
        } else {
            error = "unknown or incomplete option: " + argument.toStdString();
            return false;
        }
    }
    return true;
}

} // namespace app
