#pragma once

// Where the standard object layout of the models (all families but RWB) keeps the DSP blocks of
// a channel, and how many channels each kind of block has room for. A block whose object id
// steps by one per channel spans ten ids before the next block begins (output crossovers at 60,
// output FIR at 40, output equalisers at 80, dynamic equalisers at 90, input equalisers at 50);
// the RMS limiters step their sub-ids by ten from 10 and meet the peak limiters at 90, so they
// have room for eight channels. Channels beyond a block's room have no such block: their
// formula would address another block's objects.

namespace models::layout {

inline constexpr int kIdBlockChannels = 10;
inline constexpr int kLimiterChannels = 8;
inline constexpr int kNameChannels = 10; // output FIR names (9, 200 + c) meet the input ones at 210

// Object ids of the standard layout.
inline constexpr int kInputBase = 100;     // (100 + c, 10 / 20 / 30): input gain, mute, delay
inline constexpr int kInputEqBase = 50;    // (50 + c, 10 + 4b + p)
inline constexpr int kInputFirBase = 70;   // (70 + c, 100)
inline constexpr int kOutputFirBase = 40;  // (40 + c, 100)
inline constexpr int kXoverBase = 60;      // (60 + c, 10 + 4b + p)
inline constexpr int kOutputEqBase = 80;   // (80 + c, 10 + 4b + p)
inline constexpr int kDynEqBase = 90;      // (90 + c, 1..17)
inline constexpr int kOutputDelayId = 24;  // (24, 14 + c)
inline constexpr int kOutputGainId = 26;   // (26, 10 + 10c), phase (26, 11 + 10c)
inline constexpr int kOutputMuteId = 22;   // (22, 14 + c)
inline constexpr int kOutputSumId = 34;    // (34, 10 + c)
inline constexpr int kOutputModeId = 6;    // (6, 10 + c)
inline constexpr int kNameId = 9;          // (9, 200 + c) output FIR names, (9, 210 + c) input ones

inline constexpr int kInputEqBands = 15;
inline constexpr int kOutputEqBands = 10;
inline constexpr int kXoverBands = 2;

// Whether channel c of a block that has room for `room` channels exists.
constexpr bool HasRoom(int c, int room) { return c >= 0 && c < room; }

} // namespace models::layout
