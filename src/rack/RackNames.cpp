#include "rack/RackNames.h"

#include "rack/ElementData.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
    float height = std::numeric_limits<float>::max(); // the smallest name's height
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
        candidate.height = 0;
        candidate.readable = false;
        return;
    }
    candidate.places[i] = {line, true};
    candidate.fraction = std::min(candidate.fraction, height / full);
    candidate.height = std::min(candidate.height, height);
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
// above its caption (captionTop: where the caption's room or the caption above it begins); the
// lines get lower where the room is narrow or short.
Candidate Column(bool below, const MetreRect& rack, const std::vector<NamedDevice>& devices,
                 const std::vector<MetreRect>& obstacles, const MetreRect& sheet, float captionTop)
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
    const float edge = below ? rack.bottom + kNameGap : captionTop - kNameGap;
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

// A caption from the owner's left edge, its bottom on the owner's top edge or its top on the
// owner's bottom edge: a line as wide as its text, as high as the caption while obstacles and the
// sheet leave room for it, lower where they leave less. An obstacle beside the line keeps a gap.
// The owner has a name.
Candidate Anchored(bool below, const NamedDevice& owner, const std::vector<MetreRect>& obstacles,
                   const MetreRect& sheet)
{
    Candidate candidate{below ? NameSide::Below : NameSide::Above, std::vector<NamePlace>(1)};
    const float aspect = owner.nameAspect;
    const float left = owner.rect.left;
    const float base = below ? owner.rect.bottom : owner.rect.top;
    float height = left < sheet.left ? 0.0f
                                     : std::min({kCaptionHeight, below ? sheet.bottom - base : base - sheet.top,
                                                 (sheet.right - left) / aspect});
    // A line of height h meets an obstacle only when it reaches past the obstacle's left edge and
    // into its rows: h may be as high as the larger of the two distances.
    for (const MetreRect& o : obstacles) {
        if (o.right <= left || (below ? o.bottom <= base : o.top >= base))
            continue;
        const float beside = (o.left - kNameGap - left) / aspect;
        const float clear = below ? o.top - base : base - o.bottom;
        height = std::min(height, std::max(beside, clear));
    }
    height = std::max(height, 0.0f);
    const float right = left + aspect * height;
    const MetreRect line = below ? MetreRect{left, right, base, base + height} : MetreRect{left, right, base - height, base};
    Record(candidate, 0, line, height, kCaptionHeight);
    return candidate;
}

// A caption of its full height below its owner, lowered past what stands beside the owner and
// reaches lower (racks of more units beside a rack of few), or above it, lifted past what stands
// beside the owner's top and reaches higher (the names above racks close beside it): the line starts
// at the owner's left edge past the farthest of them, with nothing between it and the owner, within
// kNameBandWidth of the owner's edge. The owner has a name.
Candidate PastNeighbours(bool below, const NamedDevice& owner, const std::vector<MetreRect>& obstacles,
                         const MetreRect& sheet)
{
    Candidate candidate{below ? NameSide::Below : NameSide::Above, std::vector<NamePlace>(1)};
    const MetreRect& r = owner.rect;
    const float width = owner.nameAspect * kCaptionHeight;
    const float edge = below ? r.bottom : r.top;
    // The line's rows with its side next to the owner at near.
    const auto line = [below](float near) {
        return below ? std::pair{near, near + kCaptionHeight} : std::pair{near - kCaptionHeight, near};
    };
    float near = edge;
    for (size_t round = 0; round <= obstacles.size(); ++round) {
        float farther = near;
        const auto [top, bottom] = line(near);
        for (const MetreRect& o : obstacles) {
            const bool across = o.left < r.left + width + kNameGap && o.right > r.left;
            if (!across || o.bottom <= top || o.top >= bottom)
                continue;
            // Something beyond the owner itself: the line would no longer name it.
            if (o.left < r.right && o.right > r.left && (below ? o.top >= r.bottom : o.bottom <= r.top)) {
                candidate.fraction = 0;
                return candidate;
            }
            farther = below ? std::max(farther, o.bottom + kNameGap) : std::min(farther, o.top - kNameGap);
        }
        if (farther == near)
            break;
        near = farther;
    }
    const auto [top, bottom] = line(near);
    const bool fits = r.left >= sheet.left && r.left + width <= sheet.right && top >= sheet.top &&
                      bottom <= sheet.bottom && std::abs(near - edge) <= kNameBandWidth;
    if (fits)
        Record(candidate, 0, {r.left, r.left + width, top, bottom}, kCaptionHeight, kCaptionHeight);
    else
        candidate.fraction = 0;
    return candidate;
}

