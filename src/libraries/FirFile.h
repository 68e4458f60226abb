#pragma once

// FIR coefficient files in their four formats: 64-bit and 32-bit little-endian floats, text
// words (separated by blanks, a word's trailing "," or ";" being a list separator), and a JSON
// filter description. A file whose numbers are not all finite numbers that fit a float is
// refused, so that no corrupt tap reaches an amplifier. Also the tap limit of a
// device's FIR object and the filter name made from a path. Pure functions; any thread.

#include "model/ObjectList.h"

#include <string>
#include <string_view>
#include <vector>

namespace libraries {

// In the order of the file selector's types.
enum class FirFormat { Binary64, Binary32, Text, Json };

struct FirFormatInfo {
    const char* typeName; // "FIR coeffs 64bit"
    const char* pattern;  // "*.fir"
};
const FirFormatInfo& InfoOf(FirFormat format);
inline constexpr FirFormat kFirFormats[] = {FirFormat::Binary64, FirFormat::Binary32, FirFormat::Text, FirFormat::Json};

inline constexpr int kFirChannels = 8;
inline constexpr int kFirstBankTapLimit = 512;
inline constexpr int kSecondBankTapLimit = 1024;
inline constexpr int kFirNameBytes = 16;
inline constexpr size_t kFirTextWordLength = 80;

// The coefficients of the file's bytes, or none with a reason in error.
bool ReadFirCoefficients(FirFormat format, std::string_view bytes, std::vector<float>& out, std::string& error);

// The coefficient object (40 + c, 100) of the first bank or (70 + c, 100) of the second, and the
// name object (9, 200 + c) or (9, 210 + c).
model::Obj FirCoefficientObject(bool firstBank, int channel);
model::Obj FirNameObject(bool firstBank, int channel);
// The number of values the device's coefficient object holds; without the object 512 (first
// bank) or 1024.
int FirTapLimit(const model::ObjectList* deviceList, bool firstBank, int channel);
// The file's base name up to its first "." (a leading dot stays): "C:\f\lowcut.rev.fit" gives
// "lowcut".
std::string FirFilterName(std::string_view path);

} // namespace libraries
