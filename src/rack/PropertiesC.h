#pragma once

// The property interface of every designer element, which the property editor reads and writes:
// an ordered list of property ids, each with flags (4 offered when the element is selected alone,
// 8 when several are selected; 1 and 2 kept but not read), and virtual accessors with the
// defaults of an element that has no such property. Each element kind registers its ids.
// GUI thread only.

#include "rack/ElementData.h"

#include <string>
#include <utility>
#include <vector>

namespace rack {

// Property ids.
namespace Prop {
inline constexpr int Type = 1;
inline constexpr int TypeName = 2;
inline constexpr int Left = 3;
inline constexpr int Top = 4;
inline constexpr int Name = 6;
inline constexpr int Width = 9;
inline constexpr int Height = 10;
inline constexpr int Lock = 12;
inline constexpr int ShowName = 13;
inline constexpr int Filename = 15;
inline constexpr int FrameSize = 16;
inline constexpr int FrameColor = 17;
inline constexpr int MergeDevice = 18;
inline constexpr int Edit = 19;
inline constexpr int TextSize = 20;
inline constexpr int TextColor = 21;
inline constexpr int BackColor = 22;
inline constexpr int Transparent = 23;
inline constexpr int AlignH = 24;
inline constexpr int AlignV = 25;
inline constexpr int ClearGroup = 26;
inline constexpr int AddGroupChannel = 27;
inline constexpr int Biquads = 28;
inline constexpr int SheetWidth = 29;
inline constexpr int SheetHeight = 30;
inline constexpr int ShowGrid = 31;
inline constexpr int GridX = 32;
inline constexpr int GridY = 33;
inline constexpr int SheetBackColor = 35;
inline constexpr int GridColor = 36;
inline constexpr int Signaling = 37;
} // namespace Prop

inline constexpr int kPropSingle = 4;
inline constexpr int kPropSeveral = 8;

struct PropertyEntry {
    int id = 0;
    int flags = 0;
    friend bool operator==(const PropertyEntry&, const PropertyEntry&) = default;
};

class PropertiesC {
public:
    virtual ~PropertiesC() = default;

    const std::vector<PropertyEntry>& Properties() const { return properties_; }
    bool HasProperty(int id) const;

    virtual void SetName(const std::string&) {}
    virtual std::string GetName() const { return {}; }
    virtual int GetTextSize() const { return 12; }
    virtual void SetTextSize(int) {}
    virtual int GetFrameSize() const { return 1; }
    virtual void SetFrameSize(int) {}
    virtual Colour GetTextColor() const { return kBlack; }
    virtual void SetTextColor(Colour) {}
    virtual Colour GetBackColor() const { return kGrey; }
    virtual void SetBackColor(Colour) {}
    virtual Colour GetFrameColor() const { return kGrey; }
    virtual void SetFrameColor(Colour) {}
    virtual void SetFilename(const std::string&) {}
    virtual std::string GetFilename() const { return {}; }
    virtual void ClearGroup(bool /*ask*/) {}
    virtual bool GetShowName() const { return showName_; }
    virtual void SetShowName(bool on) { showName_ = on; }
    virtual void Signal() {}
    virtual std::string GetTypeName() const { return {}; }
    virtual int GetTypeId() const { return -1; }
    // The whole numbers the element takes for a whole-number property (Prop::TextSize,
    // Prop::FrameSize, Prop::Biquads): its setter takes these and no other, and the property
    // editor's row offers these. 0 to 0 where the element has no such property.
    virtual WholeRange WholeRangeOf(int /*id*/) const { return {}; }

protected:
    // Appends an id unless it is registered already (then only its flags change).
    void RegisterProperty(int id, int flags);
    // The part every kind but the slot registers: Type, TypeName, Name, Left, Top, two ids
    // without rows, Lock, Show Name and Signaling.
    void RegisterCommonProperties();

private:
    std::vector<PropertyEntry> properties_;
    bool showName_ = false;
};

// The property editor's candidate rows for the next selected element: the first element's ids
// offered for a single (flag 4) or several (flag 8) selection, in its order; each further element
// removes the ids it lacks. An element without properties changes nothing.
void CollectProperties(std::vector<PropertyEntry>& candidates, const std::vector<PropertyEntry>& element, bool multiple);

// The rows of the sheet, when nothing is selected, in this order.
inline constexpr int kSheetRows[] = {Prop::SheetWidth, Prop::SheetHeight, Prop::ShowGrid, Prop::GridColor,
                                     Prop::SheetBackColor, Prop::GridX, Prop::GridY};

} // namespace rack
