#pragma once

// Common base of the response diagrams. Graphs play two roles: a stage (filter, curve or
// combining element) holds the few handle points the user drags; its response graph holds the
// stage's computed response over a fixed grid. A SUMMATION stage shows the sum of all filter
// responses. Changes are reported through WhenChange.
// With curves on demand, a hidden diagram keeps only its stages: the curves (response graphs and
// the sum's points) are parked, neither stored nor computed, and are worked out from the stages
// when the diagram is shown, painted or printed, or EnsureCurves asks for them. A page holds many
// diagrams and shows few. GUI thread only.

#include "widgets/CDiagram.h"

#include <functional>
#include <utility>
#include <vector>

namespace widgets {

class FilterDiagramBase : public CDiagram {
    Q_OBJECT

public:
    enum StageType {
        STAGE_RESPONSE = -1,
        STAGE_OFF = 0,
        STAGE_SUMMATION = -2,
        STAGE_LINREDUCT = -3,
        STAGE_LININTERP = 1000,
    };
    enum ChangeCode { CHANGE_RESPONSE = 0, CHANGE_TYPE = 1, CHANGE_X = 2, CHANGE_Y = 3, CHANGE_Q = 4 };
    // Stages with an id from here upwards get no response graph.
    static constexpr int kFirstStageWithoutResponse = 1000;
    static constexpr int kMaxGridPoints = 1 << 16;

    using ChangeCallback = std::function<void(int id, int what, std::uint32_t drag)>;

    explicit FilterDiagramBase(int points, QWidget* parent = nullptr);
    ~FilterDiagramBase() override;

    virtual int SetStageName(int id, const char* name);
    virtual int AddStage(int type, QColor colour, QColor responsecolour, int link, int id, bool pickable);
    virtual int SetType(int id, int type);
    virtual void RemoveStage(int id);
    virtual void ResetStages(bool refresh);
    virtual void UpdateAll(bool notify);
    virtual void SetResolution(int points);
    virtual void ChangeType(int id, int type, bool refresh, bool notify);
    virtual int GetType(int id) const;
    virtual void UpdateSum(std::uint32_t keyflags, bool notify);
    virtual ChangeCallback& SetWhenChange(ChangeCallback callback);
    virtual ChangeCallback& AddWhenChange(ChangeCallback callback);
    virtual int AddResponseGraph(int stageid, QColor colour);
    virtual int OnPointMoved(int index, GRAPH& stage, VALUE& moved, const VALUE& old, std::uint32_t keyflags,
                             bool notify);
    virtual int CalcResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify);
    virtual void OnPointMove(int index, int point, const VALUE& v, std::uint32_t keyflags);
    virtual void OnPointRelease(int index, int point, const VALUE& v, std::uint32_t keyflags);
    virtual void OnPointAdd(int index, int point, const VALUE& v, std::uint32_t keyflags);

    void UpdateStage(int id, std::uint32_t keyflags, bool clear, bool notify);
    void UpdateReduction(int reductid, int sumid);
    int SetReductionPoints(int id, int xmax, int count);
    GRAPH* GetResponseGraph(int id);
    int BuildGrid(int index);
    void RebuildGrids();
    void SetLogGrid(bool on);
    static void ClearResponse(GRAPH& g);

    int GetResolution() const { return points; }
    bool IsLogGrid() const { return loggrid; }

    void SetCurvesOnDemand(bool on);
    bool IsCurvesOnDemand() const { return onDemand_; }
    // False while the curves are parked (a hidden diagram with curves on demand).
    bool HasCurves() const { return !curvesParked_; }
    // Works parked curves out now, also while the diagram is hidden; they stay until it hides.
    void EnsureCurves();

    std::function<void(int id)> WhenStageEdit;
    ChangeCallback WhenChange; // calls every handler set or added
    bool liveupdate = false;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void PrepareGraphs() override;

    void NotifyChange(int id, int what, std::uint32_t drag);
    int HandlePointWidth(bool pickable) const;
    GRAPH* ResponseOf(const GRAPH& stage);
    std::vector<VALUE> Grid() const;
    int FirstOfType(int type) const;
    // Common frame of every CalcResponse: finds the response graph (-1 without one), clears it
    // when asked, lets `add` add the stage's contribution, then invalidates and notifies.
    int ComputeResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify,
                        const std::function<void(GRAPH& response)>& add);

private:
    void ParkCurves();
    void UnparkCurves();

    int points;
    bool loggrid = true;
    std::vector<ChangeCallback> changeHandlers;
    // The values a drag reported while the button was held, as (stage id, change code), and not
    // yet as final: its release reports each once as final, so that every change is written.
    std::vector<std::pair<int, int>> dragChanges_;
    bool onDemand_ = false;
    bool curvesParked_ = false;
};

} // namespace widgets