// The candidate whose smallest name is largest, by its share of the full height (key fraction)
// or by its height.
const Candidate* Best(const std::vector<Candidate>& candidates, bool readableOnly, float Candidate::*key = &Candidate::fraction)
{
    const Candidate* best = nullptr;
    for (const Candidate& c : candidates)
        if ((c.readable || !readableOnly) && c.fraction > 0 && (!best || c.*key > best->*key))
            best = &c;
    return best;
}

RackNames Chosen(const Candidate* chosen, size_t count)
{
    if (!chosen)
        return {NameSide::None, std::vector<NamePlace>(count)};
    return {chosen->side, chosen->places};
}

} // namespace

RackNames PlaceRackNames(const MetreRect& rack, const std::vector<NamedDevice>& devices,
                         const std::vector<MetreRect>& obstacles, const MetreRect& sheet,
                         const std::optional<MetreRect>& caption)
{
    float captionTop = rack.top - kCaptionHeight;
    if (caption && caption->bottom <= rack.top && caption->right > rack.left && caption->left < rack.right)
        captionTop = std::min(captionTop, caption->top);
    const std::vector<Candidate> candidates{Beside(true, rack, devices, obstacles, sheet),
                                            Beside(false, rack, devices, obstacles, sheet),
                                            Column(true, rack, devices, obstacles, sheet, captionTop),
                                            Column(false, rack, devices, obstacles, sheet, captionTop)};
    const auto full = std::find_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.fraction >= kFull; });
    const Candidate* chosen = full != candidates.end() ? &*full : Best(candidates, true);
    if (!chosen)
        chosen = Best(candidates, false);
    return Chosen(chosen, devices.size());
}

// Where a caption too low to read above its element at the zoom reads best instead: the highest
// of the others whose line is at least readable high (the caption's full height, where that is
// lower); none where no line is that high.
const Candidate* ReadsAtTheZoom(const std::vector<Candidate>& others, float readable)
{
    const Candidate* best = nullptr;
    for (const Candidate& c : others)
        if (c.fraction > 0 && c.height >= std::min(readable, kCaptionHeight) * kFull && (!best || c.height > best->height))
            best = &c;
    return best;
}

RackNames PlaceCaption(const NamedDevice& owner, const std::vector<MetreRect>& obstacles, const MetreRect& sheet,
                       float readable)
{
    if (!HasName(owner))
        return Chosen(nullptr, 1);
    const Candidate above = Anchored(false, owner, obstacles, sheet);
    const std::vector<Candidate> others{Beside(true, owner.rect, {owner}, obstacles, sheet),
                                        Beside(false, owner.rect, {owner}, obstacles, sheet),
                                        Anchored(true, owner, obstacles, sheet), above,
                                        PastNeighbours(true, owner, obstacles, sheet),
                                        PastNeighbours(false, owner, obstacles, sheet)};
    if (above.readable && above.fraction > 0) {
        if (above.height >= std::min(readable, kCaptionHeight) * kFull)
            return Chosen(&above, 1);
        const Candidate* reads = ReadsAtTheZoom(others, readable);
        return Chosen(reads ? reads : &above, 1);
    }
    const auto full = std::find_if(others.begin(), others.end(), [](const Candidate& c) { return c.fraction >= kFull; });
    const Candidate* chosen = full != others.end() ? &*full : Best(others, true, &Candidate::height);
    if (!chosen)
        chosen = Best(others, false, &Candidate::height);
    return Chosen(chosen, 1);
}

float ReadableNameHeight(float scale)
{
    return scale > 0 ? std::max(kReadableNameHeight, kReadableNamePixels / scale) : kReadableNameHeight;
}

MetreRect CaptionReach(const NamedDevice& owner)
{
    const MetreRect& r = owner.rect;
    const float beside = kNameGap + kNameBandWidth;
    return {r.left - beside, std::max(r.right + beside, r.left + owner.nameAspect * kCaptionHeight + kNameGap),
            r.top - kNameBandWidth - kCaptionHeight, r.bottom + kNameBandWidth + kCaptionHeight};
}

MetreRect CaptionRoom(const MetreRect& owner) { return {owner.left, owner.right, owner.top - kCaptionHeight, owner.top}; }

MetreRect RackNamesReach(const MetreRect& rack)
{
    const float beside = kNameGap + kNameBandWidth;
    // Above: the caption may stand up to the band above its room, and the column above it.
    return {rack.left - beside, rack.right + beside,
            rack.top - kNameBandWidth - kCaptionHeight - kNameGap - rack.Height(), rack.bottom + kNameGap + rack.Height()};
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
