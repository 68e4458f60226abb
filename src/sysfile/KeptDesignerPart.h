#pragma once

// The rack designer's part of a system file ("GUI-Objects") for a program without a designer:
// the element is kept as it was read and written back unchanged by the next save, so that
// saving a loaded system never drops the layout. Clearing the system drops it.
// A plain value; the owner's thread.

#include <string>
#include <string_view>

namespace pugi {
class xml_node;
}

namespace sysfile {

class KeptDesignerPart {
public:
    // The element to write: the one kept, or an empty one.
    std::string GetXML() const;
    // Keeps the element: byte for byte as the file holds it (elementText) when those bytes are
    // the element alone, else as the parser read it. True when it holds anything (a layout
    // left unread).
    bool Keep(pugi::xml_node element, std::string_view elementText);
    void Clear() { kept_.clear(); }

private:
    std::string kept_;
};

} // namespace sysfile
