/*
 * Turns one answer of object 48 into a list of keys and values and hands that list to the device
 * handler in one call. PublishInts goes through DecodeInts, which picks a decoder by sub-id, and
 * PublishFloats through DecodeFloats; both drop unchanged values first when given a ChangedValues.
 * The family's traits choose the layout, and an empty list is not published. The decoder keeps no
 * state between answers: what was last published is remembered by the caller's ChangedValues.
 */
#include "models/LiveStatusDecoder.h"

#include "device/CDeviceHandler.h"
#include "models/ChangedValues.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <span>

namespace models {

using model::Obj;

namespace {

constexpr uint16_t kValuesId = 61004;
constexpr uint16_t kStatusBitsId = 61005;
constexpr uint16_t kWarningsId = 60007;
constexpr uint16_t kStatusLampId = 61007;
constexpr uint16_t kInputSid = 0;
constexpr uint16_t kOutputSid = 100;
constexpr uint16_t kStatusLowSid = 300;
constexpr uint16_t kStatusHighSid = 200;
constexpr uint16_t kLevelSid = 400;
constexpr uint16_t kLevel2Sid = 420;
constexpr uint16_t kLoadSid = 440;
constexpr uint16_t kPowerSid = 460;
constexpr int kLevelFactor = -5;      // a level step of (48, 101) in display units
constexpr float kLoadFactor = 80.0f * 35.0f;
constexpr int kReadingSid = 8;        // (90 + k, 8): reading of output k
constexpr int kReadingsBaseId = 90;
constexpr int kRwbReadingId = 29;     // (29, 8 + 10k): reading of RWB input k

// The platform's truncating conversion: out of range and NaN give INT_MIN.
int TruncateToInt(float value)
{
    // Negated so that NaN, which fails both comparisons, takes the INT_MIN path too; converting
    // such a value with int() would be undefined. -2^31 itself gives INT_MIN on either path.
    if (!(value > float(INT_MIN) - 1.0f && value < -float(INT_MIN)))
        return INT_MIN;
    return int(value);
}

// The value in display units: -5 per step, wrapping like the 32-bit multiplication it is.
int LevelOf(int step) { return int32_t(uint32_t(int64_t(step) * kLevelFactor)); }

// The shift is unsigned so that a negative word gives its bit 31 as 1; k must stay within 0 to 31.
int Bit(int word, int k) { return int((uint32_t(word) >> k) & 1u); }

Obj Key(uint16_t id, int sid) { return Obj(id, uint16_t(sid)); }

// KELO3's eight level steps: the levels, and per pair the power and the load figure.
std::vector<StatusValue> CombinedLevels(const std::vector<int>& steps)
{
    std::vector<StatusValue> out;
    int w[8];
    // DecodeBlock calls this with exactly eight steps; fewer would be read past the end.
    for (int k = 0; k < 8; ++k)
        w[k] = LevelOf(steps[size_t(k)]);
    for (int k = 0; k < 4; ++k) {
        out.push_back({Key(kValuesId, kLevelSid + k), w[k]});
        out.push_back({Key(kValuesId, kLevel2Sid + k), w[4 + k]});
    }
    for (int c = 0; c < 4; ++c) {
        // The product of the pair's two amplitude ratios, with the levels taken as decibels. Steps
        // 4 and 4 give -20 and -20, so a is 0.1 * 0.1 = 0.01: the power truncates to 0, and the
        // load is 10 * log10(28), about 14.5, stored as 14.
        const float a = std::pow(10.0f, 0.05f * float(w[2 * c])) * std::pow(10.0f, 0.05f * float(w[2 * c + 1]));
        out.push_back({Key(kValuesId, kPowerSid + c), TruncateToInt(a)});
        // Uses a before truncation, so a pair whose power shows 0 still has a load figure. If a
        // underflows to 0, the logarithm is minus infinity and INT_MIN is stored.
        out.push_back({Key(kValuesId, kLoadSid + c), TruncateToInt(10.0f * std::log10(a * kLoadFactor))});
    }
    return out;
}

} // namespace

LiveStatusDecoder::LiveStatusDecoder(ModelFamily family, int inputs, int outputs)
    : traits_(TraitsOf(family)), inputs_(inputs), outputs_(outputs)
{
}

bool LiveStatusDecoder::PickLayout(int sid, int n, Layout& layout) const
{
    if (traits_.mixerLayout) {
        // A mixer uses no rules: (48, 100) must hold exactly one value per channel, and (48, 101)
        // gives nothing.
        if (sid != kValuesSid || n != inputs_ + outputs_)
            return false;
        layout = {inputs_, outputs_};
        return true;
    }
    // The first rule that fits wins, so one with a minimum count must come after the stricter ones
    // it would hide.
    for (const LiveBlockRule& rule : sid == kValuesSid ? traits_.valueRules : traits_.levelRules) {
        if (rule.exact ? n == rule.n : n >= rule.n) {
            layout = {rule.inputs, rule.outputs};
            return true;
        }
    }
    return false;
}

std::vector<StatusValue> LiveStatusDecoder::DecodeBlock(int sid, const std::vector<int>& values) const
{
    const int n = int(values.size());
    if (sid == kLevelsSid && traits_.combinedLevels)
        return n == 8 ? CombinedLevels(values) : std::vector<StatusValue>{};
    Layout layout;
    // The sum is checked as well, because a rule could match a block shorter than its channels and
    // x would then read past the end.
    if (!PickLayout(sid, n, layout) || layout.inputs + layout.outputs > n)
        return {};
    auto x = [&](int k) { return sid == kLevelsSid ? LevelOf(values[size_t(k)]) : values[size_t(k)]; };
    std::vector<StatusValue> out;
    for (int k = 0; k < layout.inputs; ++k)
        out.push_back({Key(kValuesId, kInputSid + k), x(k)});
    // Outputs follow the inputs in the block: with four inputs, output 0 is value 4 and goes to
    // (61004, 100).
    for (int k = 0; k < layout.outputs; ++k)
        out.push_back({Key(kValuesId, kOutputSid + k), x(layout.inputs + k)});
    return out;
}

std::vector<StatusValue> LiveStatusDecoder::DecodeStatus(const std::vector<int>& values) const
{
    if (values.empty())
        return {};
    const int bits = traits_.statusBits;
    const int high = traits_.statusHigh;
    const int word = values[0];
    std::vector<StatusValue> out;
    for (int k = 0; k < bits; ++k)
        out.push_back({Key(kValuesId, kStatusLowSid + k), Bit(word, k)});
    // The second group starts at bit high: if that is 16, k = 1 reads bit 17 into (61004, 201).
    for (int k = 0; k < bits; ++k)
        out.push_back({Key(kValuesId, kStatusHighSid + k), Bit(word, high + k)});
    return out;
}

std::vector<StatusValue> LiveStatusDecoder::DecodeStatus2(const std::vector<int>& values) const
{
    if (values.empty())
        return {};
    const int word = values[0];
    auto b = [word](int k) { return Bit(word, k); };
    std::vector<StatusValue> out;
    auto put = [&out](uint16_t id, int sid, int value) { out.push_back({Key(id, sid), value}); };
    switch (traits_.status2) {
    case Status2Layout::Kelo12:
        put(kWarningsId, 10, b(0));
        put(kWarningsId, 20, b(4));
        put(kWarningsId, 21, b(5));
        put(kWarningsId, 23, b(7));
        put(kWarningsId, 24, b(8));
        put(kWarningsId, 25, b(9));
        put(kStatusBitsId, 10, b(0));
        put(kStatusBitsId, 100, b(4));
        put(kStatusBitsId, 101, b(5));
        // Bit 7 feeds both 200 and 201, and bit 9 both 300 and 301, so the two of a pair change
        // together.
        put(kStatusBitsId, 200, b(7));
        put(kStatusBitsId, 201, b(7));
        put(kStatusBitsId, 300, b(9));
        put(kStatusBitsId, 301, b(9));
        break;
    case Status2Layout::Kelo4x:
        put(kWarningsId, 10, b(0));
        // Bits 4 to 7 feed a warning and a status bit each: the word 0x1010 sets warning 20 and
        // status bit 100 from bit 4, and status bit 200 from bit 12.
        for (int k = 0; k < 4; ++k)
            put(kWarningsId, 20 + k, b(4 + k));
        put(kStatusBitsId, 10, b(0));
        put(kStatusBitsId, 11, b(1));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 100 + k, b(4 + k));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 200 + k, b(12 + k));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 300 + k, b(16 + k));
        break;
    case Status2Layout::Kelo2S:
        put(kStatusLampId, 10, b(0));
        put(kWarningsId, 10, b(0));
        for (int k = 0; k < 6; ++k)
            put(kWarningsId, 20 + k, b(4 + k));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 10 + k, b(0));
        put(kStatusBitsId, 100, b(4));
        put(kStatusBitsId, 101, b(5));
        put(kStatusBitsId, 102, b(6));
        // Sub-id 103 takes bit 10, not 7; bit 7 feeds 200 to 203 below.
        put(kStatusBitsId, 103, b(10));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 200 + k, b(7));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 300 + k, b(9));
        break;
    case Status2Layout::KELO3:
        put(kWarningsId, 10, b(0));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 10 + k, b(k));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 100 + k, b(4 + k));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 200 + k, b(8 + k));
        for (int k = 0; k < 4; ++k)
            put(kStatusBitsId, 300 + k, b(16 + k));
        break;
    case Status2Layout::Plain:
        put(kStatusBitsId, 10, b(0));
        put(kStatusBitsId, 11, b(1));
        break;
    }
    return out;
}

