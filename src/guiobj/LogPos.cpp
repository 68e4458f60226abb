/*
 * Packs an alignment and two signed numbers into one word, takes them apart again and turns them
 * into a start and length on an axis.
 */
#include "guiobj/LogPos.h"

namespace guiobj {

namespace {
constexpr uint32_t kFieldMask = 0x7FFF;
constexpr int kAShift = 15;
constexpr int kAlignShift = 30;

int SignExtend15(uint32_t field)
{
    field &= kFieldMask;
    // Bit 14 is the sign: -5 is stored as 0x7FFB, or 32763, and 32763 - 32768 gives -5 again.
    return (field & 0x4000) ? static_cast<int>(field) - 0x8000 : static_cast<int>(field);
}
} // namespace

uint32_t PackLogPos(LogAlign align, int a, int b)
{
    return (static_cast<uint32_t>(align) << kAlignShift) | ((static_cast<uint32_t>(a) & kFieldMask) << kAShift)
           | (static_cast<uint32_t>(b) & kFieldMask);
}

LogAlign LogPosAlign(uint32_t word) { return static_cast<LogAlign>(word >> kAlignShift); }

int LogPosA(uint32_t word) { return SignExtend15(word >> kAShift); }

int LogPosB(uint32_t word) { return SignExtend15(word); }

AxisSpan PlaceOnAxis(uint32_t word, int extent)
{
    const int a = LogPosA(word);
    const int b = LogPosB(word);
    switch (LogPosAlign(word)) {
    // With extent 200, a 10 and b 50, Center starts at 85 and End at 140, both 50 long, while Fill
    // starts at 10 and is 140 long.
    case LogAlign::Center: return {(extent - b) / 2 + a, b};
    case LogAlign::Begin: return {a, b};
    case LogAlign::End: return {extent - a - b, b};
    case LogAlign::Fill: return {a, extent - a - b};
    }
    return {a, b};
}

} // namespace guiobj
