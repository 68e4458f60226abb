#pragma once

// The coverage map of a beam-steered column with its two sections. It shows the beams'
// parameters from the device and keeps the split of the column consistent: when the user changes
// the first section's element count or the column's total, the object splits the column by the
// array's rules, the ones the device's handler keeps the column by (models::BeamArray::KeepCounts),
// and writes the counts, the lengths and the placement of both sections that differ from what the
// device holds. The sections are written to the control's own block (the device's beam
// parameters). Values the device reports, values the program computes and the values a page is
// built with write nothing: the sections show the split the rules keep of the counts the device
// holds, as the handler keeps them (models::ModelHandler::CheckArray), which places the sections
// by the same rule (maths::PlaceSections). Nothing is derived from a column the device cannot
// hold (models::BeamValueCheck: a total beyond its described range or its array's outputs):
// no sections are shown and nothing is written. GUI thread only.

#include "guiobj/DiagramObject.h"
#include "maths/DiagramBands.h"
#include "models/BeamArray.h"
#include "models/BeamValueCheck.h"
#include "widgets/CBeamCtrl.h"

#include <memory>
#include <optional>

namespace guiobj {

class CBeamStearingObj : public DiagramObject<widgets::CBeamCtrl> {
public:
    static constexpr const char* kTypeName = "BEAMV1";
    static constexpr int kColumnId = 15; // the column's total and placement
    static constexpr int kTotalSid = 21;

    CBeamStearingObj() = default;

    bool Init(int device, const CInit& descriptor) override;
    bool Refresh() override;
    std::unique_ptr<CBase> Clone() const override { return CloneAs(*this); }
    std::string GetTypeName() const override { return kTypeName; }

    int OnGuiDispatch(int device, const model::ObjectO& object, int flags) override;

    // The user's first-section count: splits the column by the array's rules, shows the split
    // and writes it.
    void SetBeamSpeaker(int firstCount);
    // Shows the placement of both sections; a user's change also writes it.
    void UpdateSections(bool userChange);

    int Total() const { return total_; }
    int FirstCount() const { return split_.first; }
    int SecondCount() const { return split_.second; }

private:
    // The device's element spacing and what it can hold of its array, by its family.
    struct ColumnRules {
        float pitch = maths::kElementPitchM;
        std::optional<models::BeamValueCheck> check; // none on a device of no beam family
    };

    int OnColumnInt(int sid, int v, bool userChange);
    int OnBeamInt(int sid, int v, bool userChange);
    int OnBeamFloat(int sid, float v);
    // Shows the split the array's rules keep of the counts the device holds, writing nothing; no
    // sections when the rules keep none.
    void ShowHeldCounts();
    // The counts the array's rules keep of first and second in the device's column; nothing for
    // a total the device cannot hold.
    std::optional<models::BeamCounts> KeptCounts(int first, int second);
    // The column's placement as the page has it is one the device can hold.
    bool HoldsPlacement();
    const ColumnRules& Rules();
    std::optional<int> HeldCount(int sid) const;
    void ShowSplit(const maths::ColumnSplit& split);
    void WriteSplit();
    void ScheduleFirstCount();
    void PublishSection(int sid, float value);
    template <typename T>
    bool Differs(int sid, T value) const;

    int device_ = 0;
    int total_ = 8;
    int bottomMm_ = 0, xMm_ = 0; // the column's lower end and x
    float angle_ = 0;            // the column's angle offset, degrees
    maths::ColumnSplit split_;   // shown; not valid while the device holds no column
    ColumnRules rules_;
    std::weak_ptr<model::ObjectList> rulesList_; // the list rules_ were taken from
    bool firstCountPending_ = false;
};

} // namespace guiobj
