#pragma once

// The logical position of a control on one axis, packed into 32 bits as the GUI description
// files and descriptors hold it: alignment in bits 30-31, a in bits 15-29 and b in bits 0-14,
// a and b as signed 15-bit numbers. Values outside -16384..16383 keep their low 15 bits.

#include <cstdint>

namespace guiobj {

enum class LogAlign : uint32_t {
    Center = 0, // a: offset from the centre, b: size
    Begin = 1,  // left or top edge; a: offset, b: size
    End = 2,    // right or bottom edge; a: offset from that edge, b: size
    Fill = 3,   // both edges; a and b: the two offsets
};

uint32_t PackLogPos(LogAlign align, int a, int b);
LogAlign LogPosAlign(uint32_t word);
int LogPosA(uint32_t word);
int LogPosB(uint32_t word);

// Left or top edge with a and b 0: where a new control stands.
inline constexpr uint32_t kDefaultLogPos = 0x40000000u;
// Both edges with a and b 0: a pane that fills its parent.
inline constexpr uint32_t kFillLogPos = 0xC0000000u;

// Where a control lands on one axis of a parent `extent` long: its start and its length.
struct AxisSpan {
    int start = 0;
    int length = 0;
};
AxisSpan PlaceOnAxis(uint32_t word, int extent);

} // namespace guiobj
