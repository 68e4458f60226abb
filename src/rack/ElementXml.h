#pragma once

// The designer document: the "GUI-Objects" element at the end of a system file, with one child
// per text label, rack and bitmap (device and group tiles are kept on their devices, not here).
// Every element writes its own fields, then the common ones (type, device key, size, position,
// slave, locked); the reader takes the standard escapes, keeps values that are missing or not
// numbers as they were, and holds positions and sizes within kMaxMetres.

#include "rack/ElementData.h"
#include "rack/LayoutBudget.h"
#include "rack/LayoutPictures.h"

#include <pugixml.hpp>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rack {

// The most lines the reader reports one by one; the rest are counted in one line.
inline constexpr std::size_t kMaxReportLines = 20;

// Writing ---------------------------------------------------------------------------------------
// The common fields as child elements joined by "\n", without an enclosing element.
std::string BaseXml(std::string_view typeText, const ElementState& state);
// ownFields (child elements joined by "\n"), then the common fields, in an element named typeText.
std::string ElementXml(std::string_view typeText, const std::string& ownFields, const ElementState& state,
                       std::string_view unitCountAttribute = {});
std::string TextLabelXml(const ElementState& state, const TextLabelData& data);
std::string RackXml(const ElementState& state, const RackData& data);
std::string BitmapXml(const ElementState& state, const BitmapData& data);
// The "GUI-Objects" element around the elements' texts, in order; empty texts (tiles) add nothing.
std::string GuiObjectsXml(const std::vector<std::string>& elements);
// A large layout is written into one buffer instead (its pictures may take hundreds of
// megabytes): the bitmap's text as BitmapXml writes it, placed depth levels deep as
// base::AppendIndentedXml places an element, appended to out with its picture's digits written
// straight into out.
void AppendBitmapXml(std::string& out, int depth, const ElementState& state, const BitmapData& data);
// The same with the picture's bytes held apart from data (whose own are not written).
void AppendBitmapXml(std::string& out, int depth, const ElementState& state, const BitmapData& data,
                     std::string_view picture);

// Reading ---------------------------------------------------------------------------------------
// True for the kinds the document keeps: texts, racks and bitmaps.
bool IsLayoutElement(std::string_view typeText);
// One child of an element that no kind took: reads it into state when it is a common field.
// True when it was one ("TypeName" is ignored, "xp" skipped; both count).
bool LoadBaseChild(pugi::xml_node child, ElementState& state);
// The text label's own child: true when it was one.
bool LoadTextChild(pugi::xml_node child, TextLabelData& data);
// The rack's own child ("Name"; its "UnitCount" counts, the start tag's attribute holds the
// count): true when it was one.
bool LoadRackChild(pugi::xml_node child, RackData& data);
// The bitmap's own child: true when it was one. A "Bild" whose digits are damaged or whose
// picture is larger than pictures::kMaxImageBytes leaves the picture empty and sets damaged. A picture read
// ahead (ahead, when given) is taken from there.
bool LoadBitmapChild(pugi::xml_node child, BitmapData& data, bool& damaged, LayoutPictures* ahead = nullptr);
// The loaders keep texts ("Name", "Filename") within kMaxElementTextBytes: a longer one is cut.
// The rack's unit count from its start tag: 2 when absent, held within 1 .. 20.
int RackUnitCount(pugi::xml_node rack);

// Bytes as lowercase hexadecimal, two digits per byte; and back (false for an odd count or a
// byte that is no digit, or more than maxBytes bytes).
std::string ToHex(std::string_view bytes);
void AppendHex(std::string& out, std::string_view bytes);
bool FromHex(std::string_view digits, std::string& bytes, std::size_t maxBytes);

// What the document reader builds and reports.
class GuiObjectsSink {
public:
    virtual ~GuiObjectsSink() = default;
    virtual void AddText(const ElementState& state, const TextLabelData& data) = 0;
    virtual void AddRack(const ElementState& state, const RackData& data) = 0;
    // The sink takes the bitmap with its picture's bytes and decodes the picture; false when it
    // already knows that it cannot (the bitmap is still added, without a picture).
    virtual bool AddBitmap(const ElementState& state, BitmapData data) = 0;
};

struct GuiObjectsReadResult {
    int added = 0;
    // The texts, racks and bitmaps of the document beyond what the sheet has room for: a save over
    // the document loses them.
    int leftOut = 0;
    // The texts (names, file names) that were longer than an element keeps and were cut: a save
    // over the document loses their ends.
    int cut = 0;
    // One line per element that was left out, damaged or cut (the first kMaxReportLines), then
    // one for the elements the sheet had no room for and one for the lines not told.
    std::vector<std::string> skipped;
};

// Reads the children of a "GUI-Objects" element into sink, in document order, as many texts, racks
// and bitmaps as room. Their pictures are read whatever they take together (each within
// pictures::kMaxImageBytes): the bound on the layout's pictures is for what comes into it, while a document
// is read whole within the bound of its file. Every element read stands for no device (its device
// key is -1, whatever the document says). The pictures read ahead (when given) are taken from
// ahead instead of being read from their digits.
GuiObjectsReadResult ReadGuiObjects(pugi::xml_node guiObjects, GuiObjectsSink& sink, int room = kMaxLayoutElements,
                                    LayoutPictures* ahead = nullptr);

} // namespace rack
