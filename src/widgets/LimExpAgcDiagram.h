#pragma once

// Static transfer curve of a dynamics processor (output against input level in dB): a fixed
// start on the unity line, a threshold handle and an end point whose height follows from the
// ratio. DYNEQ curves take their ratio from the dragged end point; RMSLIM curves limit flat.
// GUI thread only.

#include "widgets/DiagramConstants.h"
#include "widgets/FilterDiagramBase.h"

namespace widgets {

class LimExpAgcDiagram : public FilterDiagramBase {
    Q_OBJECT

public:
    enum CurveType { CURVE_DYNEQ = 1, CURVE_RMSLIM = 2 };
    static constexpr float kUnknownValue = -200.0f;

    explicit LimExpAgcDiagram(int points, QWidget* parent = nullptr);

    int AddCurve(int type, float threshold, float ratio, QColor colour, QColor responsecolour, bool update, int id);
    float GetThreshold(int id) const;
    float GetRatio(int id) const;
    void SetThreshold(int id, float value, bool update, bool notify);
    void SetRatio(int id, float value, bool update, bool notify);

    int SetStageName(int id, const char* name) override;
    int SetType(int id, int type) override;
    int OnPointMoved(int index, GRAPH& stage, VALUE& moved, const VALUE& old, std::uint32_t keyflags,
                     bool notify) override;
    int CalcResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify) override;

    float inmin = kCurveInMin;
    float inmax = kCurveInMax;
    float rmin = kCurveRatioMin;
    float rmax = kCurveRatioMax;

private:
    static bool IsCurveType(int type) { return type == CURVE_DYNEQ || type == CURVE_RMSLIM; }
    static bool IsCurveOrOff(int type) { return type == STAGE_OFF || IsCurveType(type); }
    float RatioCandidate(const GRAPH& stage, const VALUE& moved) const;
};

} // namespace widgets
