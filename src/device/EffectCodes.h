#pragma once

// Effect codes (one per kind of DSP block), section codes and the flags of copy and paste.

#include <string>

namespace device {

enum EffectCode : int {
    E_UNUSED = 0,
    E_GAIN = 1,
    E_MUTE = 2,
    E_DELAY = 3,
    E_PHASE = 4,
    E_IIR = 5,
    E_FIR = 6,
    E_XOVER = 7,
    E_RMSLIM = 8,
    E_PEAKLIM = 9,
    E_OUTSUM = 10,
    E_SPEAKER = 11,
    E_DYNEQ = 12,
    E_BEAM = 13,
    E_MICGAIN = 14,
    E_48V = 15,
    E_NAME = 16,
    E_BUS = 17,
    E_COMP = 18,
    E_MODE = 19,
};

enum SectionCode : int {
    S_UNDEF = 0,
    S_IN = 1,
    S_OUT = 2,
    S_BUS = 3,
};

namespace CopyFlag {
inline constexpr int AllChannels = 0x1;
inline constexpr int Inputs = 0x10;
inline constexpr int Outputs = 0x20;
inline constexpr int Buses = 0x40;
inline constexpr int Block = 0x1000; // set by callers, no effect here
} // namespace CopyFlag

std::string EffectName(int effect);
std::string SectionName(int section);
// Whether flags let a block of this section take part: sections 1 to 3 need their bit.
bool SectionSelected(int section, int flags);

} // namespace device
