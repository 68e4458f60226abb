// The designer document inside the system file: the texts, racks and bitmaps of the tile list
// in "GUI-Objects", and reading them back onto the canvas.

#include "base/XmlWriter.h"
#include "designer/BeschriftungCtrl.h"
#include "designer/BildCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/RackCtrl.h"
#include "designer/RackNamePlacer.h"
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
    // Its picture is decoded once it is on the sheet: one that does not decode is told then.
    bool AddBitmap(const rack::ElementState& state, rack::BitmapData data) override
    {
        designer_.AddElement(new BildCtrl(state, std::move(data)));
        return true;
    }

private:
    Sonvard3Test1& designer_;
};

} // namespace

std::string Sonvard3Test1::GetXML() const
{
    std::string out;
    AppendXML(out);
    return out;
}

std::uint64_t Sonvard3Test1::XmlBytesBound() const
{
    std::uint64_t bound = rack::kElementFrameBytes;
    for (const QPointer<DCtrl>& tile : tiles_)
        if (tile && rack::IsLayoutElement(tile->GetTypeText())) {
            const auto* bitmap = dynamic_cast<const BildCtrl*>(tile.data());
            bound += rack::kMaxElementXmlBytes + (bitmap ? 2 * bitmap->KeptBytes() : 0);
        }
    return bound;
}

// One buffer, written once: the pictures of a layout take up to hundreds of megabytes, whose
// copies would keep the window waiting.
void Sonvard3Test1::AppendXML(std::string& out) const
{
    out.reserve(out.size() + static_cast<std::size_t>(XmlBytesBound()));
    base::XmlTag("GUI-Objects").AppendNested(out, 0, [this](std::string& content) {
        const std::size_t start = content.size();
        for (const QPointer<DCtrl>& tile : tiles_) {
            if (!tile)
                continue;
            const std::size_t before = content.size();
            if (before != start)
                base::AppendXmlLineBreak(content, 1);
            if (!tile->AppendXML(content, 1))
                content.resize(before);
        }
    });
}

rack::GuiObjectsReadResult Sonvard3Test1::ParseXML(pugi::xml_node guiObjects, rack::LayoutPictures* ahead)
{
    CanvasSink sink(*this);
    rack::GuiObjectsReadResult read;
    {
        // The names find their place once, after every element came.
        const RackNamePlacer::Batch names(canvas_->RackNames());
        read = rack::ReadGuiObjects(guiObjects, sink, LayoutRoom(), ahead);
    }
    RefreshItemList();
    return read;
}

} // namespace designer
