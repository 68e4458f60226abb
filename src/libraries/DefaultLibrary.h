#pragma once

// One default library as the start-up scan keeps it: its head values and the heads of its lists
// read at once, and the library itself (every list a copy of the type's description with the
// file's objects read into it) built on first use, since most libraries are never looked at in a
// run and building them all would hold up the start. The file is read again then rather than its
// text kept: the texts of all products' libraries would be most of the idle program's memory.
// Thread-safe: any thread may call Get; the first call builds, the others wait for it.

#include "model/DeviceObjectMap.h"
#include "model/ObjectList.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace libraries {

class DefaultLibrary {
public:
    // Reads the plain document again (false when it cannot be read).
    using TextReader = std::function<bool(std::string& text)>;

    // readText: the document whose head values and list heads are given; typeList: the type's
    // description, which must outlive this object.
    DefaultLibrary(TextReader readText, const model::ObjectList& typeList, const model::DeviceObjectMap& head,
                   std::vector<model::listinfo> lists);

    const std::string& Title() const { return title_; }
    const std::string& Version() const { return version_; }
    const std::string& Comment() const { return comment_; }
    const std::vector<model::listinfo>& Lists() const { return lists_; }

    // The library; null when its objects do not read (logged once).
    const model::DeviceObjectMap* Get() const;

private:
    void build() const;

    std::string title_;
    std::string version_;
    std::string comment_;
    std::vector<model::listinfo> lists_;
    const model::ObjectList& typeList_;
    mutable TextReader readText_; // dropped once used
    mutable std::once_flag built_;
    mutable std::unique_ptr<model::DeviceObjectMap> library_;
};

} // namespace libraries
