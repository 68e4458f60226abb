#pragma once

// Loads a whole file that must exist and hold something, telling the user when it does not.

#include <functional>
#include <string>
#include <string_view>

namespace model {

// Shows one message to the user (a message box with an OK button in the program).
using ShowMessage = std::function<void(std::string_view text)>;

// Loads the file at path into content; true when it holds at least one byte. An empty path,
// or a file that is missing, unreadable or empty, gives false and, when showMessage is set,
// the message "Invalid Filename" or "File '<path>' not found".
bool CheckFileName(const std::string& path, std::string& content, const ShowMessage& showMessage);

} // namespace model
