#pragma once

// The message boxes of the library dialog and mixer as their logic sees them; the window
// implements them with its prompts, tests with a recorder. Texts are the English keys; translate
// says whether the box passes them through the translation table.
// Called on the thread that runs the operation (the GUI thread in the program).

#include <string>

namespace libraries {

class LibraryMessages {
public:
    virtual ~LibraryMessages() = default;
    virtual void Exclamation(const std::string& text, bool translate) = 0;
    virtual void Information(const std::string& text, bool translate) = 0;
};

} // namespace libraries
