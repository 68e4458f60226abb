#pragma once

// The text of a system file made ready to be read into the system: parsed in place (a large file
// is not copied) and with what its rack layout takes long to read read ahead (SystemDesigner::
// ReadAhead: the layout's pictures). Opening a large file this way takes seconds, so it is made on
// a worker and then read into the system on the GUI thread (SystemFile::ReadSystem). It holds the
// text its document lies in. Made on any thread, then used on one.

#include "sysfile/SystemFileStore.h"

#include <pugixml.hpp>

#include <memory>
#include <string>

namespace sysfile {

class LayoutReadAhead;
class SystemDesigner;

class SystemText {
public:
    // Parses text; designer, when given, reads the layout ahead (on the calling thread).
    explicit SystemText(std::string text, const SystemDesigner* designer = nullptr);
    ~SystemText();
    SystemText(const SystemText&) = delete;
    SystemText& operator=(const SystemText&) = delete;

    // Whether the text is a system file at all: its first element is "root", even when the text
    // breaks off or is damaged later on (such a file loads as far as it can be read).
    bool IsSystem() const { return root_ != nullptr; }
    pugi::xml_node Root() const { return root_; }
    // The layout ("GUI-Objects") after the root; null when it is missing.
    pugi::xml_node Layout() const;
    const pugi::xml_document& Document() const { return document_; }
    const pugi::xml_parse_result& Parsed() const { return parsed_; }
    // What the designer read ahead of the layout; null when nothing was.
    LayoutReadAhead* LayoutAhead() const { return layoutAhead_.get(); }

private:
    std::string text_;
    pugi::xml_document document_;
    pugi::xml_parse_result parsed_;
    pugi::xml_node root_;
    std::unique_ptr<LayoutReadAhead> layoutAhead_;
};

// Reads the system file at path (deciphered with keys) and makes it ready, the layout read ahead
// by designer when given. Null, with the reason in error, when the file cannot be read.
std::unique_ptr<SystemText> ReadSystemText(const std::string& path, const SystemFileKeys& keys, std::string& error,
                                           const SystemDesigner* designer = nullptr);

} // namespace sysfile
