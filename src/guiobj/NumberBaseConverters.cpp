/*
 * Formats the low 32 bits of a value as binary or unsigned decimal text and reads such text back;
 * a null value becomes an empty string.
 */
#include "guiobj/NumberBaseConverters.h"

#include <cstdint>

namespace guiobj {

namespace {

std::uint32_t Low32(const QVariant& value)
{
    // The cast keeps the low 32 bits without their sign, so -1 is shown as 4294967295 or as 32
    // ones.
    return static_cast<std::uint32_t>(ValueToInteger(value));
}

} // namespace

QVariant ConvertBin::Format(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    return QString::number(Low32(value), 2);
}

QVariant ConvertBin::Scan(const QVariant& text) const
{
    std::uint64_t v = 0;
    for (const QChar c : text.toString()) {
        // Other characters leave v as it is: "1x01" goes 1, 2, 5.
        if (c == QLatin1Char('1'))
            v = (v << 1) + 1;
        else if (c == QLatin1Char('0'))
            v <<= 1;
    }
    return static_cast<qint64>(v);
}

int ConvertBin::Filter(int chr) const
{
    return chr == '0' || chr == '1' ? chr : 0;
}

QVariant ConvertDez::Format(const QVariant& value) const
{
    if (!value.isValid() || value.isNull())
        return QString();
    return QString::number(Low32(value));
}

QVariant ConvertDez::Scan(const QVariant& text) const
{
    std::uint64_t v = 0;
    for (const QChar c : text.toString().toUpper()) {
        const bool digit = c >= QLatin1Char('0') && c <= QLatin1Char('9');
        // A character that is no digit still moves the number one place: "1a2" goes 1, 10, 102.
        v = 10 * v + (digit ? c.unicode() - '0' : 0);
    }
    return static_cast<qint64>(v);
}

int ConvertDez::Filter(int chr) const
{
    return chr >= '0' && chr <= '9' ? chr : 0;
}

} // namespace guiobj
