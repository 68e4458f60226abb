/*
 * Sets up a dial meter from a control's descriptor: the common setup runs first, then each numeric
 * parameter reaches its setter only if the descriptor has that key, so an absent key keeps the
 * setting the dial already had.
 */
#include "guiobj/AnalogMeterKind.h"

#include "base/NumberText.h"

namespace guiobj {

template <typename T, typename U>
bool CAnalogMeterObj<T, U>::Init(int device, const CInit& descriptor)
{
    this->InitCommon(device, descriptor);
    const auto readNumber = [&descriptor](const char* key, auto apply) {
        if (const std::string* text = descriptor.FindParam(key))
            apply(base::ScanInt(*text));
    };
    readNumber("Steps", [this](int v) { this->SetStep(v); });
    readNumber("Peak", [this](int v) { this->SetPeak(v); });
    readNumber("Angle_begin", [this](int v) { this->SetAngleBegin(v); });
    readNumber("Angle_end", [this](int v) { this->SetAngleEnd(v); });
    this->SetCaption(QString::fromStdString(descriptor.name));
    readNumber("colortype", [this](int v) { this->SetColorType(v); });
    // Fixed for the kind: no descriptor key changes it.
    this->SetMoveSteps(1);
    return true;
}

SV_INSTANTIATE_KIND(CAnalogMeterObj)

} // namespace guiobj
