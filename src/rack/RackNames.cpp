#include "rack/RackNames.h"

#include "rack/ElementData.h"

#include <algorithm>
#include <numeric>

namespace rack {

namespace {

// A name at this share of its full height counts as full (float rounding).
constexpr float kFull = 0.9999f;
// A line lower than this holds no text at all.
constexpr float kNoRoom = 1e-4f;

// One way of placing the names, and how well they read there.
struct Candidate {
    NameSide side = NameSide::None;
    std::vector<NamePlace> places;
    float fraction = 1.0f; // the smallest name's height over its full height
    bool readable = true;
};

// The names read in the order the devices stand, top first.
std::vector<size_t> TopDown(const std::vector<NamedDevice>& devices)
{
    std::vector<size_t> order(devices.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&devices](size_t a, size_t b) { return devices[a].rect.top < devices[b].rect.top; });
    return order;
}

// A name line is one height unit high at most, and no higher than its device.
float FullHeight(const NamedDevice& device) { return std::min(device.rect.Height(), static_cast<float>(kRackUnit)); }

bool HasName(const NamedDevice& device) { return device.nameAspect > 0 && FullHeight(device) > 0; }

void Record(Candidate& candidate, size_t i, const MetreRect& line, float height, float full)
{
    if (height < kNoRoom) {
        candidate.fraction = 0;
        candidate.readable = false;
        return;
    }
    candidate.places[i] = {line, true};
    candidate.fraction = std::min(candidate.fraction, height / full);
    if (height < std::min(kReadableNameHeight, full) * kFull)
        candidate.readable = false;
}

// Level with each device, right or left of the rack, each name as high as the free room beside
// it lets its whole text stand.
Candidate Beside(bool right, const MetreRect& rack, const std::vector<NamedDevice>& devices,
                 const std::vector<MetreRect>& obstacles, const MetreRect& sheet)
{
    Candidate candidate{right ? NameSide::Right : NameSide::Left, std::vector<NamePlace>(devices.size())};
    const float edge = right ? rack.right + kNameGap : rack.left - kNameGap;
    const float limit = right ? std::min(edge + kNameBandWidth, sheet.right) : std::max(edge - kNameBandWidth, sheet.left);
    std::vector<MetreRect> placed;
    for (size_t i : TopDown(devices)) {
        const NamedDevice& device = devices[i];
        if (!HasName(device))
            continue;
        const float full = FullHeight(device);
        const float centre = (device.rect.top + device.rect.bottom) / 2;
        const float top = centre - full / 2;
        const float bottom = centre + full / 2;
        float room = top < sheet.top || bottom > sheet.bottom ? 0.0f : right ? limit - edge : edge - limit;
        const auto narrow = [&](const MetreRect& o) {
            if (o.top >= bottom || o.bottom <= top)
                return;
            if (right && o.right > edge && o.left < limit)
                room = std::min(room, o.left - edge);
            else if (!right && o.left < edge && o.right > limit)
                room = std::min(room, edge - o.right);
        };
        std::for_each(obstacles.begin(), obstacles.end(), narrow);
        std::for_each(placed.begin(), placed.end(), narrow);
        room = std::max(room, 0.0f);
        const float height = std::min(full, room / device.nameAspect);
        const float width = std::min(device.nameAspect * height, room);
        const MetreRect line{right ? edge : edge - width, right ? edge + width : edge, centre - height / 2,
                             centre + height / 2};
        Record(candidate, i, line, height, full);
        if (candidate.places[i].shown)
            placed.push_back(line);
    }
    return candidate;
}

// One name a line, in the order the devices stand, in a column as wide as the rack below it or
// above its caption; the lines get lower where the room is narrow or short.
Candidate Column(bool below, const MetreRect& rack, const std::vector<NamedDevice>& devices,
                 const std::vector<MetreRect>& obstacles, const MetreRect& sheet)
{
    Candidate candidate{below ? NameSide::Below : NameSide::Above, std::vector<NamePlace>(devices.size())};
    const float width = rack.Width();
    const std::vector<size_t> order = TopDown(devices);
    std::vector<float> heights(devices.size(), 0.0f);
    float total = 0;
    for (size_t i : order)
        if (HasName(devices[i])) {
            heights[i] = std::min(FullHeight(devices[i]), width / devices[i].nameAspect);
            total += heights[i];
        }
    const float edge = below ? rack.bottom + kNameGap : rack.top - kCaptionHeight - kNameGap;
    float room = below ? sheet.bottom - edge : edge - sheet.top;
    for (const MetreRect& o : obstacles) {
        if (o.left >= rack.right || o.right <= rack.left)
            continue;
        if (below && o.bottom > edge)
            room = std::min(room, o.top - edge);
        else if (!below && o.top < edge)
            room = std::min(room, edge - o.bottom);
    }
    room = std::clamp(room, 0.0f, rack.Height());
    const float scale = total > room ? room / total : 1.0f;
    float y = below ? edge : edge - total * scale;
    for (size_t i : order) {
        if (!HasName(devices[i]))
            continue;
        const float height = heights[i] * scale;
        const MetreRect line{rack.left, rack.left + std::min(devices[i].nameAspect * height, width), y, y + height};
        Record(candidate, i, line, height, FullHeight(devices[i]));
        y += height;
    }
    return candidate;
}

const Candidate* Best(const std::vector<Candidate>& candidates, bool readableOnly)
{
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates)
        if ((c.readable || !readableOnly) && c.fraction > 0 && (!best || c.fraction > best->fraction))
            best = &c;
    return best;
}

} // namespace

RackNames PlaceRackNames(const MetreRect& rack, const std::vector<NamedDevice>& devices,
                         const std::vector<MetreRect>& obstacles, const MetreRect& sheet)
{
    const std::vector<Candidate> candidates{Beside(true, rack, devices, obstacles, sheet),
                                            Beside(false, rack, devices, obstacles, sheet),
                                            Column(true, rack, devices, obstacles, sheet),
                                            Column(false, rack, devices, obstacles, sheet)};
    const auto full = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.fraction >= kFull; });
    const Candidate* chosen = full != candidates.end() ? &*full : Best(candidates, true);
    if (!chosen)
        chosen = Best(candidates, false);
    if (!chosen)
        return {NameSide::None, std::vector<NamePlace>(devices.size())};
    return {chosen->side, chosen->places};
}

MetreRect RackNamesReach(const MetreRect& rack)
{
    const float beside = kNameGap + kNameBandWidth;
    return {rack.left - beside, rack.right + beside, rack.top - kCaptionHeight - kNameGap - rack.Height(),
            rack.bottom + kNameGap + rack.Height()};
}

bool HoldsCentre(const MetreRect& area, const MetreRect& element)
{
    const float x = (element.left + element.right) / 2;
    const float y = (element.top + element.bottom) / 2;
    return area.left <= x && x <= area.right && area.top <= y && y <= area.bottom;
}

int RackHolding(const MetreRect& element, const std::vector<MetreRect>& racks)
{
    const auto holder = std::find_if(racks.begin(), racks.end(), [&element](const MetreRect& r) { return HoldsCentre(r, element); });
    return holder == racks.end() ? -1 : static_cast<int>(holder - racks.begin());
}

} // namespace rack