std::vector<StatusValue> LiveStatusDecoder::DecodeInts(int sid, const std::vector<int>& values) const
{
    switch (sid) {
    case kValuesSid:
    case kLevelsSid:
        return DecodeBlock(sid, values);
    case kStatusSid:
        return DecodeStatus(values);
    case kStatus2Sid:
        return DecodeStatus2(values);
    default:
        return {};
    }
}

std::vector<StatusValue> LiveStatusDecoder::DecodeFloats(const std::vector<float>& f) const
{
    const int n = int(f.size());
    std::vector<StatusValue> out;
    auto reading = [&](int output, int k) {
        out.push_back({Key(uint16_t(kReadingsBaseId + output), kReadingSid), TruncateToInt(f[size_t(k)])});
    };
    if (traits_.mixerLayout) {
        // Input k goes to sub-id 8 + 10k, so the third reading (k = 2) becomes (29, 28).
        if (inputs_ > 0 && n == inputs_)
            for (int k = 0; k < n; ++k)
                out.push_back({Key(kRwbReadingId, kReadingSid + 10 * k), TruncateToInt(f[size_t(k)])});
        return out;
    }
    const LiveReadings& readings = traits_.readings;
    // The count must match exactly, and the traits must keep first + outputs within it, since f is
    // indexed from first on.
    if (n == readings.count)
        for (int k = 0; k < readings.outputs; ++k)
            reading(k, readings.first + k);
    return out;
}

