#pragma once

// The default libraries, firmware releases and FIR samples this product line ships, made from
// the description file and the product table by the build tools (and by the tests and
// benchmarks that need a program folder of their own).

#include "libraries/LibraryCatalog.h"
#include "model/DeviceObjectMap.h"

#include <string>
#include <vector>

namespace datatool {

struct ShippedFiles {
    std::string folder; // program folder
    std::string fileKey;
    std::string aesKey;
};

// The preset library of a product (folder: the path field of its slot records): the device setting and every preset with a name; empty when
// the type has no preset count.
model::DeviceObjectMap MakePresetLibrary(const model::ObjectList& type, const std::string& folder);
// The speaker library: every speaker slot of the type's speaker count, each the settings of one
// loudspeaker (its output-0 gain, delay, limiters, crossover and equaliser).
model::DeviceObjectMap MakeSpeakerLibrary(const model::ObjectList& type, const std::string& folder);
// The device setting: the system parameters of the type.
model::ObjectList MakeDeviceSetting(const model::ObjectList& type);

// Writes products/<name>/<name>.dlb/.cdlb, .slb/.cslb (speaker types) and .set/.cset for every
// product but type 99 that has a description. False with a reason when a file failed.
bool WriteDefaultLibraries(const libraries::LibraryCatalog& catalog, const ShippedFiles& files, std::string& error);

// A firmware release: Firmware/<title>.bin of size bytes and its enciphered configuration
// <configName> naming it with its checksum, version and revision.
bool WriteFirmwareRelease(const ShippedFiles& files, const std::string& configName, const std::string& title,
                          int version, int revision, size_t size, std::string& error);
// One release per product, type 99 too (it ships no default libraries, but its devices take
// firmware as every product's do): the described firmware's version, one revision newer.
bool WriteFirmwareReleases(const libraries::LibraryCatalog& catalog, const ShippedFiles& files, std::string& error);

// A 64-tap low-pass in the four FIR formats: FIR/lowpass64.fir, .f32, .fit and .json.
bool WriteFirSamples(const std::string& folder, std::string& error);
std::vector<double> LowPassTaps();

} // namespace datatool
