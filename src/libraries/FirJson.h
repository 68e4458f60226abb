#pragma once

// The JSON filter description of a FIR coefficient file: a preset with processing blocks, each
// holding at most one coefficient set ("fir"). The loader takes the coefficients of the first
// enabled set. Plain values; no shared state.

#include "base/JsonValue.h"

#include <memory>
#include <string>
#include <vector>

namespace libraries {

inline constexpr int kFirDefaultSampleRate = 96000;

struct FirCoefSet {
    std::string name;
    bool enable = true;
    int latency = 0;
    float gain = 1.0f;
    int sampleRate = kFirDefaultSampleRate;
    std::vector<float> coefs;
    // False when "coefs" holds an element that is not a finite number that fits a float.
    bool numbersValid = true;

    void ParseJson(const base::JsonValue& fir);
};

struct FirJsonBlock {
    std::string blockname;
    std::string section;
    int channel = 0;
    float gain = 1.0f;
    int sampleRate = kFirDefaultSampleRate;
    std::vector<std::unique_ptr<FirCoefSet>> sets;

    void ParseJson(const base::JsonValue& block);
};

struct FirJsonPreset {
    std::vector<std::unique_ptr<FirJsonBlock>> blocks;
    std::string dateTime;
    std::string program;
    std::string programVersion;
    std::string title;

    // Fills the preset from the text; false when the text is no JSON document.
    bool ParseJson(std::string_view text);
    // Copies the first set whose enable is true, blocks in file order; false when none.
    bool GetFirstEnabledCoefs(FirCoefSet& out) const;
};

} // namespace libraries
