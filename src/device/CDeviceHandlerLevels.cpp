// Output level conversions of the device handler: the linked views of an output's level
// (device units, dBu, voltage, power, limiter thresholds) and the amplifier values of object 8.

#include "device/CDeviceHandler.h"

#include "device/LevelMath.h"

#include <algorithm>
#include <cmath>

namespace device {

namespace Dev = DeviceObject;

namespace {
constexpr int kLimiter1 = 28;
constexpr int kLimiter2 = 29;
constexpr int kLoadId = 25;
constexpr int kAmpId = 8;
// Used by LevelLoad when the device has no load value for the channel.
constexpr int kDefaultLoad = 80;
// Added to or taken from a level when the channel's value at sid 10 * c + 28 of object 8 is not 0.
constexpr int kBridgedOffset = 60;
constexpr int kFlagOffset = 30;

// The pair TypeDefaults stores in object 8 for a channel: gain at sid 10 * c + 24 and maxVoltage
// at 10 * c + 25.
struct AmpDefaults {
    int gain;
    int maxVoltage;
};

// A type without an entry returns false and leaves out untouched, so TypeDefaults then writes
// nothing.
bool AmpTypeDefaults(int type, AmpDefaults& out)
{
    switch (type) {
    case 10: out = {260, 850}; return true;
    case 11: out = {320, 1080}; return true;
    case 12: out = {320, 1500}; return true;
    case 13: out = {260, 1200}; return true;
    case 14: out = {260, 780}; return true;
    case 15: case 21: case 23: case 24: case 25: case 26: case 27: case 28: case 35:
        out = {260, 700};
        return true;
    case 22: out = {260, 70}; return true;
    case 29: case 30: case 31: case 32: case 33: out = {282, 850}; return true;
    case 34: out = {260, 800}; return true;
    default: return false;
    }
}

Obj At(int id, int sid) { return Obj(uint16_t(id), uint16_t(sid)); }
} // namespace

// Turns device units into a display level by adding two channel values of object 8 and the fixed
// offsets. With value -100, 0 at sid 21, 260 at sid 24 and a bridged channel 0, the result is -100
// + 0 + 260 + 60 = 220. The sum is 64 bits wide, so it saturates at the end instead of overflowing
// on the way.
int CDeviceHandler::ToDisplayLevel(int value, int c8, bool flag)
{
    const int base = 10 * c8;
    int64_t level = int64_t(value) + ObjectValueOr(kAmpId, base + 21, 0) + ObjectValueOr(kAmpId, base + 24, 0);
    if (ObjectValueOr(kAmpId, base + 28, 0) != 0)
        level += kBridgedOffset;
    if (flag)
        level += kFlagOffset;
    return SaturateToInt(level);
}

// Takes off exactly what ToDisplayLevel adds: 220 becomes -100 again with the same values. The two
// must change together, and the way back is exact only while neither result saturates.
int CDeviceHandler::ToDeviceLevel(int value, int c8, bool flag)
{
    const int base = 10 * c8;
    int64_t level = int64_t(value) - ObjectValueOr(kAmpId, base + 21, 0) - ObjectValueOr(kAmpId, base + 24, 0);
    if (ObjectValueOr(kAmpId, base + 28, 0) != 0)
        level -= kBridgedOffset;
    if (flag)
        level -= kFlagOffset;
    return SaturateToInt(level);
}

int CDeviceHandler::LevelLoad(int c8) const
{
    // Channel 0 has its load at sid 10 and channel 3 at sid 40.
    return ObjectValueOr(kLoadId, 10 * (c8 + 1), kDefaultLoad);
}

// Channels from 8 up are a second bank that shares the loads of channels 0 to 7. For c = 9 the
// load is that of channel 1, while the results go to sids 102 and 103.
void CDeviceHandler::PublishVoltageAndPower(int level, int c)
{
    const int c8 = c >= 8 ? c - 8 : c;
    const float volts = LevelToVolts(level);
    NotifyI32(At(Dev::kLevels, 10 * c + 12), TruncToInt(volts * 10.0f), HandlerFlag::Level, false);
    // A load of 0 (or a nonsensical negative one) reported by the device gives no power.
    const int load = LevelLoad(c8);
    // Tenths of a volt are squared and divided by the load: 20 V is published as 200, and with a
    // load of 80 the power is 200 * 200 / 80 = 500.
    const int power = load > 0 ? TruncToInt(volts * 10.0f * volts * 10.0f / float(load)) : 0;
    NotifyI32(At(Dev::kLevels, 10 * c + 13), power, HandlerFlag::Level, false);
}

// Publishes a new dBu level L of channel c: the level, the limiters' dBu values, then the device
// units derived from it (steps shared by the voltage and power rules).
void CDeviceHandler::PublishLevelAndLimiters(int c, int c8, int level, bool flag)
{
    NotifyI32(At(Dev::kLevels, 10 * c + 11), level, HandlerFlag::Level, false);
    // Sent as Derived because OnLevelObjectChange ignores limiter changes with that flag; the
    // level would otherwise be worked out a second time from its own result. A limiter the device
    // lacks is skipped.
    for (int limiter : {kLimiter1, kLimiter2})
        if (HasObject(limiter, 10 * c + 19))
            NotifyI32(At(limiter, 10 * c + 19), level, HandlerFlag::Derived, false);
    const int units = ToDeviceLevel(level, c8, flag);
    NotifyI32(At(Dev::kLevels, 10 * c + 10), units, HandlerFlag::Level, false);
    for (int limiter : {kLimiter1, kLimiter2})
        if (HasObject(limiter, 10 * c + 10))
            NotifyI32(At(limiter, 10 * c + 10), units, HandlerFlag::Level, false);
}

// Takes a change of a load, a limiter or a level object and publishes the other views of the same
// output. The Derived flag marks values that were themselves worked out here, which keeps the
// views from setting each other off without end.
void CDeviceHandler::OnLevelObjectChange(int id, int sid, int v, int flags, bool flag)
{
    if (id == kLoadId) {
        // Loads sit at sids 10, 20, 30 and so on; sid 30 belongs to channel 2.
        if (sid < 10 || sid % 10 != 0)
            return;
        const int d = sid / 10 - 1;
        // A load below 10 is passed to the power rule as 0.
        const int load = v >= 10 ? v : 0;
        const int a = ObjectValueOr(Dev::kLevels, 10 * d + 12, 10);
        NotifyI32(At(Dev::kLevels, 10 * d + 13), IntegerPower(a, load), HandlerFlag::Level, false);
        // The second bank lies 80 sids further on: 10 * (d + 8) + 12 is 10 * d + 92. If it has no
        // voltage of its own, the first bank's value is used.
        const int b = ObjectValueOr(Dev::kLevels, 10 * d + 92, a);
        NotifyI32(At(Dev::kLevels, 10 * d + 93), IntegerPower(b, load), HandlerFlag::Level, false);
        return;
    }
    if ((id != Dev::kLevels && id != kLimiter1 && id != kLimiter2) || sid < 10)
        return;
    // The sid splits into channel and kind of value: sid 112 gives c = 10 and k = 2, and c8 = 2 is
    // the channel whose load and object 8 values apply. From sid 90 on c is at least 8.
    const int c = (sid - 10) / 10;
    const int k = sid % 10;
    const int c8 = sid >= 90 ? c - 8 : c;
    const bool derived = flags & HandlerFlag::Derived;

    if (id != Dev::kLevels) {
        if (derived)
            return;
        // The limiter's dBu value was set, so level, voltage, power and device units follow from
        // it. The units also go back to the limiter that changed.
        if (k == 9) {
            NotifyI32(At(Dev::kLevels, 10 * c + 11), v, HandlerFlag::Level, false);
            PublishVoltageAndPower(v, c);
            const int units = ToDeviceLevel(v, c8, flag);
            NotifyI32(At(Dev::kLevels, 10 * c + 10), units, HandlerFlag::Level, false);
            NotifyI32(At(id, 10 * c + 10), units, HandlerFlag::Level, false);
        } else if (k == 0) {
            // The limiter's device units changed, so the calculation runs the other way. Its dBu
            // value is published only if the change did not come from the device.
            const int level = ToDisplayLevel(v, c8, flag);
            NotifyI32(At(Dev::kLevels, 10 * c + 11), level, HandlerFlag::Level, false);
            if (!(flags & HandlerFlag::FromDevice))
                NotifyI32(At(id, 10 * c + 19), level, HandlerFlag::Derived, false);
            PublishVoltageAndPower(level, c);
        }
        return;
    }

    // Kind 9 has to pass even when derived, because case 1 publishes it with that flag to get the
    // limiter units worked out again in case 9.
    if (derived && k != 9)
        return;
    switch (k) {
    case 0: {
        const int level = ToDisplayLevel(v, c8, flag);
        NotifyI32(At(Dev::kLevels, 10 * c + 11), level, HandlerFlag::Level, false);
        for (int limiter : {kLimiter1, kLimiter2})
            if (HasObject(limiter, 10 * c + 19))
                NotifyI32(At(limiter, 10 * c + 19), level, HandlerFlag::Level, false);
        PublishVoltageAndPower(level, c);
        break;
    }
    case 1: {
        NotifyI32(At(Dev::kLevels, 10 * c + 19), v, HandlerFlag::Derived, false);
        PublishVoltageAndPower(v, c);
        const int units = ToDeviceLevel(v, c8, flag);
        NotifyI32(At(Dev::kLevels, 10 * c + 10), units, HandlerFlag::Level, false);
        for (int limiter : {kLimiter1, kLimiter2})
            if (HasObject(limiter, 10 * c + 10))
                NotifyI32(At(limiter, 10 * c + 10), units, HandlerFlag::Level, false);
        break;
    }
    // A new voltage in tenths of a volt: power comes from the load, then the level and limiters
    // follow. A voltage that is negative is converted as 0.
    case 2: {
        NotifyI32(At(Dev::kLevels, 10 * c + 13), IntegerPower(v, LevelLoad(c8)), HandlerFlag::Level, false);
        PublishLevelAndLimiters(c, c8, TenthVoltsToLevel(v > 0 ? float(v) : 0.0f), flag);
        break;
    }
    case 3: {
        const int load = LevelLoad(c8);
        // Reverses the power rule: load 80 and power 500 give the root of 40000, which is 200
        // tenths of a volt. Multiplying as floats avoids an integer overflow.
        const int tenthVolts = TruncToInt(std::sqrt(float(load) * float(v)));
        NotifyI32(At(Dev::kLevels, 10 * c + 12), tenthVolts, HandlerFlag::Level, false);
        // Less than one tenth of a volt gets the fixed level -1000 instead of a conversion.
        PublishLevelAndLimiters(c, c8, tenthVolts >= 1 ? TenthVoltsToLevel(float(tenthVolts)) : -1000, flag);
        break;
    }
    case 9:
        // The incoming value is not used; the change is only a signal to work out the units again
        // from each stored limiter threshold. If both limiters exist, the level object ends with
        // the units of the second.
        for (int limiter : {kLimiter1, kLimiter2}) {
            int threshold = 0;
            if (GetObjValueI32(GetDeviceKey(), limiter, 10 * c + 19, threshold) != 0)
                continue;
            const int units = ToDeviceLevel(threshold, c8, flag);
            NotifyI32(At(Dev::kLevels, 10 * c + 10), units, HandlerFlag::Level, false);
            NotifyI32(At(limiter, 10 * c + 10), units, HandlerFlag::Level, false);
        }
        break;
    default:
        break;
    }
}

// Object 8 -------------------------------------------------------------------------------------

void CDeviceHandler::DeriveD1()
{
    const int64_t value = int64_t(ObjectValueOr(kAmpId, 1, 0)) - ObjectValueOr(kAmpId, 4, 0);
    NotifyI32(At(kAmpId, 2), SaturateToInt(value), HandlerFlag::Level, false);
}

// Publishes sid 10 * c + 22 as the difference of sids 10 * c + 20 and 10 * c + 21.
void CDeviceHandler::DeriveD2(int c)
{
    const int64_t value = int64_t(ObjectValueOr(kAmpId, 10 * c + 20, 0)) - ObjectValueOr(kAmpId, 10 * c + 21, 0);
    NotifyI32(At(kAmpId, 10 * c + 22), SaturateToInt(value), HandlerFlag::Level, false);
}

// With 50 at sid 10 * c + 21, 260 at 10 * c + 24, 100 at sid 4 and a bridged channel, sid 10 * c +
// 27 becomes 50 + 260 - 100 + 60 = 270.
void CDeviceHandler::DeriveD3(int c)
{
    int64_t value = int64_t(ObjectValueOr(kAmpId, 10 * c + 21, 0)) + ObjectValueOr(kAmpId, 10 * c + 24, 0)
                    - ObjectValueOr(kAmpId, 4, 0);
    if (ObjectValueOr(kAmpId, 10 * c + 28, 0) != 0)
        value += kBridgedOffset;
    NotifyI32(At(kAmpId, 10 * c + 27), SaturateToInt(value), HandlerFlag::Level, false);
}

// Each default is published to the mirror and also written to the device by an explicit call.
void CDeviceHandler::TypeDefaults(int c, int type)
{
    AmpDefaults defaults{};
    if (!AmpTypeDefaults(type, defaults))
        return;
    NotifyI32(At(kAmpId, 10 * c + 24), defaults.gain, HandlerFlag::FromDevice, false);
    SendWriteI32(kAmpId, 10 * c + 24, defaults.gain);
    NotifyI32(At(kAmpId, 10 * c + 25), defaults.maxVoltage, HandlerFlag::FromDevice, false);
    SendWriteI32(kAmpId, 10 * c + 25, defaults.maxVoltage);
}

void CDeviceHandler::OnObj8Change(int id, int sid, int v, int flags, int channelCount)
{
    if (id != kAmpId)
        return;
    const bool physical = IsPhysical();
    // Sid 4 is shared by the channels and enters both D1 and D3, so D1 and, without a physical
    // device, the D3 of every channel are worked out again.
    if (sid == 4) {
        DeriveD1();
        if (!physical)
            for (int i = 0; i < channelCount; ++i)
                DeriveD3(i);
        return;
    }
    if (sid < 20)
        return;
    // Channel blocks start at sid 20 and are 10 wide: sid 44 is channel 2, kind 4.
    const int c = (sid - 20) / 10;
    const int k = (sid - 20) % 10;
    switch (k) {
    case 1:
        // The 1 is not a level. A change at sid 10 * c + 19 makes OnLevelObjectChange recalculate
        // the device units, which depend on the value that just changed here; 10 * c + 99 is the
        // same sid for channel c + 8.
        NotifyI32(At(Dev::kLevels, 10 * c + 19), 1, HandlerFlag::Level, false);
        NotifyI32(At(Dev::kLevels, 10 * c + 99), 1, HandlerFlag::Level, false);
        DeriveD2(c);
        if (!physical)
            DeriveD3(c);
        break;
    case 4:
        if (!physical)
            DeriveD3(c);
        break;
    case 6:
        if (!physical) {
            const int gain = ObjectValueOr(kAmpId, 10 * c + 24, 260);
            const int maxVoltage = ObjectValueOr(kAmpId, 10 * c + 25, 800);
            const int sensitivity = ObjectValueOr(kAmpId, 10 * c + 20, 0);
            const int bridged = ObjectValueOr(kAmpId, 10 * c + 28, 0);
            // With maxVoltage 800, x is about 72.98 and t is -372. A gain of 260 then gives r =
            // -260 + 372 = 112, or 52 when bridged.
            const float x = float(maxVoltage) * 0.1f * 1.29032f * 0.707f;
            const int t = TruncToInt(std::log10(x) * -200.0f);
            const int64_t r = -(int64_t(gain) + (bridged != 0 ? kBridgedOffset : 0)) - t;
            // The result is capped by the value at sid 10 * c + 20.
            NotifyI32(At(kAmpId, 10 * c + 21), SaturateToInt(std::min<int64_t>(r, sensitivity)),
                      HandlerFlag::Derived, false);
        }
        break;
    case 9:
        // A type that arrives as device data must not trigger the defaults, since they would
        // overwrite the gain and voltage the device already holds.
        if (!(flags & HandlerFlag::DeviceData))
            TypeDefaults(c, v);
        break;
    default:
        break;
    }
}

} // namespace device
