#pragma once

// The FIR diagram of one channel: the FIR filter's magnitude response as a free curve of points
// from 0 Hz to half the sample rate, read from and written to the device's float array
// (id, 101) as linear magnitudes, with up to 15 parametric bands on top (as on the equaliser
// diagram). Editing a point of the curve writes the whole curve. GUI thread only.

#include "guiobj/DiagramObject.h"
#include "guiobj/StageRecompute.h"
#include "widgets/IIRDiagram.h"

#include <vector>

namespace guiobj {

class CFIRDiagramObj : public DiagramObject<PointsWidget<widgets::IIRDiagram>> {
public:
    static constexpr const char* kTypeName = "FIRDIAGRAM";
    static constexpr int kMaxBand = 14;
    static constexpr int kDefaultTaps = 256;
    static constexpr int kMaxTaps = 65536;
    static constexpr int kMagnitudesSid = 101;

    CFIRDiagramObj();

    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    bool AddBand(int band);
    const std::vector<int>& BandKeys() const { return bands_; }
    int CurveStage() const { return curveStage_; }
    int SampleRate() const { return sampleRate_; }

    void ParamChangeCB(int stageId, int code, int drag);
    void CurveChangeCB(int stageId);
    void FlushPending() { stages_.Flush(); }

private:
    int OnInt(const model::ObjectT<int>& parameter);
    void SetCurveSize();
    // Where point i of the curve stands (Hz).
    float PointFrequency(int i) const;
    void ShowMagnitudes();

    std::vector<int> bands_;
    int curveStage_ = -1;
    int sampleRate_ = 96000;
    int curveLength_ = 0; // twice the number of magnitudes
    int curveRate_ = 0;   // the sample rate the curve's points were laid out for
    std::vector<float> magnitudes_;
    StageRecompute stages_{*this};
};

} // namespace guiobj
