/*
 * Sets up three kinds of level meter from description parameters and feeds the meter bridge with
 * values. Each Init runs InitCommon first for binding, refresh and range, then applies its own
 * attributes over the result. Step texts are read through the element type's raw form, so meter
 * steps and incoming values are in the same shown units. In the bridge, meter 0 is the labelled
 * scale and meters 1 to kDataMeters show the data, so limits and steps must reach all of them
 * alike.
 */
#include "guiobj/MeterKinds.h"

#include "base/NumberText.h"
#include "guiobj/CommaList.h"
#include "guiobj/DoubleText.h"
#include "guiobj/ImageCache.h"
#include "guiobj/StrTo.h"
#include "model/CDispatchBase.h"

#include <algorithm>
#include <string_view>

namespace guiobj {

namespace {
const QColor kGreen(0, 255, 0);
constexpr int kMarkHues = 8;
constexpr int kStaticMeterMode = 2;


// "Steps" present: step mode with even steps, the table reversed into ascending order.
template <typename T>
std::vector<double> ApplySteps(const std::string& text, CMeter& meter)
{
    meter.UseSteps(true);
    meter.EvenSteps(true);
    std::vector<double> steps = ReadStepList<T>(text);
    // An empty table is not handed over, so the meter keeps the steps it had, though step mode is
    // already on.
    if (!steps.empty())
        meter.SetSteps(steps, true);
    return steps;
}
} // namespace

template <typename T>
std::vector<double> ReadStepList(const std::string& text)
{
    std::vector<double> steps;
    for (std::string_view piece : SplitCommaList(text)) {
        // A fresh zero for every piece keeps one step from carrying over into the next.
        RawOf<T> raw{};
        StrTo<T>(piece, raw);
        steps.push_back(RawToWidget<T>(raw));
    }
    return steps;
}

QColor ElementMarkColor(int k)
{
    static const QColor colors[kMarkHues] = {{255, 0, 0},   {255, 191, 0}, {127, 255, 0}, {0, 255, 63},
                                             {0, 255, 255}, {0, 63, 255},  {127, 0, 255}, {255, 0, 191}};
    // The colours repeat after eight, so mark 8 is red like mark 0; k must not be negative.
    return colors[k % kMarkHues];
}

void ShowOtherElements(CMeter& meter, const std::vector<double>& values, int skip)
{
    // The values must not be empty, because the unsigned size would wrap, and skip must be the
    // index of one of them, because there is a mark for all but one.
    const size_t others = values.size() - 1;
    std::vector<CMeter::Mark> marks = meter.GetMarks();
    // Marks are rebuilt just when their number changes; otherwise they keep their colours and
    // texts and get new values.
    if (marks.size() != others) {
        marks.clear();
        for (size_t k = 0; k < others; ++k)
            marks.emplace_back(0.0, QString(), ElementMarkColor(static_cast<int>(k)));
    }
    size_t k = 0;
    // For values 1, 2 and 3 with skip 1, the two marks become 1 and 3.
    for (size_t i = 0; i < values.size(); ++i)
        if (static_cast<int>(i) != skip)
            marks[k++].value = values[i];
    meter.SetMarks(std::move(marks));
    meter.update();
}

template <typename T, typename U>
bool CMeterObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->SetMarks({});
    this->InitCommon(device, descriptor);
    // The presence of the parameter decides; its text is not read.
    if (descriptor.FindParam("Horizontal"))
        this->SetVertical(false);
    if (const std::string* steps = descriptor.FindParam("Steps"))
        ApplySteps<T>(*steps, *this);
    if (descriptor.FindParam("IncDecToSteps"))
        this->SetFlag(CMeter::kIncDecToSteps, true);
    return true;
}

template <typename T, typename U>
CStaticMeterObj<T, U>::CStaticMeterObj()
{
    // This mode holds until a "Mode" parameter replaces it in Init.
    this->SetMode(kStaticMeterMode);
    this->setFocusPolicy(Qt::NoFocus);
    this->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

template <typename T, typename U>
bool CStaticMeterObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->SetMarks({});
    this->InitCommon(device, descriptor);
    this->setFocusPolicy(Qt::NoFocus);
    this->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    // Starting from the default style keeps settings of an earlier Init out; the changes are
    // collected in this copy and take effect with SetStyle below.
    style = CMeter::StyleDefault();
    if (descriptor.FindParam("Horizontal"))
        this->SetVertical(false);
    if (const std::string* mode = descriptor.FindParam("Mode"))
        this->SetMode(base::ScanInt(*mode));
    style.colorA = kGreen;
    style.colorB = kGreen;
    if (const std::string* color = descriptor.FindParam("color1"))
        style.colorA = StrToColor(*color, kGreen);
    if (const std::string* color = descriptor.FindParam("color2"))
        style.colorB = StrToColor(*color, kGreen);
    this->SetStyle(style);
    return true;
}

