#pragma once

// Shared part of the equaliser and crossover diagrams: stages with one handle at (frequency,
// gain) plus a quality factor, limits for the handle, dragging with Alt to change q, and the
// getters and setters the device pages use. The concrete diagrams supply the filter types and
// their magnitude responses. GUI thread only.

#include "widgets/DiagramConstants.h"
#include "widgets/FilterDiagramBase.h"

#include <optional>

namespace widgets {

class BandDiagram : public FilterDiagramBase {
    Q_OBJECT

public:
    static constexpr float kUnknownGain = -200.0f;

    float GetFreq(int id) const;
    float GetGain(int id) const;
    float GetQ(int id) const;
    void SetFreq(int id, float value, bool update, bool notify);
    void SetGain(int id, float value, bool update, bool notify);
    void SetQ(int id, float value, bool update, bool notify);

    int SetStageName(int id, const char* name) override;
    int SetType(int id, int type) override;
    int OnPointMoved(int index, GRAPH& stage, VALUE& moved, const VALUE& old, std::uint32_t keyflags,
                     bool notify) override;
    int CalcResponse(int index, GRAPH& stage, std::uint32_t keyflags, bool clear, bool notify) override;

    float fmin = kBandFMin;
    float fmax = kBandFMax;
    float gmin = kBandGMin;
    float gmax = kBandGMax;
    float qmin = kBandQMin;
    float qmax = kBandQMax;
    float qdrag = 0;

protected:
    BandDiagram(int points, QWidget* parent);

    virtual bool IsFilterType(int type) const = 0;
    virtual const char* FilterName(int type) const = 0;
    virtual bool HonoursAlt(int type) const = 0;
    // Adds the response in dB of a stage of type with its handle at (f0, gainDb) to the y of every
    // point of response where it can be evaluated.
    virtual void AddResponse(int type, float f0, float gainDb, float q, DiagramValues& response) const = 0;

    bool IsBandType(int type) const { return type == STAGE_OFF || IsFilterType(type); }
    int AddBand(int type, float freq, float gain, float q, QColor colour, QColor responsecolour, bool update,
                int id, bool pickable);

private:
    enum class Axis { Frequency, Gain };
    void SetHandle(int id, Axis axis, float value, bool update, bool notify);
    void DragQ(int index, GRAPH& stage, VALUE& moved, const VALUE& old, std::uint32_t keyflags, bool notify);
};

} // namespace widgets
