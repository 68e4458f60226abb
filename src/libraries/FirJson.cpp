/*
 * Reads a filter description into a tree of preset, blocks and coefficient sets, each level
 * parsing its own part of the document. Values of the wrong kind fall back to defaults instead of
 * failing; only text that is no JSON makes the parse fail. Bad coefficients are marked in their
 * set and judged later by ReadJson in FirFile.cpp. The parse methods append to their vectors, so
 * each is meant to run on a fresh object.
 */
#include "libraries/FirJson.h"

#include "base/Log.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace libraries {

namespace {
// Takes a number as text too, so a title written as 2 gives "2"; values of other kinds give an
// empty string.
std::string TextOf(const base::JsonValue& value)
{
    if (value.IsString())
        return value.AsString();
    if (value.IsNumber()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15g", value.AsNumber());
        return buffer;
    }
    return {};
}

// The number as an int when it lies in the int range; fallback otherwise.
int IntOf(const base::JsonValue& value, int fallback)
{
    if (!value.IsNumber())
        return fallback;
    const double number = value.AsNumber();
    // Tested before the cast, since converting a double outside the int range is undefined.
    // Fractions are cut off: 47999.9 becomes 47999.
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return fallback;
    return static_cast<int>(number);
}

bool IsFloat(double value) { return std::isfinite(value) && std::fabs(value) <= std::numeric_limits<float>::max(); }
} // namespace

void FirCoefSet::ParseJson(const base::JsonValue& fir)
{
    latency = IntOf(fir["latency"], 0);
    const base::JsonValue& enabled = fir["enable"];
    // Anything but a boolean or a number means disabled, although the member starts as true: a set
    // has to enable itself in the file.
    enable = enabled.IsBool() ? enabled.AsBool() : enabled.IsNumber() ? enabled.AsNumber() != 0 : false;
    for (const base::JsonValue& coef : fir["coefs"].Items()) {
        if (!coef.IsNumber() || !IsFloat(coef.AsNumber())) {
            // Only marks the set, so a bad number in a disabled set, or in one behind the first
            // enabled set, does not refuse the file.
            numbersValid = false;
            continue;
        }
        coefs.push_back(static_cast<float>(coef.AsNumber()));
    }
}

void FirJsonBlock::ParseJson(const base::JsonValue& block)
{
    const base::JsonValue& fir = block["fir"];
    if (fir.IsObject() && !fir.IsEmpty()) {
        auto set = std::make_unique<FirCoefSet>();
        set->ParseJson(fir);
        sets.push_back(std::move(set));
    }
    sampleRate = IntOf(block["sample-rate"], kFirDefaultSampleRate);
    // The rate is a property of the block, so it is handed down once the set has been added.
    for (auto& set : sets)
        set->sampleRate = sampleRate;
    if (block["gain"].IsNumber() && IsFloat(block["gain"].AsNumber()))
        gain = static_cast<float>(block["gain"].AsNumber());
    blockname = TextOf(block["blockname"]);
    section = TextOf(block["section"]);
    channel = IntOf(block["channel"], 0);
}

bool FirJsonPreset::ParseJson(std::string_view text)
{
    base::JsonValue document;
    if (const auto result = base::ParseJson(text, document); !result) {
        SV_LOG(base::LogWarning, "FirJsonPreset::ParseJson: ", result.error);
        return false;
    }
    const base::JsonValue& preset = document["preset"];
    // A document without a usable preset still parses; it has no blocks, so GetFirstEnabledCoefs
    // finds nothing.
    if (!preset.IsObject() || preset.IsEmpty())
        return true;
    dateTime = TextOf(preset["date-time"]);
    program = TextOf(preset["program"]);
    title = TextOf(preset["title"]);
    // The version is taken from the top level of the document, unlike the other texts, which are
    // in the preset.
    programVersion = TextOf(document["program-version"]);
    for (const base::JsonValue& item : preset["processing-blocks"].Items()) {
        auto block = std::make_unique<FirJsonBlock>();
        block->ParseJson(item);
        blocks.push_back(std::move(block));
    }
    return true;
}

bool FirJsonPreset::GetFirstEnabledCoefs(FirCoefSet& out) const
{
    for (const auto& block : blocks)
        for (const auto& set : block->sets)
            if (set->enable) {
                out = *set;
                return true;
            }
    return false;
}

} // namespace libraries
