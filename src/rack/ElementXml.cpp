/*
 * Writes text labels, racks and bitmaps as XML and reads them back from a parsed document. On
 * writing, each kind's own fields go through ElementXml, which adds the common ones from BaseXml,
 * and GuiObjectsXml wraps the finished texts. On reading, ReadGuiObjects walks the children,
 * ReadLayoutElement fills a fresh state and data record through the Load functions and hands them
 * to the sink. One GuiObjectsReadResult is shared by the whole pass: it gathers the counts and the
 * report lines, and its added count decides when the room is used up.
 */
#include "rack/ElementXml.h"

#include "base/Log.h"
#include "base/NumberText.h"
#include "base/XmlReading.h"
#include "base/XmlWriter.h"
#include "pictures/PictureBounds.h"

#include <algorithm>
#include <cstring>

namespace rack {

namespace {

// Every digit a float holds, so that a stored rectangle reads back to the same floats and writes
// again to the same text.
constexpr int kMetreDigits = 17;

std::string MetreText(float metres) { return base::FormatDouble(static_cast<double>(metres), kMetreDigits); }

std::string BoolText(bool on) { return on ? "true" : "false"; }

std::string ColourXml(const char* name, Colour c)
{
    return base::XmlTag(name).Attr("r", Red(c)).Attr("g", Green(c)).Attr("b", Blue(c)).Empty();
}

std::string IntXml(const char* name, long long value) { return base::XmlTag(name).Text(base::FormatInt(int(value))); }

// Puts a line break only between parts that have text, so an empty part leaves no blank line: {"",
// "a", "b"} gives "a", a break, then "b".
std::string Join(const std::vector<std::string>& parts)
{
    std::string out;
    for (const std::string& part : parts) {
        if (part.empty())
            continue;
        if (!out.empty())
            out += '\n';
        out += part;
    }
    return out;
}

// Metres held within [low, kMaxMetres]; a value that is no number is low.
float HeldMetres(double value, float low)
{
    // Written as a negated comparison so that NaN, which fails every ordering test, also ends up
    // as low. With low 0.01, 0.001 becomes 0.01 and 1500 becomes 1000.
    if (!(value >= low))
        return low;
    return static_cast<float>(std::min(value, static_cast<double>(kMaxMetres)));
}

// A real attribute held within [low, kMaxMetres]; fallback when absent or no number.
float MetreAttribute(pugi::xml_node node, const char* name, float fallback, float low)
{
    const pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return fallback;
    const double value = base::ScanDouble(attribute.value());
    // Only a value that was read is held within the bounds; the fallback goes back as the caller
    // gave it, which is why LoadBaseChild applies its own minimum afterwards.
    if (base::IsNull(value))
        return fallback;
    return HeldMetres(value, low);
}

// Exactly these two spellings count as true; "True" or "1" reads as false.
bool IsTrueText(std::string_view text) { return text == "TRUE" || text == "true"; }

// Builds the whole colour anew from r, g and b. A part that reads as null counts as 0 and does not
// keep the previous colour's part, unlike the other fields.
Colour ColourAttributes(pugi::xml_node node)
{
    const auto part = [&node](const char* name) {
        const int value = base::ScanInt(node.attribute(name).value());
        return base::IsNull(value) ? 0 : value;
    };
    return MakeColour(part("r"), part("g"), part("b"));
}

// The element's text when it has any, cut to its bound.
void ReadElementText(pugi::xml_node node, std::string& text)
{
    if (base::HasNonBlankText(node))
        text = BoundedText(base::XmlText(node));
}

// Leaves value untouched when the text is blank or reads as null, so the caller's default or
// earlier value stays.
void ReadIntText(pugi::xml_node node, int& value)
{
    if (!base::HasNonBlankText(node))
        return;
    const int read = base::ScanInt(base::XmlText(node));
    if (!base::IsNull(read))
        value = read;
}

} // namespace

std::string BaseXml(std::string_view typeText, const ElementState& state)
{
    const std::vector<std::string> parts{
        base::XmlTag("TypeName").Text(typeText),
        base::XmlTag("devid").Text(base::FormatInt(state.deviceKey)),
        base::XmlTag("ScreenSizeV").Attr("cx", MetreText(state.rect.Width())).Attr("cy", MetreText(state.rect.Height())).Empty(),
        base::XmlTag("PosV").Attr("x", MetreText(state.rect.left)).Attr("y", MetreText(state.rect.top)).Empty(),
        base::XmlTag("Slave").Text(BoolText(state.slave)),
        base::XmlTag("Locked").Text(BoolText(state.locked)),
    };
    return Join(parts);
}

std::string ElementXml(std::string_view typeText, const std::string& ownFields, const ElementState& state,
                       std::string_view unitCountAttribute)
{
    base::XmlTag tag(typeText);
    if (!unitCountAttribute.empty())
        tag.Attr("UnitCount", unitCountAttribute);
    // An empty ownFields is dropped by Join, so an element without fields of its own still nests
    // cleanly around the common ones.
    return tag.Nested(Join({ownFields, BaseXml(typeText, state)}));
}

std::string TextLabelXml(const ElementState& state, const TextLabelData& data)
{
    const std::string own = Join({
        base::XmlTag("Name").Text(data.text),
        ColourXml("textcol", data.textColour),
        ColourXml("backcol", data.backColour),
        ColourXml("framecol", data.frameColour),
        IntXml("framesize", data.frameSize),
        IntXml("halign", data.alignH),
        IntXml("valign", data.alignV),
    });
    return ElementXml(kTextType, own, state);
}

// The rack's name is kept too, before its unit count: a rack named in the designer keeps its
// name through a file. Readers that do not know "Name" skip it.
std::string RackXml(const ElementState& state, const RackData& data)
{
    // The count is written twice, as a child element and as an attribute of the start tag.
    // RackUnitCount reads the attribute; LoadRackChild accepts the child without using it.
    const std::string units = base::FormatInt(data.units);
    return ElementXml(kRackType, Join({base::XmlTag("Name").Text(data.name), base::XmlTag("UnitCount").Text(units)}),
                      state, units);
}

std::string BitmapXml(const ElementState& state, const BitmapData& data)
{
    const std::string own = Join({
        base::XmlTag("Name").Text(data.name),
        base::XmlTag("Filename").Text(data.fileName),
        base::XmlTag("Bild").Text(ToHex(data.imageBytes)),
    });
    return ElementXml(kBitmapType, own, state);
}

// The element's text without its picture, placed around the picture's digits: the digits are a
// text run, which indenting leaves as it is.
void AppendBitmapXml(std::string& out, int depth, const ElementState& state, const BitmapData& data)
{
    AppendBitmapXml(out, depth, state, data, data.imageBytes);
}

void AppendBitmapXml(std::string& out, int depth, const ElementState& state, const BitmapData& data,
                     std::string_view picture)
{
    // Built with an empty picture, so the frame stays small however large the picture is, and no
    // second copy of the digits is made.
    const std::string frame = BitmapXml(state, {data.name, data.fileName, {}});
    const std::string_view pictureTag = "<Bild>";
    // Points just past the start tag, where the digits belong. This relies on BitmapXml writing a
    // "Bild" start tag without attributes even for an empty picture; a change to that tag there
    // must be made here too.
    const std::size_t at = frame.find(pictureTag) + pictureTag.size();
    base::AppendIndentedXml(out, std::string_view(frame).substr(0, at), depth);
    AppendHex(out, picture);
    base::AppendIndentedXml(out, std::string_view(frame).substr(at), depth);
}

std::string GuiObjectsXml(const std::vector<std::string>& elements)
{
    const std::string content = Join(elements);
    // An empty layout is written as an explicit pair of tags, also when the list holds only empty
    // texts.
    if (content.empty())
        return "<GUI-Objects></GUI-Objects>";
    return base::XmlTag("GUI-Objects").Nested(content);
}

// The result tells whether the name is a common field, not whether a value was taken: a blank or
// unreadable field still returns true. LoadElement relies on this to count handled children and to
// keep them from the kind's own loader.
bool LoadBaseChild(pugi::xml_node child, ElementState& state)
{
    const char* name = child.name();
    if (base::NameIs(name, "TypeName") || base::NameIs(name, "xp"))
        return true;
    if (base::NameIs(name, "devid")) {
        if (base::HasNonBlankText(child))
            state.deviceKey = base::ScanInt(base::XmlText(child));
        return true;
    }
    MetreRect& r = state.rect;
    if (base::NameIs(name, "ScreenSizeV")) {
        // An absent attribute falls back to the rectangle's present size, so a "ScreenSizeV" with
        // only cx changes the width alone.
        const float cx = MetreAttribute(child, "cx", r.Width(), kMinElementSize);
        const float cy = MetreAttribute(child, "cy", r.Height(), kMinElementSize);
        // The minimum is applied again because the fallback may be a present width or height below
        // it. SetSize keeps the left and top edges and MoveTo keeps the size, so "ScreenSizeV" and
        // "PosV" may come in either order.
        r.SetSize(std::max(kMinElementSize, cx), std::max(kMinElementSize, cy));
        return true;
    }
    if (base::NameIs(name, "PosV")) {
        const float x = MetreAttribute(child, "x", r.left, 0.0f);
        const float y = MetreAttribute(child, "y", r.top, 0.0f);
        r.MoveTo(std::max(0.0f, x), std::max(0.0f, y));
        return true;
    }
    if (base::NameIs(name, "Slave") || base::NameIs(name, "Locked")) {
        // A blank element keeps the flag as it was, while a text other than the two true spellings
        // switches it off.
        if (base::HasNonBlankText(child)) {
            const bool on = IsTrueText(base::XmlText(child));
            (base::NameIs(name, "Slave") ? state.slave : state.locked) = on;
        }
        return true;
    }
    return false;
}

bool LoadTextChild(pugi::xml_node child, TextLabelData& data)
{
    const char* name = child.name();
    if (base::NameIs(name, "Name")) {
        ReadElementText(child, data.text);
        return true;
    }
    if (base::NameIs(name, "textcol") || base::NameIs(name, "backcol") || base::NameIs(name, "framecol")) {
        Colour& target = base::NameIs(name, "textcol")   ? data.textColour
                         : base::NameIs(name, "backcol") ? data.backColour
                                                         : data.frameColour;
        target = ColourAttributes(child);
        return true;
    }
    if (base::NameIs(name, "framesize")) {
        // Read into a copy first, so that a number outside 0 .. 10 leaves the label's frame size
        // alone: 25 is ignored, not cut to 10.
        int frameSize = data.frameSize;
        ReadIntText(child, frameSize);
        if (kFrameSizes.Holds(frameSize))
            data.frameSize = frameSize;
        return true;
    }
    if (base::NameIs(name, "halign")) {
        ReadIntText(child, data.alignH);
        return true;
    }
    if (base::NameIs(name, "valign")) {
        ReadIntText(child, data.alignV);
        return true;
    }
    return false;
}

bool LoadRackChild(pugi::xml_node child, RackData& data)
{
    // Recognised but not read, since ReadLayoutElement has already set the count from the start
    // tag.
    if (base::NameIs(child.name(), "UnitCount"))
        return true;
    if (!base::NameIs(child.name(), "Name"))
        return false;
    ReadElementText(child, data.name);
    return true;
}

bool LoadBitmapChild(pugi::xml_node child, BitmapData& data, bool& damaged, LayoutPictures* ahead)
{
    const char* name = child.name();
    const bool hasText = base::HasNonBlankText(child);
    if (base::NameIs(name, "Name")) {
        ReadElementText(child, data.name);
        return true;
    }
    if (base::NameIs(name, "Filename")) {
        ReadElementText(child, data.fileName);
        return true;
    }
    if (base::NameIs(name, "Bild")) {
        // A picture that ahead hands over ends the work here, and the digits in the document are
        // not decoded. Otherwise the digits are read below. The flag is or-ed in, so damage found
        // earlier in the same bitmap is not forgotten.
        if (bool readAhead = false; ahead && ahead->Take(child, data.imageBytes, readAhead)) {
            damaged |= readAhead;
            return true;
        }
        // A blank "Bild" is a bitmap without a picture, not a damaged one. An odd digit count, a
        // bad digit or too many bytes sets damaged.
        if (hasText && !FromHex(base::XmlText(child), data.imageBytes, pictures::kMaxImageBytes)) {
            data.imageBytes.clear();
            damaged = true;
        }
        return true;
    }
    return false;
}

int RackUnitCount(pugi::xml_node rack)
{
    const pugi::xml_attribute attribute = rack.attribute("UnitCount");
    if (!attribute)
        return kDefaultRackUnits;
    const int units = base::ScanInt(attribute.value());
    // An attribute that is there but reads as null gives 1, while an absent one gives 2. Numbers
    // are clamped: 0 becomes 1 and 50 becomes 20.
    if (base::IsNull(units))
        return kMinRackUnits;
    return std::clamp(units, kMinRackUnits, kMaxRackUnits);
}

std::string ToHex(std::string_view bytes)
{
    std::string out;
    AppendHex(out, bytes);
    return out;
}

void AppendHex(std::string& out, std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    const std::size_t start = out.size();
    // Grows the buffer once to its final length and then fills it in place; the text already in
    // out stays in front.
    out.resize(start + bytes.size() * 2);
    char* digits = out.data() + start;
    for (const char c : bytes) {
        // The cast keeps bytes from 128 up from turning into negative table indexes. The byte 31
        // gives 1 and 15, written as "1f".
        const auto byte = static_cast<unsigned char>(c);
        *digits++ = kDigits[byte >> 4];
        *digits++ = kDigits[byte & 15];
    }
}

bool FromHex(std::string_view digits, std::string& bytes, std::size_t maxBytes)
{
    bytes.clear();
    // Checked before the buffer is sized, so an oversized text costs no allocation. No digits at
    // all is valid and gives no bytes.
    if (digits.size() % 2 != 0 || digits.size() / 2 > maxBytes)
        return false;
    bytes.resize(digits.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const int high = base::HexDigitValue(digits[2 * i]);
        const int low = base::HexDigitValue(digits[2 * i + 1]);
        // One bad digit discards everything decoded so far, so a caller never gets part of a
        // picture. Good pairs combine as high times 16 plus low: "1f" is 1 * 16 + 15 = 31.
        if (high < 0 || low < 0) {
            bytes.clear();
            return false;
        }
        bytes[i] = static_cast<char>(high << 4 | low);
    }
    return true;
}

namespace {

// A text, rack or bitmap stands for no device: a device key that a file gives one (another
// program's, or a crafted one) would make it pass for a device tile, hide that device's own
// tile and keep the element through a clear.
void DropDeviceKey(const char* tag, ElementState& state)
{
    if (state.deviceKey != -1)
        SV_LOG(base::LogNote, "Sonvard3Test1::ParseXML: the device key of a '", tag, "' was dropped");
    state.deviceKey = -1;
}

// Reads the children of one text, rack or bitmap: common fields, then the kind's own; the number
// handled.
template <typename OwnChild>
int LoadElement(pugi::xml_node element, ElementState& state, OwnChild&& own)
{
    int handled = 0;
    for (pugi::xml_node child : element.children()) {
        if (child.type() != pugi::node_element)
            continue;
        // The common fields are tried first, so own sees just the children LoadBaseChild does not
        // know. Children neither knows are passed over without a report.
        if (LoadBaseChild(child, state) || own(child))
            ++handled;
    }
    // Done after the loop because "devid" may stand anywhere among the children.
    DropDeviceKey(element.name(), state);
    return handled;
}

// What the reader tells: the lines for the user and the log lines of unknown tags, each the first
// kMaxReportLines one by one and the rest counted.
class ReadReport {
public:
    explicit ReadReport(GuiObjectsReadResult& result) : result_(result) {}

