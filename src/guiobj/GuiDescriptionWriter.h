#pragma once

// Writes GUI description files in the layout of the program's XML writer. Each element text
// ends with "\n"; nesting and indentation come from base::XmlTag.

#include "guiobj/CInit.h"
#include "model/ObjectList.h"

#include <string>
#include <string_view>

namespace guiobj {

// One `control` element: layout, `param` entries and key, then the children's texts.
std::string WriteControlXml(const CInit& init, std::string_view typeName, std::string_view childrenText);
// One `guilist` element holding a page's head and its top-level controls.
std::string WritePageXml(const model::listinfo& head, std::string_view controlsText);
// A whole file: declaration, document type and `root` holding the page text.
std::string WriteFileXml(std::string_view pageText);

} // namespace guiobj
