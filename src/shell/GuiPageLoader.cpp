/*
 * Checks only that the text parses as XML and keeps nothing of it.
 */
#include "shell/GuiPageLoader.h"

#include "base/XmlReading.h"

namespace shell {

int XmlCheckingPageLoader::LoadXML(const std::string& text, int, int, const std::string&)
{
    pugi::xml_document document;
    return base::LoadXml(document, text) ? 0 : -1;
}

} // namespace shell
