// Drags on the designer's sheet from any bytes: a sheet, elements held on it, a part pressed at any
// scale (or the bare sheet, for a rubber band) and pointer steps at any scales with any keys. Every
// place a step answers lies on the sheet, no smaller than the least size, in the form the document
// reads back; a move keeps each element's size and moves all by the same way; the places at the
// press are never lost; and a band reaches from its press to the pointer, the press's own pixel at
// the press's scale, and changes no place.

#include "rack/ElementData.h"
#include "rack/Gesture.h"
#include "rack/SheetPlace.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Reads the bytes in order; zeros once they are used up.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    // A value from low to high in 65536 steps.
    float Between(float low, float high) { return low + (high - low) * static_cast<float>(Word()) / 65535.0f; }
    bool Left() const { return at_ < size_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

constexpr float kScales[] = {50.0f, 66.6f, 75.0f, 87.0f, 99.9f, 100.0f, 150.0f, 200.0f, 266.4f, 400.0f, 800.0f};
constexpr int kParts[] = {15, 1, 2, 4, 8, 5, 6, 9, 10, 90, 0}; // 0: the bare sheet, a band

void Check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Bytes in(data, size);
    const rack::MetreRect sheet{0, in.Between(1, 100), 0, in.Between(1, 100)};
    const int count = 1 + in.Byte() % 4;
    const int part = kParts[in.Byte() % 11];
    std::vector<rack::MetreRect> starts;
    for (int i = 0; i < (part == 15 ? count : 1); ++i) {
        const float left = in.Between(-1, sheet.right + 1);
        const float top = in.Between(-1, sheet.bottom + 1);
        starts.push_back(rack::PlaceOn({left, left + in.Between(0, sheet.right), top, top + in.Between(0, sheet.bottom)},
                                       sheet));
    }
    const float pressScale = kScales[in.Byte() % 11];
    const rack::PixelPoint pressed{rack::MetresToPixels(in.Between(-2, sheet.right + 2), pressScale),
                                   rack::MetresToPixels(in.Between(-2, sheet.bottom + 2), pressScale)};
    const rack::MetrePoint press = rack::PixelsToMetres(pressed, pressScale);
    const rack::Gesture drag = part == 15  ? rack::Gesture::Move(starts, press, sheet)
                               : part == 0 ? rack::Gesture::Band(press)
                                           : rack::Gesture::Resize(starts[0], part, press, sheet);
    if (part == 0) {
        const rack::PixelRect atPress = drag.BandAt(pressed, pressScale);
        Check(atPress.left == pressed.x && atPress.right == pressed.x && atPress.top == pressed.y &&
              atPress.bottom == pressed.y);
    }
    while (in.Left()) {
        const float scale = kScales[in.Byte() % 11];
        const uint8_t keys = in.Byte();
        const rack::PixelPoint at{rack::MetresToPixels(in.Between(-50, sheet.right + 50), scale),
                                  rack::MetresToPixels(in.Between(-50, sheet.bottom + 50), scale)};
        const std::vector<rack::MetreRect> places = drag.At(at, scale, {bool(keys & 1), bool(keys & 2), bool(keys & 4)});
        if (part == 0) {
            const rack::PixelRect band = drag.BandAt(at, scale);
            const rack::PixelPoint corner = rack::MetresToPixels(press, scale);
            Check(places.empty());
            Check(band.left <= band.right && band.top <= band.bottom);
            for (const rack::PixelPoint p : {at, corner})
                Check(p.x >= band.left && p.x <= band.right && p.y >= band.top && p.y <= band.bottom);
            continue;
        }
        Check(places.size() == starts.size());
        for (size_t i = 0; i < places.size(); ++i) {
            const rack::MetreRect& r = places[i];
            for (float v : {r.left, r.right, r.top, r.bottom})
                Check(std::isfinite(v));
            Check(r.left >= sheet.left && r.right <= sheet.right && r.top >= sheet.top && r.bottom <= sheet.bottom);
            Check(r.Width() >= rack::kMinElementSize - 1e-5f && r.Height() >= rack::kMinElementSize - 1e-5f);
            Check(rack::AsWritten(r) == r);
            if (part == 15) {
                const float ulps = 4e-7f * std::max(sheet.right, sheet.bottom);
                Check(std::abs(r.Width() - starts[i].Width()) <= ulps);
                Check(std::abs(r.Height() - starts[i].Height()) <= ulps);
                Check(std::abs((r.left - starts[i].left) - (places[0].left - starts[0].left)) <= 2 * ulps);
            }
        }
    }
    Check(drag.Starts() == (part == 0 ? std::vector<rack::MetreRect>{} : starts));
    return 0;
}
