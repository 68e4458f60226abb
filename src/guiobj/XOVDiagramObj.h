#pragma once

// The crossover diagram of one channel: the high- and low-pass sections as draggable curves
// plus their sum. Band n follows the device parameters (id, 4n + 10 .. 4n + 13) as on the
// equaliser diagram; a drag writes the band's changed field. Read-only makes the whole diagram
// ignore the mouse. GUI thread only.

#include "guiobj/DiagramObject.h"
#include "guiobj/StageRecompute.h"
#include "widgets/XOverDiagram.h"

#include <vector>

namespace guiobj {

class CXOVDiagramObj : public DiagramObject<PointsWidget<widgets::XOverDiagram>> {
public:
    static constexpr const char* kTypeName = "XOVDIAGRAM";
    static constexpr int kMaxBand = 14;

    CXOVDiagramObj();

    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }
    void SetReadOnly(bool readOnly) override;

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    bool AddBand(int band);
    const std::vector<int>& BandKeys() const { return bands_; }
    void ParamChangeCB(int stageId, int code, int drag);
    void FlushPending() { stages_.Complete(); }

private:
    std::vector<int> bands_; // keys in the order added
    StageRecompute stages_{*this};
};

} // namespace guiobj
