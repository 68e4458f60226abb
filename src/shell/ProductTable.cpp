/*
 * Converts the product table between its XML text and the records in memory, and holds the small
 * conversions for page names, language codes and file names that go with it. FromXml first makes
 * the text parseable, then builds each record through readProduct, whose helpers leave a field at
 * its default when the file has no content for it. ToXml goes the other way through productXml, so
 * a new field needs a line on both sides. The product's name and type are the leading values;
 * their copies in ExtendedDatas are set from them.
 */
#include "shell/ProductTable.h"

#include "base/NumberText.h"
#include "base/XmlReading.h"
#include "base/XmlWriter.h"

namespace shell {

namespace {

// Held in the eight bits from bit 20 of a language code, above the four letters.
constexpr std::int32_t kUtf8Charset = 255;

// "3D-Dimension" is no XML name (it starts with a digit), yet the file holds it; the reader
// takes it under a name the parser accepts.
constexpr const char* kReadableDimensionName = "_3D-Dimension";

// Only the element name is changed: "<3D-Dimension" becomes "<_3D-Dimension" and "</3D-Dimension"
// becomes "</_3D-Dimension", while the same words inside a text or an attribute value stay as they
// are.
std::string withReadableDimensionName(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 64);
    std::size_t at = 0;
    while (true) {
        const std::size_t found = text.find("3D-Dimension", at);
        if (found == std::string_view::npos)
            break;
        // The tests on found keep the look back at one or two characters from running past the
        // start of the text.
        const bool inTag = found >= 1 && (text[found - 1] == '<' || (found >= 2 && text[found - 1] == '/' && text[found - 2] == '<'));
        out.append(text.substr(at, found - at));
        if (inTag)
            out += '_';
        out += "3D-Dimension";
        // 12 is the length of "3D-Dimension".
        at = found + 12;
    }
    out.append(text.substr(at));
    return out;
}

// The parts are views into text, which has to outlive them. "Main@M" gives "Main" and "M"; "@M"
// and "M@" both give the single part "M".
std::vector<std::string_view> splitNonEmpty(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // With no separator left, find returns npos and min turns it into the text's end; start
        // then becomes size + 1, which ends the loop.
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start)
            parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void readText(pugi::xml_node parent, const char* name, std::string& field)
{
    const pugi::xml_node node = parent.child(name);
    if (base::HasSettingContent(node))
        field = std::string(base::XmlText(node));
}

void readInt(pugi::xml_node parent, const char* name, std::int32_t& field)
{
    std::string text;
    if (base::ReadSettingValue(parent, name, text))
        field = base::ScanInt(text);
}

// A value that is no number leaves the field as it was.
void readReal(pugi::xml_node node, const char* attribute, double& field)
{
    const double value = base::ScanDouble(node.attribute(attribute).value());
    if (!base::IsNull(value))
        field = value;
}

// One axis of the 3D dimension: the element's attribute; files of earlier versions hold it as
// a child element with a "value" attribute.
void readAxis(pugi::xml_node dimension, const char* axis, double& field)
{
    if (dimension.attribute(axis))
        readReal(dimension, axis, field);
    else
        readReal(dimension.child(axis), "value", field);
}

// The language id as an integer; files of earlier versions hold its text form ("DE-DE UTF-8").
void readLanguage(pugi::xml_node language, std::int32_t& field)
{
    const char* text = language.attribute("id").value();
    // The number is tried first, and the text form only when there is none. If neither can be
    // read, the field keeps its value.
    const int id = base::ScanInt(text);
    if (!base::IsNull(id))
        field = id;
    else if (const std::int32_t code = LanguageCodeFromText(text); code != 0)
        field = code;
}

GUINAME readGuiName(pugi::xml_node parent, const char* name, const GUINAME& current)
{
    const pugi::xml_node node = parent.child(name);
    if (!base::HasSettingContent(node))
        return current;
    // Starts from the current values, so an element that lacks one of the three children changes
    // only the others.
    GUINAME read = current;
    readText(node, "Name", read.Name);
    readInt(node, "Typ", read.Typ);
    readInt(node, "Mode", read.Mode);
    return read;
}

void readExtended(pugi::xml_node parent, CustomDeviceData& data)
{
    const pugi::xml_node node = parent.child("ExtendedDatas");
    if (!base::HasSettingContent(node))
        return;
    if (const pugi::xml_node logic = node.child("LogicDimension")) {
        readReal(logic, "cx", data.logicCx);
        readReal(logic, "cy", data.logicCy);
    }
    // Has to use the changed name, since FromXml has already put the underscore into the text
    // being parsed.
    if (const pugi::xml_node dimension = node.child(kReadableDimensionName)) {
        readAxis(dimension, "x", data.x);
        readAxis(dimension, "y", data.y);
        readAxis(dimension, "z", data.z);
    }
    readText(node, "ImageName", data.ImageName);
    readText(node, "TypeName", data.TypeName);
    readText(node, "ControlType", data.ControlType);
    readText(node, "Name", data.Name);
    readText(node, "SpeakerTyp", data.SpeakerTyp);
    readText(node, "Category", data.Category);
    readText(node, "Series", data.Series);
    readText(node, "ManufacturerName", data.ManufacturerName);
    readLanguage(node.child("Language"), data.Language);
}

PRODUCTNAME readProduct(pugi::xml_node node)
{
    PRODUCTNAME product;
    readText(node, "ProductName", product.ProductName);
    readText(node, "DSPModuleName", product.DSPModuleName);
    readInt(node, "Type", product.Type);
    product.UserDevGUI = readGuiName(node, "UserDevGUI", product.UserDevGUI);
    product.UserMonGUI = readGuiName(node, "UserMonGUI", product.UserMonGUI);
    product.ManDevGUI = readGuiName(node, "ManDevGUI", product.ManDevGUI);
    product.ManMonGUI = readGuiName(node, "ManMonGUI", product.ManMonGUI);
    product.DebDevGUI = readGuiName(node, "DebDevGUI", product.DebDevGUI);
    product.DebMonGUI = readGuiName(node, "DebMonGUI", product.DebMonGUI);
    readText(node, "DeviceIconName", product.DeviceIconName);
    // A path in the file is cut to its last part, so the record holds a bare file name.
    product.DeviceIconName = FileNamePart(product.DeviceIconName);
    std::string enable;
    // Only the exact text "1" switches the product on; without a value the default stays.
    if (base::ReadSettingValue(node, "Enable", enable))
        product.Enable = enable == "1";
    readExtended(node, product.ExtendedDatas);
    // Done last, so that the product's own name and type win over the TypeName just read from the
    // extended data. The type has no element there at all: extendedXml does not write it.
    product.ExtendedDatas.TypeName = product.ProductName;
    product.ExtendedDatas.type = product.Type;
    return product;
}

std::string guiNameXml(std::string_view name, const GUINAME& gui)
{
    return base::XmlTag(name).Nested(base::XmlSettingText("Name", gui.Name) + "\r\n"
                                     + base::XmlSettingValue("Typ", gui.Typ) + "\r\n"
                                     + base::XmlSettingValue("Mode", gui.Mode));
}

std::string extendedXml(const CustomDeviceData& d)
{
    std::string content = base::XmlTag("LogicDimension")
                              .Attr("cx", base::FormatDouble(d.logicCx))
                              .Attr("cy", base::FormatDouble(d.logicCy))
                              .Empty();
    // Written with the leading digit, as the file format has it; withReadableDimensionName makes
    // it parseable on the next reading.
    content += "\r\n" + base::XmlTag("3D-Dimension")
                            .Attr("x", base::FormatDouble(d.x))
                            .Attr("y", base::FormatDouble(d.y))
                            .Attr("z", base::FormatDouble(d.z))
                            .Empty();
    const std::pair<const char*, const std::string*> texts[] = {
        {"ImageName", &d.ImageName}, {"TypeName", &d.TypeName},     {"ControlType", &d.ControlType},
        {"Name", &d.Name},           {"SpeakerTyp", &d.SpeakerTyp}, {"Category", &d.Category},
        {"Series", &d.Series},       {"ManufacturerName", &d.ManufacturerName},
    };
    for (const auto& [name, text] : texts)
        content += "\r\n" + base::XmlSettingText(name, *text);
    content += "\r\n" + base::XmlTag("Language").Attr("id", base::FormatInt(d.Language)).Empty();
    return base::XmlTag("ExtendedDatas").Nested(content);
}

std::string productXml(const PRODUCTNAME& p)
{
    std::string content = base::XmlSettingText("ProductName", p.ProductName);
    content += "\r\n" + base::XmlSettingText("DSPModuleName", p.DSPModuleName);
    content += "\r\n" + base::XmlSettingValue("Type", p.Type);
    content += "\r\n" + guiNameXml("UserDevGUI", p.UserDevGUI);
    content += "\r\n" + guiNameXml("UserMonGUI", p.UserMonGUI);
    content += "\r\n" + guiNameXml("ManDevGUI", p.ManDevGUI);
    content += "\r\n" + guiNameXml("ManMonGUI", p.ManMonGUI);
    content += "\r\n" + guiNameXml("DebDevGUI", p.DebDevGUI);
    content += "\r\n" + guiNameXml("DebMonGUI", p.DebMonGUI);
    content += "\r\n" + base::XmlSettingText("DeviceIconName", p.DeviceIconName);
    content += "\r\n" + base::XmlSettingBool("Enable", p.Enable);
    content += "\r\n" + extendedXml(p.ExtendedDatas);
    return base::XmlTag("Product").Nested(content);
}

} // namespace

