#pragma once

// Writing a file the user owns so that it is either the old file or the whole new one: the
// bytes go to a temporary file beside it, are flushed to disk, and the temporary file then
// takes the file's name. Reentrant.

#include <string>
#include <string_view>

namespace platform {

enum class FileAccess { Usual, OwnerOnly };

// True when written; false with a reason in error, the old file (if any) left as it was.
// OwnerOnly files are readable by their owner alone from the moment they exist.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         FileAccess access = FileAccess::Usual);

} // namespace platform
