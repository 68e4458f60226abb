#pragma once

// Loading a FIR coefficient file into one FIR channel of a device: the file read in the format
// the user chose, checked against the tap limit of the device's coefficient object, then the
// coefficients and the filter's name published to the device's objects through the dispatch
// hub, which hands them to the device's handler. A file with fewer taps than a fixed-size
// coefficient object is filled up with zero taps (the same filter), since the hub refuses a
// value count that differs from the object's.
// Any thread (the hub is thread-safe); the window calls it on the GUI thread.

#include "libraries/FirFile.h"

#include <string>

namespace model {
class CDispatchBase;
class CDispatchObject0;
}

namespace libraries {

enum class FirLoadStatus { Loaded, ReadError, TooManyTaps, NoSuchChannel };

struct FirLoadRequest {
    int devid = 0;
    bool firstBank = true;
    int channel = 0;   // 0 to 7
    std::string path;
    FirFormat format = FirFormat::Binary64;
};

// The message a status shows: "Error on reading file", "Error on number of FIR-taps", or empty.
const char* FirLoadMessage(FirLoadStatus status);

FirLoadStatus LoadFirFilter(model::CDispatchBase& hub, const FirLoadRequest& request, model::CDispatchObject0* sender);

} // namespace libraries