// "Main@M" gives Name "Main" and Mode 1, "Main@D" Mode 2, and "Main" Mode 0. Only the first letter
// after the "@" counts, and one other than M or D leaves Mode as it was. A text that does not
// split into exactly two parts, such as "@M" or "A@B@M", becomes the name as a whole. The result
// is always 0.
int GUINAME::Set(std::string_view text, int type)
{
    const auto parts = splitNonEmpty(text, '@');
    if (parts.size() == 2) {
        // Name is assigned before parts[1] is read, so text must not be a view of this object's
        // own Name.
        Name = std::string(parts[0]);
        if (parts[1].front() == 'M')
            Mode = 1;
        else if (parts[1].front() == 'D')
            Mode = 2;
    } else {
        Name = std::string(text);
        Mode = 0;
    }
    Typ = type;
    return 0;
}

// A summary for the log: the debug pages, the icon, the enable flag and the extended data are left
// out.
std::string PRODUCTNAME::ToString() const
{
    return "ProductName=" + ProductName + " DSP=" + DSPModuleName + " Type=" + std::to_string(Type)
        + " UserDevGUI=" + UserDevGUI.Name + " UserMonGUI=" + UserMonGUI.Name + " ManDevGUI=" + ManDevGUI.Name
        + " ManMonGUI=" + ManMonGUI.Name;
}

