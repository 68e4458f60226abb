// The rack designer's document ("GUI-Objects") as a system file brings it: any bytes are read
// without a crash, every element read is held within its bounds and stands for no device, the
// count of elements and of report lines stays bounded, every element writes within the layout's
// budget, and once written the document reads back and writes again to the same bytes. (The first writing may differ from the input:
// damaged values become their defaults.)

#include "base/XmlReading.h"
#include "pictures/PictureBounds.h"
#include "rack/ElementXml.h"

#include <pugixml.hpp>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace {

class Collect final : public rack::GuiObjectsSink {
public:
    void AddText(const rack::ElementState& state, const rack::TextLabelData& data) override
    {
        check(state);
        add(rack::TextLabelXml(state, data), {data.text});
    }
    void AddRack(const rack::ElementState& state, const rack::RackData& data) override
    {
        check(state);
        if (data.units < rack::kMinRackUnits || data.units > rack::kMaxRackUnits)
            std::abort();
        add(rack::RackXml(state, data), {data.name});
    }
    bool AddBitmap(const rack::ElementState& state, rack::BitmapData data) override
    {
        check(state);
        if (data.imageBytes.size() > pictures::kMaxImageBytes)
            std::abort();
        pictureBytes += data.imageBytes.size();
        if (pictureBytes > rack::kMaxLayoutPictureBytes)
            std::abort();
        add(rack::BitmapXml(state, data), {data.name, data.fileName}, data.imageBytes.size());
        return true;
    }

    std::vector<std::string> parts;
    std::size_t pictureBytes = 0;

private:
    // Every element keeps its texts and its written form within the layout's budget.
    void add(std::string written, std::initializer_list<std::string_view> texts, std::size_t picture = 0)
    {
        for (std::string_view text : texts)
            if (text.size() > rack::kMaxElementTextBytes)
                std::abort();
        if (written.size() - 2 * picture > rack::kMaxElementXmlBytes)
            std::abort();
        parts.push_back(std::move(written));
    }

    static void check(const rack::ElementState& state)
    {
        if (state.deviceKey != -1)
            std::abort();
        const rack::MetreRect& r = state.rect;
        for (float v : {r.left, r.right, r.top, r.bottom})
            if (!std::isfinite(v) || v < 0 || v > 2 * rack::kMaxMetres)
                std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    pugi::xml_document document;
    if (!base::LoadXml(document, text))
        return 0;
    Collect first;
    const rack::GuiObjectsReadResult read = rack::ReadGuiObjects(document.child("GUI-Objects"), first);
    if (first.parts.size() > size_t(rack::kMaxLayoutElements) || read.skipped.size() > rack::kMaxReportLines + 2)
        std::abort();
    std::string written = rack::GuiObjectsXml(first.parts);
    for (int round = 0; round < 2; ++round) {
        pugi::xml_document again;
        if (!base::LoadXml(again, written))
            std::abort();
        Collect next;
        rack::ReadGuiObjects(again.child("GUI-Objects"), next);
        std::string rewritten = rack::GuiObjectsXml(next.parts);
        if (round == 1 && rewritten != written)
            std::abort();
        written = std::move(rewritten);
    }
    return 0;
}
