#pragma once

// The device types of the products that several model tests run on the simulator, as the product
// table numbers them. One name each across the test program: its files are compiled in batches,
// where a name a second file gives again does not compile.

inline constexpr int kNvP24s = 104;
inline constexpr int kNvP12 = 110;
inline constexpr int kWux2448 = 115;
inline constexpr int kRwb200 = 116;