    // Keeps the line while there is space and otherwise only counts it. With 25 calls, 20 lines
    // are kept and Finish adds "... and 5 more".
    void LeftOut(std::string line)
    {
        if (result_.skipped.size() < kMaxReportLines)
            result_.skipped.push_back(std::move(line));
        else
            ++untold_;
    }

    void UnknownTag(const char* tag)
    {
        // Has its own counter, apart from the user's lines, because other reports also fill those:
        // an unknown tag may still be logged when its line is no longer kept.
        if (loggedTags_++ < kMaxReportLines)
            SV_LOG(base::LogNote, "Sonvard3Test1::ParseXML: skipping unknown tag '", tag, "'");
        LeftOut(std::string("The rack layout's element '") + tag + "' is not known and was left out");
    }

    // To be called once, after the last element. Its summary lines are pushed directly, past the
    // limit in LeftOut, so they are told even when the list is full.
    void Finish(int beyondBound)
    {
        if (loggedTags_ > kMaxReportLines)
            SV_LOG(base::LogNote, "Sonvard3Test1::ParseXML: ", loggedTags_ - kMaxReportLines, " more unknown tags skipped");
        if (beyondBound > 0)
            result_.skipped.push_back("The rack layout holds at most " + std::to_string(kMaxLayoutElements) +
                                      " texts, racks and bitmaps: " +
                                      (result_.added > 0 ? "the first " + std::to_string(result_.added) : "none") +
                                      " were loaded, " + std::to_string(beyondBound) + " were left out");
        if (untold_ > 0)
            result_.skipped.push_back("... and " + std::to_string(untold_) + " more parts of the rack layout were left out");
    }

private:
    // Refers to the caller's result, which must outlive the report.
    GuiObjectsReadResult& result_;
    std::size_t untold_ = 0;
    std::size_t loggedTags_ = 0;
};

// The texts of the element ("Name", "Filename") longer than an element keeps.
int LongTexts(pugi::xml_node element)
{
    int found = 0;
    for (const char* name : {"Name", "Filename"})
        found += std::strlen(element.child(name).text().get()) > kMaxElementTextBytes ? 1 : 0;
    // Measures the text in the document, since the loaded one has already been cut. The length is
    // in bytes, so a character outside ASCII counts more than once in UTF-8.
    return found;
}

// Reads one text, rack or bitmap onto the sheet.
void ReadLayoutElement(pugi::xml_node element, GuiObjectsSink& sink, GuiObjectsReadResult& result, ReadReport& report,
                       LayoutPictures* ahead)
{
    const char* tag = element.name();
    ElementState state;
    if (base::NameIs(tag, "TextCtrl")) {
        TextLabelData data;
        const int handled = LoadElement(element, state, [&data](pugi::xml_node c) { return LoadTextChild(c, data); });
        // A label with no recognised child is dropped before added is raised, so it takes none of
        // the room. A lone "TypeName" is enough to keep it.
        if (handled == 0) {
            report.LeftOut("An empty text label of the rack layout was left out");
            return;
        }
        sink.AddText(state, data);
    } else if (base::NameIs(tag, "RackCtrl")) {
        RackData data;
        data.units = RackUnitCount(element);
        LoadElement(element, state, [&data](pugi::xml_node c) { return LoadRackChild(c, data); });
        sink.AddRack(state, data);
    } else {
        BitmapData data;
        bool damaged = false;
        LoadElement(element, state, [&](pugi::xml_node c) { return LoadBitmapChild(c, data, damaged, ahead); });
        // Copied because the data is moved into the sink before the report line needs the name.
        const std::string name = data.name;
        // AddBitmap stands first in the condition so that it runs for a damaged picture too; the
        // bitmap then still joins the sheet, with its picture empty.
        if (!sink.AddBitmap(state, std::move(data)) || damaged)
            report.LeftOut("The picture of bitmap '" + name + "' could not be read");
    }
    if (const int cut = LongTexts(element); cut > 0) {
        report.LeftOut("A text of the " + std::string(tag) + " element was longer than " +
                       std::to_string(kMaxElementTextBytes) + " bytes and was cut");
        result.cut += cut;
    }
    ++result.added;
}

} // namespace

bool IsLayoutElement(std::string_view typeText)
{
    return typeText == kTextType || typeText == kRackType || typeText == kBitmapType;
}

GuiObjectsReadResult ReadGuiObjects(pugi::xml_node guiObjects, GuiObjectsSink& sink, int room, LayoutPictures* ahead)
{
    GuiObjectsReadResult result;
    ReadReport report(result);
    int beyondBound = 0;
    for (pugi::xml_node element : guiObjects.children()) {
        if (element.type() != pugi::node_element)
            continue;
        // Unknown tags are sorted out before the room is checked, so they neither use it up nor
        // count as left out. With room 2, three racks and one unknown tag give added 2 and leftOut
        // 1.
        if (!IsLayoutElement(element.name()))
            report.UnknownTag(element.name());
        else if (result.added >= room)
            ++beyondBound;
        else
            ReadLayoutElement(element, sink, result, report, ahead);
    }
    result.leftOut += beyondBound;
    report.Finish(beyondBound);
    return result;
}

} // namespace rack
