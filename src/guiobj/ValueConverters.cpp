/*
 * Converts between device numbers and field text. Format clamps or narrows the number before
 * writing it, and Scan goes the other way, answering an invalid QVariant for a text it refuses.
 * Both decibel converters share ReadDb, DbToFactor and DbText, where 20 * log10(factor) and 10 to
 * the power db / 20 undo each other.
 */
#include "guiobj/ValueConverters.h"

#include "guiobj/GuiObjConstants.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace guiobj {

namespace {

// Besides invalid and null variants, an int equal to kNullInt counts as no value.
bool IsNullValue(const QVariant& value)
{
    return !value.isValid() || value.isNull() || (value.typeId() == QMetaType::Int && value.toInt() == kNullInt);
}

// A number read from a text value; 0 for a text without one; nothing for an empty text or a
// value that is not text.
std::optional<double> ScannedNumber(const QVariant& text, bool& isText)
{
    isText = text.typeId() == QMetaType::QString;
    if (!isText || text.toString().trimmed().isEmpty())
        return std::nullopt;
    double number = 0;
    if (!ParseLeadingReal(text.toString(), number))
        number = 0;
    return number;
}

double ClampedDouble(const QVariant& value, double lo, double hi)
{
    const double x = value.toDouble();
    // std::clamp would pass a NaN through, since its comparisons with it are false.
    return std::isnan(x) ? lo : std::clamp(x, lo, hi);
}

} // namespace

QVariant ConvertHex::Format(const QVariant& value) const
{
    if (IsNullValue(value))
        return QString();
    // Read as signed 32 bits, so 4294967295 shows as -1. Widened to 64 bits, even the smallest
    // value has a magnitude: -2147483648 gives -80000000.
    const long long v = static_cast<std::int32_t>(ValueToInteger(value));
    const unsigned long long magnitude = v < 0 ? 0ull - static_cast<unsigned long long>(v) : v;
    const QString digits = QString::number(magnitude, 16).toUpper();
    return v < 0 ? QLatin1Char('-') + digits : digits;
}

QVariant ConvertHex::Scan(const QVariant& text) const
{
    // Format writes negative values with a leading minus, which is no digit.
    QString upper = text.toString().toUpper();
    const bool negative = upper.startsWith(QLatin1Char('-'));
    if (negative)
        upper.remove(0, 1);
    std::uint32_t v = 0;
    for (const QChar c : upper) {
        // Each step moves the digits up by four bits: FF gives 15, then 15 * 16 + 15 = 255. Beyond
        // eight digits the first ones fall out at the top.
        v <<= 4;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            v += c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            v += c.unicode() - 'A' + 10;
    }
    // Negated as unsigned, where wrapping is defined: -80000000 comes back as the smallest int.
    return static_cast<int>(negative ? 0u - v : v);
}

int ConvertHex::Filter(int chr) const
{
    if ((chr >= '0' && chr <= '9') || (chr >= 'A' && chr <= 'F'))
        return chr;
    if (chr >= 'a' && chr <= 'f')
        return chr - 'a' + 'A';
    return 0;
}

QVariant ConvertIP::Format(const QVariant& value) const
{
    // Unsigned, so the shifts bring in zeros: -1062731775 is shown as 192.168.0.1.
    const auto v = static_cast<std::uint32_t>(ValueToInteger(value));
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

QVariant ConvertIP::Scan(const QVariant& text) const
{
    // Empty parts do not count: 10..0.1 has three parts and is refused.
    const QStringList parts = text.toString().split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (parts.size() != kIpPartCount)
        return QVariant();
    std::uint32_t v = 0;
    for (const QString& part : parts) {
        const long long byte = ParseLeadingInteger(part);
        if (byte < 0 || byte > kIpPartMax)
            return QVariant();
        v = (v << 8) | static_cast<std::uint32_t>(byte);
    }
    return static_cast<int>(v);
}

int ConvertIP::Filter(int chr) const
{
    return (chr >= '0' && chr <= '9') || chr == '.' ? chr : 0;
}

namespace {

// Reads the decibel number of a scanned text; answers the scan's result early for a value
// that is not text (0.0) or an empty text (refused).
std::optional<QVariant> ReadDb(const QVariant& text, float& db)
{
    bool isText = false;
    const std::optional<double> number = ScannedNumber(text, isText);
    // Tested first, because number is empty in both cases.
    if (!isText)
        return QVariant(0.0);
    if (!number)
        return QVariant();
    db = static_cast<float>(*number);
    return std::nullopt;
}

// 10 to the power db / 20, computed in double precision and kept in single precision.
float DbToFactor(float db)
{
    return static_cast<float>(std::pow(10.0, static_cast<double>(db) * 0.05));
}

QString DbText(float factor, const char* unit)
{
    return FormatTrimmedFixed(20.0f * std::log10(factor), kConvertDbDecimals) + QLatin1String(unit);
}

} // namespace

QVariant ConvertdBf::Format(const QVariant& value) const
{
    return DbText(static_cast<float>(ClampedDouble(value, kConvertMinFactor, kConvertMaxFactor)), " dB");
}

QVariant ConvertdBf::Scan(const QVariant& text) const
{
    float db = 0;
    if (auto early = ReadDb(text, db))
        return *early;
    return static_cast<double>(DbToFactor(std::clamp(db, -kConvertMaxDb, kConvertMaxDb)));
}

QVariant ConvertdBs::Format(const QVariant& value) const
{
    const float x = static_cast<float>(ClampedDouble(value, kConvertMinFactor, 1.0));
    // The step adds up linearly over one second from level 1: at 48000 samples a step of 0.0001875
    // reaches 1 + 9 = 10, shown as 20 dB/s.
    return DbText(1.0f + static_cast<float>(rate) * x, " dB/s");
}

QVariant ConvertdBs::Scan(const QVariant& text) const
{
    float db = 0;
    if (auto early = ReadDb(text, db))
        return *early;
    // The sign is dropped, so within kConvertMaxDb -20 and 20 dB both give a factor of 10 and, at
    // 48000 samples, a step of 9 / 48000 = 0.0001875.
    const float power = DbToFactor(std::min(std::fabs(db), kConvertMaxDb));
    const double step = (static_cast<double>(power) - 1.0) / rate;
    return std::clamp(step, static_cast<double>(kConvertMinFactor), 1.0);
}

ConvertdBs_48k::ConvertdBs_48k() : ConvertdBs(kSampleRate48k) {}

ConvertdBs_96k::ConvertdBs_96k() : ConvertdBs(kSampleRate96k) {}

} // namespace guiobj
