#pragma once

// One default library of a product: its file, read again whenever the file changed, so that the
// head values the overview shows and the version check rates, the names of its lists and the
// objects a library run writes always come from one reading of it, and a library stored while
// the program runs is shown, rated and sent as stored. The objects (every list a copy of the
// type's description with the file's objects read into it) are read on first use only: most
// libraries are never used in a run, and holding all of them would be most of the idle
// program's memory.
// Thread-safe: any thread may call; one reading at a time, the others wait for it.

#include "libraries/LibraryCatalog.h"
#include "libraries/LibraryFileKind.h"
#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"
#include "platform/FileStamp.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace libraries {

struct DefaultLibrarySource {
    ProductEntry product;
    LibraryFileKind kind = LibraryFileKind::PresetLibrary;
    std::string path;
    std::string fileKey;                         // never logged
    const model::ObjectList* typeList = nullptr; // the type's description; outlives the library
};

struct DefaultLibraryHead {
    std::string title;
    std::string version;
    std::string comment;
};

// What a reading of the file found.
enum class DefaultLibraryRead { Taken, Missing, Old, Unreadable, Mismatch };

class DefaultLibrary {
public:
    explicit DefaultLibrary(DefaultLibrarySource source);

    // Reads the heads of the file as it is now and says what it found.
    DefaultLibraryRead Scan();

    // The head values of the file as it is now; null when it holds no library of the product.
    std::shared_ptr<const DefaultLibraryHead> Head() const;
    // The library of the file as it is now, objects read; null when there is none. The caller
    // keeps it as long as it needs it, whatever happens to the file.
    std::shared_ptr<const model::DeviceObjectMap> Get() const;

private:
    bool isCurrent(const std::optional<platform::FileStamp>& now) const;
    DefaultLibraryRead readHeads(const std::optional<platform::FileStamp>& now) const;
    DefaultLibraryRead readWhole(const std::optional<platform::FileStamp>& now) const;
    bool readText(const std::optional<platform::FileStamp>& now, std::string& text) const;
    DefaultLibraryRead check(const model::DeviceObjectMap& head, const std::vector<model::listinfo*>& lists) const;
    void logUnreadable() const;

    const DefaultLibrarySource source_;
    mutable std::mutex mutex_;
    // The reading held, of the file with this stamp (none: no regular file).
    mutable bool read_ = false;
    mutable std::optional<platform::FileStamp> stamp_;
    mutable std::shared_ptr<const DefaultLibraryHead> head_;
    mutable std::shared_ptr<const model::DeviceObjectMap> library_; // null until first used
};

} // namespace libraries
