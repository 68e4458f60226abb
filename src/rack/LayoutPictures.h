#pragma once

// The pictures of a designer document read from their digits ahead of its elements. A layout's
// pictures take up to hundreds of megabytes of digits: a system file being opened has them read
// on the worker that parses it, and reading the elements onto the sheet (ReadGuiObjects) then
// only takes each picture's bytes. Made on any thread, then used on one; it reads nothing but
// the element it is given.

#include <pugixml.hpp>

#include <string>
#include <unordered_map>

namespace rack {

class LayoutPictures {
public:
    // Reads the picture ("Bild") of every bitmap among the texts, racks and bitmaps that
    // ReadGuiObjects reads of guiObjects (the first kMaxLayoutElements), as LoadBitmapChild would.
    static LayoutPictures ReadAhead(pugi::xml_node guiObjects);

    // The picture read ahead from this "Bild" element, moved into bytes; damaged when its digits
    // were damaged or stood for more than pictures::kMaxImageBytes bytes (bytes is then empty). False when
    // none was read from it (it is then read as any other).
    bool Take(pugi::xml_node picture, std::string& bytes, bool& damaged);

private:
    struct Read {
        std::string bytes;
        bool damaged = false;
    };
    std::unordered_map<const void*, Read> read_;
};

} // namespace rack
