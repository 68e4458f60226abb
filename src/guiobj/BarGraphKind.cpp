/*
 * Builds the segments of a bar graph and feeds it values. Init gathers segments from the control's
 * value list through AddVal, hands them to the widget, and then applies the look, where a named
 * built-in scale replaces both the segments and most of the look. After that, ShowRaw passes on
 * either the whole value or the state of one bit, depending on the bit index that Init read.
 */
#include "guiobj/BarGraphKind.h"

#include "base/NumberText.h"
#include "guiobj/CommaList.h"
#include "guiobj/ImageCache.h"
#include "guiobj/StrTo.h"

namespace guiobj {

namespace {
constexpr int kMinFontSize = 1;
constexpr int kMaxFontSize = 199;
constexpr int kMaxFrameSize = 9;
constexpr int kMaxSpace = 9;
constexpr int kBitsPerWord = 32;
const QColor kWhite(255, 255, 255);
const QColor kRed(255, 0, 0);
const QColor kYellow(255, 255, 0);
const QColor kGreen(0, 128, 0);
const QColor kGray(128, 128, 128);

// A segment's lower bound in decibels and its label; BuildScale adds the upper bound and the
// colours.
struct ScaleStep {
    float lower;
    const char* label;
};

// A scale's segments, red first, then yellow, then green (from the top down), all up to 100.
struct ScaleColours {
    // Only the unlit colours differ between scales; the lit ones are the fixed red, yellow and
    // green.
    QColor redOff, yellowOff, greenOff;
};

// Because the segments share the upper bound 100, their spans overlap: a value of -5 lies within
// each segment whose lower bound is under -5, not in just one.
std::vector<BarSegment> BuildScale(const std::vector<ScaleStep>& red, const std::vector<ScaleStep>& yellow,
                                   const std::vector<ScaleStep>& green, const ScaleColours& off)
{
    std::vector<BarSegment> segments;
    const auto add = [&segments](const std::vector<ScaleStep>& steps, const QColor& on, const QColor& unlit) {
        for (const ScaleStep& step : steps)
            segments.push_back({step.lower, 100.0f, on, unlit, QString::fromLatin1(step.label)});
    };
    add(red, kRed, off.redOff);
    add(yellow, kYellow, off.yellowOff);
    add(green, kGreen, off.greenOff);
    return segments;
}

// Steps from `from` down to `to` by `by`, labelled where labels name them.
void AppendRun(std::vector<ScaleStep>& steps, int from, int to, int by,
               const std::vector<std::pair<int, const char*>>& labels)
{
    // Both ends are included when the step hits them: -12 down to -40 by 2 gives 15 steps. The
    // step must be positive, or the loop would not move towards its end.
    for (int lower = from; lower >= to; lower -= by) {
        const char* label = "";
        for (const auto& [at, text] : labels)
            if (at == lower)
                label = text;
        steps.push_back({static_cast<float>(lower), label});
    }
}

std::vector<ScaleStep> DynamicGreen(int runEnd, const std::vector<std::pair<int, const char*>>& labels)
{
    // Single steps down to -10, then steps of two from -12 to runEnd.
    std::vector<ScaleStep> green = {{-7, ""}, {-8, ""}, {-9, ""}, {-10, "-10"}};
    AppendRun(green, -12, runEnd, 2, labels);
    return green;
}
} // namespace

bool ParseBarSegment(const std::string& text, BarSegment& segment)
{
    // The items are views into text, so the label is copied into a QString below. With too few
    // items the segment is left untouched.
    const std::vector<std::string_view> items = SplitCommaList(text);
    if (items.size() < 4)
        return false;
    StrTo<float>(items[0], segment.lower);
    StrTo<float>(items[1], segment.upper);
    segment.color = StrToColor(items[2], kWhite);
    segment.color2 = StrToColor(items[3], kWhite);
    // The label is the fifth item alone; later items are ignored.
    segment.text = items.size() >= 5 ? QString::fromUtf8(items[4].data(), static_cast<qsizetype>(items[4].size()))
                                     : QString();
    return true;
}

bool BuiltInBarScale(const std::string& name, std::vector<BarSegment>& segments)
{
    const ScaleColours gray{kGray, kGray, kGray};
    const ScaleColours tinted{QColor(148, 111, 111), QColor(134, 130, 95), QColor(119, 136, 119)};
    const std::vector<ScaleStep> dynamicYellow = {{-2, "dB"}, {-3, ""}, {-4, ""}, {-5, " -5"}, {-6, ""}};
    if (name == "medium") {
        segments = BuildScale({{-0.5f, ""}},
                              {{-1, "- 1"}, {-2, ""}, {-3, ""}, {-4, "- 4"}, {-5, ""}, {-6, "- 6"}},
                              {{-8, ""}, {-10, ""}, {-12, "-12"}, {-15, ""}, {-18, ""}, {-21, ""}, {-24, "-24"},
                               {-30, ""}, {-36, "-36"}, {-42, ""}, {-48, "-48"}, {-54, ""}, {-60, "-60"}, {-90, ""}},
                              gray);
    } else if (name == "dynamic") {
        // The run of two ends at -40 here, and the last two segments are 10 dB apart.
        std::vector<ScaleStep> green = DynamicGreen(-40, {{-20, "-20"}, {-30, "-30"}, {-40, "-40"}});
        green.insert(green.end(), {{-50, ""}, {-60, ""}});
        segments = BuildScale({{-1, ""}}, dynamicYellow, green, gray);
    } else if (name == "dynamic2") {
        std::vector<ScaleStep> green = DynamicGreen(-50, {{-20, "-20"}, {-30, "-30"}, {-40, "-40"}, {-50, "-50"}});
        green.push_back({-60, ""});
        segments = BuildScale({{-1, ""}}, dynamicYellow, green, tinted);
    } else if (name == "dynamic3") {
        std::vector<ScaleStep> yellow = dynamicYellow;
        // Changes this scale's own copy; the label is two characters in the other dynamic scales.
        yellow.front().label = " dB";
        std::vector<ScaleStep> green;
        // Finer than DynamicGreen: single steps down to -30, steps of two to -50, then steps of
        // five to -70.
        AppendRun(green, -7, -30, 1, {{-10, "-10"}, {-15, " -15"}, {-20, "-20"}, {-25, " -25"}, {-30, "-30"}});
        AppendRun(green, -32, -50, 2, {{-40, "-40"}, {-50, "-50"}});
        green.insert(green.end(), {{-55, " "}, {-60, "-60"}, {-65, " "}, {-70, "-70"}});
        segments = BuildScale({{-1, ""}}, yellow, green, tinted);
    } else {
        // The caller's segments are unchanged for an unknown name.
        return false;
    }
    return true;
}

template <typename T, typename U>
void CBarGraphObj<T, U>::AddVal(Raw, const char* text)
{
    BarSegment segment;
    // Text with fewer than four items adds no segment.
    if (ParseBarSegment(text ? text : "", segment))
        segments.push_back(segment);
}

template <typename T, typename U>
void CBarGraphObj<T, U>::ShowRaw(Raw raw)
{
    const double shown = RawToWidget<T>(raw);
    if (bitIndex < 0) {
        this->SetData(QVariant(shown));
        return;
    }
    // Unsigned, so the top bit of a negative value can be tested like the others. The remainder
    // keeps the shift below 32: bit index 35 tests bit 3. With the value 6, index 1 shows 1 and
    // index 0 shows -1.
    const auto word = static_cast<uint32_t>(TruncateTo<int>(shown));
    const bool set = (word >> (bitIndex % kBitsPerWord)) & 1u;
    this->SetData(QVariant(set ? 1 : -1));
}

template <typename T, typename U>
bool CBarGraphObj<T, U>::Init(int device, const CInit& descriptor)
{
    // AddVal appends, so a repeated Init would otherwise keep the earlier segments.
    segments.clear();
    CObjectBase<T>::InitAddVal(descriptor, *this);
    CBase::Init(device, descriptor);
    if (const std::string* text = descriptor.FindParam("bit_elem")) {
        const int bit = base::ScanInt(*text);
        // Every negative number becomes -1, which ShowRaw takes as "show the whole value".
        bitIndex = bit < 0 ? -1 : bit;
    }
    this->SetSegments(segments);
    this->Refresh();
    CObjectBase<T>::InitRange(descriptor, *this);
    // Runs after SetSegments, so that a built-in scale wins over the segments of the value list.
    readLook(descriptor);
    return true;
}

template <typename T, typename U>
void CBarGraphObj<T, U>::readLook(const CInit& descriptor)
{
    if (const std::string* text = descriptor.FindParam("Color"))
        this->SetTextColor(StrToColor(*text, QColor()));
    if (const std::string* text = descriptor.FindParam("Fontname"))
        this->SetFontName(QString::fromStdString(*text));
    if (const std::string* text = descriptor.FindParam("Fontsize")) {
        const int size = base::ScanInt(*text);
        // A size out of range is ignored, not clamped: 200 leaves the font size as it was.
        if (size >= kMinFontSize && size <= kMaxFontSize)
            this->SetFontSize(static_cast<unsigned>(size));
    }
    if (const std::string* text = descriptor.FindParam("Framesize")) {
        const int size = base::ScanInt(*text);
        if (size >= 0 && size <= kMaxFrameSize)
            this->SetFrameSize(static_cast<unsigned>(size));
    }
    if (const std::string* text = descriptor.FindParam("Space")) {
        const int space = base::ScanInt(*text);
        if (space >= 0 && space <= kMaxSpace)
            this->SetSpace(0, 0, space);
    }
    if (const std::string* text = descriptor.FindParam("Align"))
        this->SetLabelMode(base::ScanInt(*text));
    if (const std::string* text = descriptor.FindParam("SetBackground"))
        this->SetBackground(true, StrToColor(*text, QColor()));
    std::vector<BarSegment> scale;
    const std::string* name = descriptor.FindParam("DefaultSetting");
    // Without a known scale name, the separate settings above stand.
    if (!name || !BuiltInBarScale(*name, scale))
        return;
    // From here the scale overrides the colour, font size, frame size, spacing, label mode and
    // background read above; only the font name survives. The member list keeps the value list's
    // segments, as just the widget gets the scale.
    this->SetSegments(scale);
    this->SetBackground(false, QColor(0, 0, 0));
    this->SetTextColor(kWhite);
    this->SetSpace(15, 12, 0);
    // Below the lowest bound of the built-in scales (-90 in "medium"), so the bar starts under its
    // bottom segment.
    this->SetData(QVariant(-100));
    this->SetFontSize(10);
    this->SetLabelMode(*name == "medium" ? 1 : 2);
    this->SetFrameSize(1);
}

SV_INSTANTIATE_KIND(CBarGraphObj)

} // namespace guiobj
