/*
 * Turns the bytes of a description file into a device map or a single list. The bytes are
 * deciphered when a password is given, parsed in place and handed to the XML readers with creation
 * switched on. Failures of these steps all end in Failed, which sets the error text and supplies
 * the -1.
 */
#include "model/DescriptionFiles.h"

#include "base/Log.h"
#include "base/XmlReading.h"
#include "model/BoundedFile.h"
#include "model/CryptClass2.h"
#include "model/ObjectListXml.h"

namespace model {
namespace {

constexpr int kEveryObject = -1;

// Deciphers in place and parses the plain text; the document points into bytes.
bool Prepare(pugi::xml_document& document, std::string& bytes, std::string_view password, std::string_view fileName)
{
    if (!password.empty()) {
        // A cipher of its own for each file starts the key stream at its beginning. Passing bytes
        // as input and output takes the in-place branch of Crypt.
        CryptClass2 cipher;
        if (cipher.Crypt(bytes, bytes, password) != 0) {
            SV_LOG(base::LogWarning, "DescriptionFiles::Prepare: <ERROR> key too short for ", fileName);
            return false;
        }
    }
    const auto loaded = base::LoadXmlInPlace(document, bytes);
    if (!loaded)
        SV_LOG(base::LogWarning, "DescriptionFiles::Prepare: <ERROR> ", fileName, ": ", loaded.error);
    return loaded.ok;
}

int Failed(std::string_view fileName, std::string& error)
{
    error = "Could not parse " + std::string(fileName);
    return -1;
}

} // namespace

bool ReadFileBytes(const std::string& path, std::string& bytes, std::uint64_t maxBytes)
{
    RefusedFile refused;
    return ReadBoundedFile(path, maxBytes, FilePlace::Program, bytes, refused) == BoundedRead::Read;
}

int ReadDescriptionMap(DeviceObjectMap& map, std::string bytes, std::string_view password, std::string_view fileName,
                       std::string& error)
{
    // bytes is a parameter by value and so outlives this document, whose nodes point into it.
    pugi::xml_document document;
    if (!Prepare(document, bytes, password, fileName) || ParseXML(map, document, kEveryObject, nullptr, true) < 0)
        return Failed(fileName, error);
    return 0;
}

int ReadDescriptionList(ObjectList& list, std::string bytes, std::string_view password, std::string_view fileName,
                        std::string& error)
{
    pugi::xml_document document;
    if (!Prepare(document, bytes, password, fileName) || LoadXML(list, document, kEveryObject, true) < 0)
        return Failed(fileName, error);
    return 0;
}

} // namespace model
