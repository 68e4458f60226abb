/*
 * Turns an enciphered configuration file into the decoder's public fields, and computes the
 * checksum that a binary is compared with. Load reads the bytes and passes them to Decode, which
 * deciphers them and passes the text to ParseConfig; the later stages can also be called directly.
 * The stages share loaded, which each sets to 0 on entry and which only a "DSPVersion" element
 * sets to 1.
 */
#include "firmware/FirmwareConfigDecoder.h"

#include "base/NumberText.h"
#include "base/XmlReading.h"
#include "model/CRijndael.h"
#include "model/DescriptionFiles.h"

#include <pugixml.hpp>

namespace firmware {

namespace {
constexpr std::string_view kRootName = "Configuration";
constexpr std::string_view kRootEnd = "</Configuration>";

// The value attribute as a decimal number; null when it is missing or holds no number.
int32_t ValueOf(pugi::xml_node node) { return base::ScanInt(node.attribute("value").value()); }

// The document up to the root's end tag: the zero fill of the last block and anything after
// the root are never parsed.
std::string_view DocumentPart(std::string_view text)
{
    // Without a zero byte find returns npos and substr keeps the whole text.
    text = text.substr(0, text.find('\0'));
    const size_t end = text.find(kRootEnd);
    return end == std::string_view::npos ? text : text.substr(0, end + kRootEnd.size());
}
} // namespace

FirmwareConfigDecoder::FirmwareConfigDecoder(std::string aesKey) : key_(std::move(aesKey)) {}

int FirmwareConfigDecoder::Load(const std::string& path)
{
    loaded = 0;
    // Dropped before reading, so that Refused speaks of this Load and not of an earlier one.
    refused_.reset();
    std::string bytes;
    model::RefusedFile refused;
    const model::BoundedRead read =
        model::ReadBoundedFile(path, kMaxFirmwareConfigBytes, model::FilePlace::Program, bytes, refused);
    if (read == model::BoundedRead::Refused)
        refused_ = std::move(refused);
    if (read != model::BoundedRead::Read || bytes.empty())
        return -1;
    return Decode(bytes);
}

// The fields change only once deciphering has succeeded; after a failure there they still hold the
// previous file's values, with loaded at 0.
int FirmwareConfigDecoder::Decode(std::string_view enciphered)
{
    loaded = 0;
    std::string plain;
    if (enciphered.empty() || !model::DecryptAesWithKey(plain, enciphered, key_))
        return -1;
    ParseConfig(plain);
    return loaded == 1 ? 0 : -1;
}

void FirmwareConfigDecoder::clearFields()
{
    DSPVersion = Inputs = Outputs = Seriennummer = UseSeriennummer = Checksum = FwVersion = FwRevision = Z6Type = 0;
    Filename.clear();
}

// Clears the fields before parsing, so a document that is malformed or has another root leaves
// them at zero and empty, not at the previous file's values.
void FirmwareConfigDecoder::ParseConfig(std::string_view text)
{
    clearFields();
    loaded = 0;
    pugi::xml_document document;
    if (!base::LoadXml(document, DocumentPart(text)))
        return;
    pugi::xml_node root = document.first_child();
    // Skips nodes ahead of the root that are not elements, such as comments.
    while (root && root.type() != pugi::node_element)
        root = root.next_sibling();
    if (!root || kRootName != root.name())
        return;
    // Maps element names to members; a further plain number needs a row here and a line in
    // clearFields.
    const struct {
        const char* name;
        int32_t FirmwareConfigDecoder::*field;
    } numbers[] = {{"Inputs", &FirmwareConfigDecoder::Inputs},
                   {"Outputs", &FirmwareConfigDecoder::Outputs},
                   {"Z6Type", &FirmwareConfigDecoder::Z6Type},
                   {"Seriennummer", &FirmwareConfigDecoder::Seriennummer},
                   {"UseSeriennummer", &FirmwareConfigDecoder::UseSeriennummer},
                   {"Checksum", &FirmwareConfigDecoder::Checksum},
                   {"FwVersion", &FirmwareConfigDecoder::FwVersion},
                   {"FwRevision", &FirmwareConfigDecoder::FwRevision}};
    for (pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string_view name = child.name();
        if (name == "DSPVersion") {
            DSPVersion = ValueOf(child);
            // The element's presence counts, not its value: a "DSPVersion" without a readable
            // number still makes the document loaded.
            loaded = 1;
        } else if (name == "Filename") {
            Filename = child.text().get();
        } else {
            // Unknown names match no row and are passed over; when an element is repeated, the
            // last one wins.
            for (const auto& number : numbers)
                if (name == number.name)
                    this->*number.field = ValueOf(child);
        }
    }
}

int32_t BinaryChecksum(std::string_view binary)
{
    uint32_t sum = 0;
    for (const char c : binary) {
        const int v = static_cast<signed char>(c);
        // In C++ the remainder of a negative value is negative or zero, so 32 is added to get a
        // valid shift: v = 9 gives shift 1 and adds 18; v = -1 gives shift 31 and adds 0x80000000.
        const int shift = (v % 8 + 32) % 32;
        sum += static_cast<uint32_t>(v) << shift;
    }
    return static_cast<int32_t>(sum);
}

} // namespace firmware