template <typename T, typename U>
bool CMeterBridgeObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    CMeter& scale = *this->Meter(0);
    if (const std::string* text = descriptor.FindParam("Steps")) {
        std::vector<double> steps;
        // All data meters read the same text, so the list left by the last pass also fits the
        // scale.
        for (int i = 1; i <= kDataMeters; ++i)
            steps = ApplySteps<T>(*text, *this->Meter(i));
        scale.UseSteps(true);
        scale.EvenSteps(true);
        scale.SetSteps(steps, true);
        for (int i = 1; i <= kDataMeters; ++i) {
            std::vector<CMeter::Mark> marks = this->Meter(i)->GetMarks();
            // A meter without marks is left without any; otherwise the first mark is set to 0 and
            // its text to a blank.
            if (!marks.empty()) {
                marks.front().value = 0;
                marks.front().text = QStringLiteral(" ");
            }
            this->Meter(i)->SetMarks(std::move(marks));
        }
        std::vector<CMeter::Mark> labels;
        const int n = static_cast<int>(steps.size());
        // Labels stand at step indices, counted down because SetSteps is asked to reverse the
        // table: for "0,-10,-20", the label 0 goes to position 2, -10 to 1 and -20 to 0.
        for (int i = 0; i < n; ++i)
            labels.emplace_back(n - 1 - i, QString::fromStdString(FormatDouble17(steps[i])), QColor(255, 0, 0));
        scale.SetMarks(std::move(labels));
    }
    // The low 16 bits are read as a signed number, so 65526 and -10 give the same height.
    if (const std::string* height = descriptor.FindParam("SetFontHeight"))
        scale.SetFontHeight(static_cast<int16_t>(base::ScanInt(*height) & 0xFFFF));
    return true;
}

template <typename T, typename U>
void CMeterBridgeObj<T, U>::ApplyLimits(const model::ObjectT<U>& parameter)
{
    const double low = RawToWidget<T>(static_cast<Raw>(parameter.min));
    const double high = RawToWidget<T>(static_cast<Raw>(parameter.max));
    CMeter& scale = *this->Meter(0);
    scale.SetRange(low, high);
    // The scale carries no data, so its value is put at the minimum of the new range.
    scale.SetValue(scale.GetMin());
    for (int i = 1; i <= kDataMeters; ++i)
        this->Meter(i)->SetRange(low, high);
}

template <typename T, typename U>
int CMeterBridgeObj<T, U>::ShowParameter(const model::ObjectT<U>& parameter)
{
    if (!this->HasElement(parameter.GetCount()))
        return -1;
    // Element i goes to meter i + 1, as meter 0 is the scale. With fewer elements than meters the
    // remaining ones keep their last value, and surplus elements are not shown.
    const int shown = std::min(kDataMeters, parameter.GetCount());
    for (int i = 0; i < shown; ++i)
        this->Meter(i + 1)->SetValue(RawToWidget<T>(static_cast<Raw>(parameter.data[i])));
    return 0;
}

// One raw value is published for all data meters at the first subscription's address. The meters
// are not changed here, and without a subscription or a hub nothing happens.
template <typename T, typename U>
void CMeterBridgeObj<T, U>::SetValue(Raw raw)
{
    const auto& subscriptions = this->GetSubscriptions();
    model::CDispatchBase* hub = this->GetDispatcher();
    if (subscriptions.empty() || !hub)
        return;
    const model::Subscription first = subscriptions.front();
    const std::vector<U> values(kDataMeters, static_cast<U>(raw));
    hub->template PublishValue<U>(first.device, first.Address(), values, 0, this);
}

// The member templates are defined in this source file, so the element types they support are the
// ones instantiated here.
SV_INSTANTIATE_KIND(CMeterObj)
SV_INSTANTIATE_KIND(CStaticMeterObj)
SV_INSTANTIATE_KIND(CMeterBridgeObj)

} // namespace guiobj
