#pragma once

// Shows the magnitude spectrum (dB over frequency) of the FIR coefficients a device keeps in a
// float array parameter, sampled at 96 kHz. Display only: it writes nothing. GUI thread only.

#include "guiobj/DiagramObject.h"
#include "widgets/CDiagram.h"

namespace guiobj {

class CFirViewerObj : public DiagramObject<widgets::CDiagram> {
public:
    static constexpr const char* kTypeName = "FIRViewer";
    static constexpr int kSampleRate = 96000;

    CFirViewerObj();

    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    const char* GetLabel() const override { return nullptr; }
    int SetLabel(const char*) override { return -1; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;
};

} // namespace guiobj
