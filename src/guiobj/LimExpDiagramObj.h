#pragma once

// The dynamics diagram of one channel: the static transfer curve (input against output level)
// of each limiter, expander or AGC stage, with a draggable threshold point and a ratio. Curve n
// follows the threshold (id, sid + 10n) in tenths of a dB and the ratio (id, sid + 10n + 6);
// moving a curve's point writes them back. GUI thread only.

#include "guiobj/DiagramObject.h"
#include "guiobj/StageRecompute.h"
#include "widgets/LimExpAgcDiagram.h"

#include <vector>

namespace guiobj {

class CLimExpDiagramObj : public DiagramObject<PointsWidget<widgets::LimExpAgcDiagram>> {
public:
    static constexpr const char* kTypeName = "LIMEXPDIAGRAM";
    static constexpr int kMaxCurve = 14;
    static constexpr int kCurveStride = 10;
    static constexpr int kRatioOffset = 6;

    CLimExpDiagramObj();

    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    bool AddBand(int curve);
    const std::vector<int>& CurveKeys() const { return curves_; }
    void ParamChangeCB(int stageId, int code, int drag);
    void FlushPending() { stages_.Complete(); }

private:
    std::vector<int> curves_; // keys sid + 10n in the order added
    StageRecompute stages_{*this};
};

} // namespace guiobj
