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

// What the canvas shows, read in one walk over its children: the racks, the elements with a
// caption on the canvas, and where everything shown is drawn (for a caption, its text).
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
            elementRects.push_back(element->Rect());
            if (dynamic_cast<RackCtrl*>(element))
                rackRects.push_back(element->Rect());
            if (auto* owner = dynamic_cast<CaptionedCtrl*>(element); owner && owner->CaptionLabel() &&
                                                                      owner->CaptionLabel()->parentWidget() == &canvas)
                owners.push_back({owner, owner->Rect(), std::nullopt});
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

    // The rack (index into racks) an element is named beside, -1 when it names itself; asked
    // once per element and round.
    int Holder(size_t owner)
    {
        Owner& o = owners[owner];
        if (!o.holder)
            o.holder = o.element->NamedBesideRack() ? rack::RackHolding(o.rect, rackRects) : -1;
        return *o.holder;
    }

    struct Owner {
        CaptionedCtrl* element;
        rack::MetreRect rect;
        std::optional<int> holder;
    };

    std::vector<rack::MetreRect> rackRects;
    std::vector<rack::MetreRect> elementRects;
    std::vector<Owner> owners;

private:
    std::vector<std::optional<rack::MetreRect>> drawn_;
    std::unordered_map<const QWidget*, size_t> index_;
};

bool TouchesAny(const rack::MetreRect& r, const std::vector<rack::MetreRect>& areas)
{
    return std::any_of(areas.begin(), areas.end(), [&r](const rack::MetreRect& a) { return rack::Overlaps(r, a); });
}

void Track(SheetContent& sheet, const CaptionedCtrl& owner)
{
    if (const BeschriftungCtrl* label = owner.CaptionLabel())
        sheet.Set(label, label->isHidden() ? std::nullopt : std::optional(label->DrawnArea()));
}

rack::NamedDevice Named(const SheetContent::Owner& owner)
{
    return {owner.rect, owner.element->CaptionLabel()->NameAspect()};
}

// Where the captions of others will stand above them, within area: a caption keeps out of them.
// A room that an element takes is kept by none.
std::vector<rack::MetreRect> RoomsOfOthers(SheetContent& sheet, size_t self, const rack::MetreRect& area)
{
    std::vector<rack::MetreRect> rooms;
    const auto free = [&sheet](const rack::MetreRect& room) {
        return std::none_of(sheet.elementRects.begin(), sheet.elementRects.end(),
                            [&room](const rack::MetreRect& e) { return rack::Overlaps(room, e); });
    };
    for (size_t i = 0; i < sheet.owners.size(); ++i) {
        const rack::MetreRect room = rack::CaptionRoom(sheet.owners[i].rect);
        if (i != self && rack::Overlaps(room, area) && sheet.owners[i].element->GetShowName() && sheet.Holder(i) < 0 &&
            free(room))
            rooms.push_back(room);
    }
    return rooms;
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
    for (size_t i = 0; i < sheet.rackRects.size(); ++i)
        if (TouchesAny(rack::RackNamesReach(sheet.rackRects[i]), areas))
            touched.push_back(i);

    // The named devices of the racks placed again, and the captions whose room reaches into the
    // areas.
    std::vector<std::vector<CaptionedCtrl*>> members(touched.size());
    std::vector<size_t> captions;
    for (size_t i = 0; i < sheet.owners.size(); ++i) {
        const SheetContent::Owner& owner = sheet.owners[i];
        const bool inTouchedRack =
            owner.element->NamedBesideRack() &&
            std::any_of(touched.begin(), touched.end(), [&](size_t k) { return rack::HoldsCentre(sheet.rackRects[k], owner.rect); });
        if ((!inTouchedRack && !TouchesAny(rack::CaptionReach(Named(owner)), areas)) || !owner.element->GetShowName())
            continue;
        const int holder = sheet.Holder(i);
        const auto member = std::find(touched.begin(), touched.end(), static_cast<size_t>(holder));
        if (holder < 0)
            captions.push_back(i);
        else if (member != touched.end())
            members[static_cast<size_t>(member - touched.begin())].push_back(owner.element);
        else
            continue;
        sheet.Set(owner.element->CaptionLabel(), std::nullopt);
    }

    const rack::MetreRect bounds{0, static_cast<float>(canvas_.SheetWidth()), 0, static_cast<float>(canvas_.SheetHeight())};
    for (size_t i : captions) {
        const rack::NamedDevice owner = Named(sheet.owners[i]);
        const rack::MetreRect reach = rack::CaptionReach(owner);
        std::vector<rack::MetreRect> obstacles = sheet.DrawnWithin(reach);
        const std::vector<rack::MetreRect> rooms = RoomsOfOthers(sheet, i, reach);
        obstacles.insert(obstacles.end(), rooms.begin(), rooms.end());
        const rack::RackNames names = rack::PlaceCaption(owner, obstacles, bounds);
        sheet.owners[i].element->PlaceCaption(names.places.front(), names.side);
        Track(sheet, *sheet.owners[i].element);
    }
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
