#pragma once

// The bar graph kind: one element shown as a column of lit and unlit segments, or one bit of
// it as on (1) or off (-1). Segments come from the control's value list or a built-in
// decibel scale. Display only. GUI thread only.

#include "guiobj/KindBase.h"

#include "widgets/CBar.h"

#include <string>
#include <vector>

namespace guiobj {

// One segment from a text "lower,upper,lit colour,unlit colour[,label]"; false with fewer
// than four items.
bool ParseBarSegment(const std::string& text, BarSegment& segment);
// The segments of a built-in scale ("medium", "dynamic", "dynamic2", "dynamic3"); false for
// any other name.
bool BuiltInBarScale(const std::string& name, std::vector<BarSegment>& segments);

template <typename T, typename U>
class CBarGraphObj : public RangelessKind<CBarGraphObj<T, U>, CBar, T> {
public:
    static constexpr const char* kTypeName = "BARGRAPH";
    using Raw = RawOf<T>;

    bool Init(int device, const CInit& descriptor) override;
    int SetLabel(const char*) override { return 0; }
    void SetValue(Raw raw) override { this->ShowAndPublish(raw); }
    void AddVal(Raw, const char* text) override;

    void ShowRaw(Raw raw);
    int BitIndex() const { return bitIndex; }

private:
    void readLook(const CInit& descriptor);

    int bitIndex = -1;
    std::vector<BarSegment> segments;
};

SV_EXTERN_KIND(CBarGraphObj)

} // namespace guiobj
