#pragma once

// The equaliser diagram of one channel: one draggable filter curve per band plus their sum.
// Band n follows the device parameters (id, 4n + 10 .. 4n + 13): type, frequency, gain and Q.
// Dragging a band writes its changed field to the device while the mouse moves. Bands come
// from the "Band" (draggable) and "VBand" (shown only) attributes and, at run time, from the
// group equaliser handling (AddBand / RemoveBand / HasBand). GUI thread only.

#include "guiobj/DiagramObject.h"
#include "guiobj/StageRecompute.h"
#include "widgets/IIRDiagram.h"

#include <utility>
#include <vector>

namespace guiobj {

class CIIRDiagramObj : public DiagramObject<PointsWidget<widgets::IIRDiagram>> {
public:
    static constexpr const char* kTypeName = "IIRDIAGRAM";
    static constexpr int kMaxBand = 29;

    CIIRDiagramObj();

    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    bool AddBand(int band, bool editable);
    // A negative band removes every band.
    bool RemoveBand(int band);
    bool HasBand(int band) const;
    // Band keys (4n + 10) in the order the bands were added.
    std::vector<int> BandKeys() const;

    void ParamChangeCB(int stageId, int code, int drag);
    // Works the curves out now (also while hidden) instead of at the next event-loop turn or
    // when the diagram is shown.
    void FlushPending() { stages_.Complete(); }

private:
    bool HoldsKey(int key) const;
    void RemoveKey(int key);

    std::vector<std::pair<int, bool>> bands_; // key, editable; in the order added
    StageRecompute stages_{*this};
};

} // namespace guiobj
