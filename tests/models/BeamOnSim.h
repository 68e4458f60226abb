#pragma once

// A beam model's handler against a simulated device of its family, and the column the tests of
// beam loads and beam values give such a device: every output fed from its own channel, one beam
// of the column's elements, both beams steered 30 degrees at -6.0 dB.

#include "ModelSimSupport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace modeltests {

struct BeamFamily {
    const char* name;
    int type;
    uint16_t b;    // the beam block
    int elements;  // of the column
    float spacing; // metres between elements
    int outputs;   // array outputs of the device: a gain (and a delay) object each
    int rate;      // samples per second of the output delays; 0: the family writes none
    // Delay in samples of a beam's element i, steered 30 degrees: i × spacing × sin 30° / 340 m/s
    // at the family's rate (96 kHz, 48 kHz), truncated; none where the family writes no delays.
    std::vector<int> delays;
};

void PrintTo(const BeamFamily& family, std::ostream* out);

// KELO3JUV (NV-J12), Morra (WUX2448) and VORQ (VORQ8.4).
extern const BeamFamily kBeamFamilies[3];

// Both beams steered 30 degrees with a width of 3 degrees, too narrow for a taper: every element
// at the beams' level of -6.0 dB.
constexpr float kBeamAngle = 30.0f;
constexpr float kBeamWidth = 3.0f;
constexpr int kBeamLevel = -60;

// The value the simulated device holds of (id, sid), as a T (0 when it holds none).
template <typename T>
T DeviceHeld(sim::SimDevice& device, int id, int sid)
{
    const auto held = device.Store().Read(uint16_t(id), uint16_t(sid));
    T value{};
    if (held && held->value.size() >= sizeof(T))
        std::memcpy(&value, held->value.data(), sizeof(T));
    return value;
}

// A handler of a described beam type and a simulated device that behaves like its family.
struct BeamOnSim {
    BeamOnSim(int type, const std::string& address);
    ~BeamOnSim();

    // Until the device has answered everything sent so far.
    bool Settle();
    // Until the device has taken what the end of the load under way writes: the second wait's
    // marker goes out after the writes of the first one's.
    bool SettleLoad();
    bool ConnectAndLoad();
    // "Reload", with the device's record of writes cleared first.
    bool Reload();
    // The link drops and the handler reconnects, with the device's record of writes cleared once
    // the link is down.
    bool Reconnect();
    // A column of the family's elements in one beam, both beams steered alike at width, every
    // output fed from its own channel.
    void PutColumn(const BeamFamily& family, float width = kBeamWidth);
    int Value(int id, int sid) const;
    float FloatValue(int id, int sid) const;

    fakes::FakeApp app{2};
    model::CDispatchBase hub;
    const model::ObjectList& list;
    DeviceSideSource source;
    sim::Simulator simulator;
    sim::SimDevice* device = nullptr;
    std::unique_ptr<models::ModelHandler> handler;
};

} // namespace modeltests
