/*
 * Passes the library logic's messages to the prompter over the owner window; the translate flag
 * chooses between the text's translation and the text itself, read as UTF-8.
 */
#include "app/LibraryPrompts.h"

#include "app/Prompter.h"
#include "app/Tr.h"

namespace app {

namespace {
QString TextOf(const std::string& text, bool translate) { return translate ? T(text) : QString::fromStdString(text); }
} // namespace

void LibraryPrompts::Exclamation(const std::string& text, bool translate)
{
    prompter_.Exclamation(owner_, TextOf(text, translate));
}

void LibraryPrompts::Information(const std::string& text, bool translate)
{
    prompter_.Information(owner_, TextOf(text, translate));
}

} // namespace app