bool LiveStatusDecoder::PublishesAsMode() const
{
    return traits_.modePublications;
}

// A block's values go to the hub together; only those that changed since the last block.
void LiveStatusDecoder::PublishInts(device::CDeviceHandler& handler, int sid, const std::vector<int>& values,
                                    ChangedValues* changed) const
{
    std::vector<StatusValue> decoded = DecodeInts(sid, values);
    if (changed)
        decoded = changed->TakeChanged(decoded);
    if (!decoded.empty())
        PublishRest(handler, decoded);
}

void LiveStatusDecoder::PublishRest(device::CDeviceHandler& handler, const std::vector<StatusValue>& values) const
{
    if (PublishesAsMode())
        handler.NotifyI32ModeEach(values, true, false);
    else
        handler.DeviceData_ChangeEach(values, 1);
}

void LiveStatusDecoder::PublishFloats(device::CDeviceHandler& handler, const std::vector<float>& values,
                                      ChangedValues* changed) const
{
    std::vector<StatusValue> decoded = DecodeFloats(values);
    if (changed)
        decoded = changed->TakeChanged(decoded);
    // Readings go out as device data even in families whose int values are mode publications.
    if (!decoded.empty())
        handler.DeviceData_ChangeEach(decoded, 1);
}

} // namespace models
