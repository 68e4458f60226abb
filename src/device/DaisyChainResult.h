#pragma once

// What one device answered in the main window's daisy-chain test: the six result words its
// model read from the device, with the device's key, serial number and name, and the fields the
// test itself keeps (valid, predecessor).

#include <array>
#include <cstdint>
#include <string>

namespace device {

struct DaisyChainResult {
    // Word 0: the token the device received; 1: its own link identity; 2: the link identity of
    // the device it follows.
    std::array<int32_t, 6> words{};
    bool valid = false;
    int32_t devid = 0;
    int32_t serial = 0;
    int32_t predecessor = -1;
    std::string name;
};

} // namespace device
