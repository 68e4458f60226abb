#pragma once

// The library logic's message boxes as the program's prompts, over the window that asks.
// GUI thread.

#include "libraries/LibraryMessages.h"

class QWidget;

namespace app {

class Prompter;

class LibraryPrompts final : public libraries::LibraryMessages {
public:
    LibraryPrompts(QWidget* owner, const Prompter& prompter) : owner_(owner), prompter_(prompter) {}

    void Exclamation(const std::string& text, bool translate) override;
    void Information(const std::string& text, bool translate) override;

private:
    QWidget* owner_;
    const Prompter& prompter_;
};

} // namespace app
