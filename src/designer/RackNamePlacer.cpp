#include "designer/RackNamePlacer.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/CaptionedCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/RackCtrl.h"
#include "rack/RackNames.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

namespace designer {

namespace {

// What the canvas shows, read in one walk over its children: the racks, the tiles named beside
// racks, and where everything shown is drawn (for a caption, its text).
class SheetContent {
public:
    explicit SheetContent(const DParentCtrl& canvas)
    {
        for (QObject* child : canvas.children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            auto* element = widget && !widget->isHidden() ? dynamic_cast<DCtrl*>(widget) : nullptr;
            if (!element)
                continue;
            if (element->IsSlave()) {
                const auto* label = dynamic_cast<const BeschriftungCtrl*>(element);
                Set(element, label ? label->DrawnArea() : element->Rect());
                continue;
            }
            Set(element, element->Rect());
            if (auto* rackElement = dynamic_cast<RackCtrl*>(element)) {
                racks.push_back(rackElement);
                rackRects.push_back(rackElement->Rect());
            } else if (auto* tile = dynamic_cast<CaptionedCtrl*>(element); tile && tile->NamedBesideRack()) {
                namedTiles.push_back(tile);
            }
        }
    }

    // Where a widget is drawn now; none while its place is being decided or it is hidden.
    void Set(const QWidget* widget, std::optional<rack::MetreRect> area)
    {
        const auto [found, added] = index_.try_emplace(widget, drawn_.size());
        if (added)
            drawn_.push_back(area);
        else
            drawn_[found->second] = area;
    }

    std::vector<rack::MetreRect> DrawnWithin(const rack::MetreRect& area) const
    {
        std::vector<rack::MetreRect> found;
        for (const std::optional<rack::MetreRect>& drawn : drawn_)
            if (drawn && rack::Overlaps(*drawn, area))
                found.push_back(*drawn);
        return found;
    }

    std::vector<RackCtrl*> racks;
    std::vector<rack::MetreRect> rackRects;
    std::vector<CaptionedCtrl*> namedTiles;

private:
    std::vector<std::optional<rack::MetreRect>> drawn_;
    std::unordered_map<const QWidget*, size_t> index_;
};

bool TouchesAny(const rack::MetreRect& r, const std::vector<rack::MetreRect>& areas)
{
    return std::any_of(areas.begin(), areas.end(), [&r](const rack::MetreRect& a) { return rack::Overlaps(r, a); });
}

void Track(SheetContent& sheet, const CaptionedCtrl& tile)
{
    if (const BeschriftungCtrl* label = tile.CaptionLabel())
        sheet.Set(label, label->isHidden() ? std::nullopt : std::optional(label->DrawnArea()));
}

} // namespace

void RackNamePlacer::Changed(const rack::MetreRect& area)
{
    if (batches_ > 0) {
        if (pending_.empty() || !(pending_.back() == area))
            pending_.push_back(area);
        return;
    }
    place({area});
}

void RackNamePlacer::EndBatch()
{
    if (batches_ == 0 || --batches_ > 0 || pending_.empty())
        return;
    place(std::exchange(pending_, {}));
}

void RackNamePlacer::place(const std::vector<rack::MetreRect>& areas)
{
    ++rounds_;
    SheetContent sheet(canvas_);
    std::vector<size_t> touched;
    for (size_t i = 0; i < sheet.racks.size(); ++i)
        if (TouchesAny(rack::RackNamesReach(sheet.rackRects[i]), areas))
            touched.push_back(i);

    // The named devices of the racks placed again, and those in the areas that stand in none.
    std::vector<std::vector<CaptionedCtrl*>> members(touched.size());
    for (CaptionedCtrl* tile : sheet.namedTiles) {
        const rack::MetreRect& r = tile->Rect();
        const bool inTouchedRack = std::any_of(touched.begin(), touched.end(),
                                               [&](size_t k) { return rack::HoldsCentre(sheet.rackRects[k], r); });
        if (!inTouchedRack && !TouchesAny(r, areas))
            continue;
        const int holder = rack::RackHolding(r, sheet.rackRects);
        const auto member = std::find(touched.begin(), touched.end(), static_cast<size_t>(holder));
        if (holder < 0) {
            tile->FollowCaption();
            Track(sheet, *tile);
        } else if (member != touched.end() && tile->GetShowName() && tile->CaptionLabel()) {
            members[static_cast<size_t>(member - touched.begin())].push_back(tile);
            sheet.Set(tile->CaptionLabel(), std::nullopt);
        }
    }

    const rack::MetreRect bounds{0, static_cast<float>(canvas_.SheetWidth()), 0, static_cast<float>(canvas_.SheetHeight())};
    for (size_t k = 0; k < touched.size(); ++k) {
        const rack::MetreRect& rackRect = sheet.rackRects[touched[k]];
        std::vector<rack::NamedDevice> devices;
        for (const CaptionedCtrl* tile : members[k])
            devices.push_back({tile->Rect(), tile->CaptionLabel()->NameAspect()});
        const rack::RackNames names =
            rack::PlaceRackNames(rackRect, devices, sheet.DrawnWithin(rack::RackNamesReach(rackRect)), bounds);
        for (size_t i = 0; i < members[k].size(); ++i) {
            members[k][i]->PlaceCaption(names.places[i], names.side);
            Track(sheet, *members[k][i]);
        }
    }
}

} // namespace designer
