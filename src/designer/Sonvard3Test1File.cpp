// The designer document inside the system file: the texts, racks and bitmaps of the tile list
// in "GUI-Objects", and reading them back onto the canvas.

#include "designer/BeschriftungCtrl.h"
#include "designer/BildCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/RackCtrl.h"
#include "designer/Sonvard3Test1.h"
#include "rack/ElementXml.h"

namespace designer {

namespace {

// Builds the elements the document reader finds onto the designer.
class CanvasSink : public rack::GuiObjectsSink {
public:
    explicit CanvasSink(Sonvard3Test1& designer) : designer_(designer) {}

    void AddText(const rack::ElementState& state, const rack::TextLabelData& data) override
    {
        designer_.AddElement(new BeschriftungCtrl(state, data));
    }
    void AddRack(const rack::ElementState& state, const rack::RackData& data) override
    {
        designer_.AddElement(new RackCtrl(state, data));
    }
    bool AddBitmap(const rack::ElementState& state, const rack::BitmapData& data) override
    {
        auto* bitmap = new BildCtrl(state, data);
        designer_.AddElement(bitmap);
        return !bitmap->IsDamaged();
    }

private:
    Sonvard3Test1& designer_;
};

} // namespace

std::string Sonvard3Test1::GetXML() const
{
    std::vector<std::string> parts;
    parts.reserve(tiles_.size());
    for (const QPointer<DCtrl>& tile : tiles_)
        if (tile)
            parts.push_back(tile->GetXML());
    return rack::GuiObjectsXml(parts);
}

rack::GuiObjectsReadResult Sonvard3Test1::ParseXML(pugi::xml_node guiObjects)
{
    CanvasSink sink(*this);
    rack::GuiObjectsReadResult read = rack::ReadGuiObjects(guiObjects, sink, {LayoutRoom(), PictureRoom()});
    RefreshItemList();
    return read;
}

} // namespace designer
