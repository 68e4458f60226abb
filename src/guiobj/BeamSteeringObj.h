#pragma once

// The coverage map of a beam-steered column with its two sections. It shows the beams'
// parameters from the device and keeps the split of the column consistent: when the user changes
// the first section's element count or the column's total, the object computes the second
// section (maths::SplitColumn) and writes the lengths, the second count and the placement of both
// sections; a user's change of the column's placement rewrites the placement. The sections are
// written to the control's own block (the device's beam parameters). Values the device reports,
// values the program computes and the values a page is built with are shown as they are (the
// sections with the counts the device holds): looking at the map writes nothing. What the device
// reports of its column is kept within the array's rules by the device's handler, whether or not
// the page was built (models::ModelHandler::CheckArray), which places the sections by the same
// rule (maths::PlaceSections). GUI thread only.

#include "guiobj/DiagramObject.h"
#include "maths/DiagramBands.h"
#include "widgets/CBeamCtrl.h"

#include <optional>

namespace guiobj {

class CBeamStearingObj : public DiagramObject<widgets::CBeamCtrl> {
public:
    static constexpr const char* kTypeName = "BEAMV1";
    static constexpr int kColumnId = 15; // the column's total and placement

    CBeamStearingObj() = default;

    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    // Splits the column at the first section's element count and shows the split; a user's
    // change also writes the sections.
    void SetBeamSpeaker(int firstCount, bool userChange);
    // Shows the placement of both sections; a user's change also writes it.
    void UpdateSections(bool userChange);

    int Total() const { return total_; }
    int FirstCount() const { return split_.first; }
    int SecondCount() const { return split_.second; }

private:
    int OnColumnInt(int sid, int v, bool userChange);
    int OnBeamInt(int sid, int v, bool userChange);
    int OnBeamFloat(int sid, float v);
    // Shows the sections with counts the device holds; false when no column has them.
    bool ShowCounts(int first, int second);
    void ShowSplit(const maths::ColumnSplit& split);
    float ElementPitch() const;
    void WriteSplit();
    void PublishSection(int sid, float value);
    template <typename T>
    bool Differs(int sid, T value) const;

    int device_ = 0;
    int total_ = 8;
    int bottomMm_ = 0, xMm_ = 0; // the column's lower end and x
    float angle_ = 0;            // the column's angle offset, degrees
    maths::ColumnSplit split_;
    std::optional<int> requestedFirst_; // the first section's count last set or shown, before the split's rule
};

} // namespace guiobj
