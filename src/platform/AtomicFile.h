#pragma once

// Writing a file the user owns so that it is either the old file or the whole new one: the
// bytes go to a temporary file beside it, are flushed to disk, and the temporary file then
// takes the file's name. And moving a file out of the way of such a write. Reentrant.

#include <string>
#include <string_view>

namespace platform {

enum class FileAccess { Usual, OwnerOnly };

// True when written; false with a reason in error, the old file (if any) left as it was.
// A file that is a symbolic link is written where the link points, the temporary file beside
// that target, so the link stays. A file already there keeps its mode (and its owner where the
// program may give it); a new one gets the modes the umask allows, OwnerOnly ones readable by
// their owner alone from the moment they exist.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error,
                         FileAccess access = FileAccess::Usual);

// Renames the file to path + suffix, or to path + suffix + "-2", "-3", ... the first name that
// is free (no file there is replaced): the new path. Empty, with the reason in error, when it
// could not be moved; it then stays where it is. A symbolic link is moved itself, not its target.
std::string MoveAside(const std::string& path, std::string_view suffix, std::string& error);

} // namespace platform
