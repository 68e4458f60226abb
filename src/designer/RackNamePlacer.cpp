#include "designer/RackNamePlacer.h"

#include "designer/BeschriftungCtrl.h"
#include "designer/CaptionedCtrl.h"
#include "designer/DParentCtrl.h"
#include "designer/RackCtrl.h"
#include "rack/ElementData.h"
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
            Set(element, element->Rect(), true);
            if (auto* rackElement = dynamic_cast<RackCtrl*>(element)) {
                rackRects.push_back(element->Rect());
                racks.push_back(rackElement);
            }
            if (auto* owner = dynamic_cast<CaptionedCtrl*>(element); owner && owner->CaptionLabel() &&
                                                                      owner->CaptionLabel()->parentWidget() == &canvas)
                owners.push_back({owner, owner->Rect(), std::nullopt});
        }
    }

    // Where a widget is drawn now; none while its place is being decided or it is hidden.
    void Set(const QWidget* widget, std::optional<rack::MetreRect> area, bool element = false)
    {
        const auto [found, added] = index_.try_emplace(widget, drawn_.size());
        if (added)
            drawn_.push_back({area, element});
        else
            drawn_[found->second].area = area;
    }

    // What is drawn within an area, and of that the elements.
    struct Near {
        std::vector<rack::MetreRect> drawn;
        std::vector<rack::MetreRect> elements;
    };
    Near Within(const rack::MetreRect& area) const
    {
        Near near;
        for (const Drawn& d : drawn_)
            if (d.area && rack::Overlaps(*d.area, area)) {
                near.drawn.push_back(*d.area);
                if (d.element)
                    near.elements.push_back(*d.area);
            }
        return near;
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
    std::vector<const RackCtrl*> racks; // parallel to rackRects
    std::vector<Owner> owners;

private:
    struct Drawn {
        std::optional<rack::MetreRect> area;
        bool element; // else a caption
    };
    std::vector<Drawn> drawn_;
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

// The line of an element's caption where it is shown.
std::optional<rack::MetreRect> CaptionOf(const CaptionedCtrl& owner)
{
    const BeschriftungCtrl* label = owner.CaptionLabel();
    return label && !label->isHidden() ? std::optional(label->Rect()) : std::nullopt;
}

rack::NamedDevice Named(const SheetContent::Owner& owner)
{
    return {owner.rect, owner.element->CaptionLabel()->NameAspect()};
}

// Where the captions of others will stand above them, within area: a caption keeps out of them.
// A room that an element there takes is kept by none.
std::vector<rack::MetreRect> RoomsOfOthers(SheetContent& sheet, size_t self, const rack::MetreRect& area,
                                           const std::vector<rack::MetreRect>& elements)
{
    std::vector<rack::MetreRect> rooms;
    const auto free = [&elements](const rack::MetreRect& room) {
        return std::none_of(elements.begin(), elements.end(), [&room](const rack::MetreRect& e) { return rack::Overlaps(room, e); });
    };
    for (size_t i = 0; i < sheet.owners.size(); ++i) {
        const rack::MetreRect room = rack::CaptionRoom(sheet.owners[i].rect);
        if (i != self && rack::Overlaps(room, area) && sheet.owners[i].element->GetShowName() && sheet.Holder(i) < 0 &&
            free(room))
            rooms.push_back(room);
    }
    return rooms;
}

// One round of placing around the areas told: the racks whose names are placed again with their
// named devices, and the captions whose room reaches into the areas; captions go first.
class Round {
public:
    Round(const DParentCtrl& canvas, const std::vector<rack::MetreRect>& areas, float readable)
        : sheet_(canvas),
          bounds_{0, static_cast<float>(canvas.SheetWidth()), 0, static_cast<float>(canvas.SheetHeight())},
          readable_(readable)
    {
        for (size_t i = 0; i < sheet_.rackRects.size(); ++i)
            if (TouchesAny(rack::RackNamesReach(sheet_.rackRects[i]), areas))
                touched_.push_back(i);
        members_.resize(touched_.size());
        for (size_t i = 0; i < sheet_.owners.size(); ++i)
            if (sheet_.owners[i].element->GetShowName())
                take(i, areas);
    }

    void PlaceCaptions()
    {
        for (size_t i : captions_) {
            const rack::NamedDevice owner = Named(sheet_.owners[i]);
            const rack::MetreRect reach = rack::CaptionReach(owner);
            SheetContent::Near near = sheet_.Within(reach);
            std::vector<rack::MetreRect>& obstacles = near.drawn;
            const std::vector<rack::MetreRect> rooms = RoomsOfOthers(sheet_, i, reach, near.elements);
            obstacles.insert(obstacles.end(), rooms.begin(), rooms.end());
            const rack::RackNames names = rack::PlaceCaption(owner, obstacles, bounds_, readable_);
            sheet_.owners[i].element->PlaceCaption(names.places.front(), names.side);
            Track(sheet_, *sheet_.owners[i].element);
        }
    }

    void PlaceRackNames()
    {
        for (size_t k = 0; k < touched_.size(); ++k) {
            const rack::MetreRect& rackRect = sheet_.rackRects[touched_[k]];
            std::vector<rack::NamedDevice> devices;
            for (const CaptionedCtrl* tile : members_[k])
                devices.push_back({tile->Rect(), tile->CaptionLabel()->NameAspect()});
            const rack::RackNames names = rack::PlaceRackNames(
                rackRect, devices, sheet_.Within(rack::RackNamesReach(rackRect)).drawn, bounds_, CaptionOf(*sheet_.racks[touched_[k]]));
            for (size_t i = 0; i < members_[k].size(); ++i) {
                members_[k][i]->PlaceCaption(names.places[i], names.side);
                Track(sheet_, *members_[k][i]);
            }
        }
    }

private:
    // The shown name of owner i is placed again when it stands in a rack placed again or its room
    // reaches into the areas; until then it is drawn nowhere.
    void take(size_t i, const std::vector<rack::MetreRect>& areas)
    {
        const SheetContent::Owner& owner = sheet_.owners[i];
        const bool inTouchedRack =
            owner.element->NamedBesideRack() && std::any_of(touched_.begin(), touched_.end(), [&](size_t k) {
                return rack::HoldsCentre(sheet_.rackRects[k], owner.rect);
            });
        if (!inTouchedRack && !TouchesAny(rack::CaptionReach(Named(owner)), areas))
            return;
        const int holder = sheet_.Holder(i);
        const auto member = std::find(touched_.begin(), touched_.end(), static_cast<size_t>(holder));
        if (holder < 0)
            captions_.push_back(i);
        else if (member != touched_.end())
            members_[static_cast<size_t>(member - touched_.begin())].push_back(owner.element);
        else
            return;
        sheet_.Set(owner.element->CaptionLabel(), std::nullopt);
    }

    SheetContent sheet_;
    const rack::MetreRect bounds_;
    const float readable_;
    std::vector<size_t> touched_;                     // into the sheet's racks
    std::vector<std::vector<CaptionedCtrl*>> members_; // per touched rack
    std::vector<size_t> captions_;                    // into the sheet's owners
};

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

void RackNamePlacer::ZoomChanged()
{
    if (!readable_ || *readable_ == rack::ReadableNameHeight(canvas_.Zoom()))
        return;
    // Everywhere an element may stand, with the room its names take.
    constexpr float kEverywhere = 4 * rack::kMaxMetres;
    Changed({-kEverywhere, kEverywhere, -kEverywhere, kEverywhere});
}

void RackNamePlacer::place(const std::vector<rack::MetreRect>& areas)
{
    ++rounds_;
    readable_ = rack::ReadableNameHeight(canvas_.Zoom());
    Round round(canvas_, areas, *readable_);
    round.PlaceCaptions();
    round.PlaceRackNames();
}

} // namespace designer