// Compares exactly, case included, and returns the first of several equal names. The pointer is
// good only until the product vector changes.
const PRODUCTNAME* PRODUCTNAMES::Find(std::string_view productName) const
{
    for (const auto& product : products)
        if (product.ProductName == productName)
            return &product;
    return nullptr;
}

// Not const, because it brings each record's TypeName into step with its product name before
// writing; a rename would otherwise leave the old name in the extended data.
std::string PRODUCTNAMES::ToXml()
{
    std::string content;
    for (auto& product : products) {
        product.ExtendedDatas.TypeName = product.ProductName;
        if (!content.empty())
            content += "\r\n";
        content += productXml(product);
    }
    return base::XmlHeader() + base::XmlTag(kProductRootName).Nested(content);
}

bool PRODUCTNAMES::FromXml(std::string_view text, std::string& error)
{
    pugi::xml_document document;
    // A changeable copy, because the in-place parse works inside this buffer; it has to stay alive
    // while the nodes are read.
    std::string readable = withReadableDimensionName(text);
    const auto loaded = base::LoadXmlInPlace(document, readable);
    if (!loaded) {
        error = loaded.error;
        return false;
    }
    // Collected apart from products, so a text that cannot be parsed leaves the present table
    // untouched. The root element's name is not checked, and a root without Product elements gives
    // an empty table and true.
    std::vector<PRODUCTNAME> read;
    for (const pugi::xml_node node : document.document_element().children("Product"))
        read.push_back(readProduct(node));
    products = std::move(read);
    return true;
}

std::string LanguageCodeToText(std::int32_t code)
{
    if (code == 0)
        return {};
    // Each letter takes five bits and counts from A = 1, hence the 'A' - 1. "DE-DE" is 4, 5, 4, 5,
    // that is 131072 + 5120 + 128 + 5 = 136325; with the UTF-8 mark it is 267523205.
    const auto letter = [code](int shift) { return static_cast<char>('A' - 1 + ((code >> shift) & 0x1F)); };
    std::string text{letter(15), letter(10), '-', letter(5), letter(0)};
    if (((code >> 20) & 0xFF) == kUtf8Charset)
        text += " UTF-8";
    return text;
}

// The reverse of LanguageCodeToText. 0 means unreadable and cannot clash with a real code, since
// every letter adds at least 1.
std::int32_t LanguageCodeFromText(std::string_view text)
{
    if (text.size() < 5 || text[2] != '-')
        return 0;
    std::int32_t code = 0;
    const int shifts[] = {15, 10, 5, 0};
    const std::size_t positions[] = {0, 1, 3, 4};
    for (int i = 0; i < 4; ++i) {
        // Clearing bit 0x20 turns small letters into capitals, so "de-de" gives the same code as
        // "DE-DE". Characters that are no letters still fall outside A to Z and are refused.
        const char c = static_cast<char>(text[positions[i]] & ~0x20);
        if (c < 'A' || c > 'Z')
            return 0;
        code |= (c - 'A' + 1) << shifts[i];
    }
    // Anything else behind the five characters is ignored and leaves the charset bits at 0.
    if (text.substr(5) == " UTF-8")
        code |= kUtf8Charset << 20;
    return code;
}

std::string FileNamePart(std::string_view path)
{
    // Both slashes and the colon count as separators on every platform: "C:\pics\a.png" gives
    // "a.png", "C:a.png" the same, and a path ending in a separator gives an empty name.
    const std::size_t cut = path.find_last_of("\\/:");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

bool IsPlainFileName(std::string_view name)
{
    // The length 4 is given so that the NUL character belongs to the refused set; without it the
    // set would end before the NUL.
    return !name.empty() && name != "." && name != ".." && name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

} // namespace shell
