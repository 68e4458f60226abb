#pragma once

// The device types of the products that several window tests find on the simulator, as the
// product table numbers them. One name each across the test program: its files are compiled in
// batches, where a name a second file gives again does not compile.

inline constexpr int kNvP12 = 110;
