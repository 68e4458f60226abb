/*
 * Runs the value converters through tables and compares what they return with fixed expectations.
 * The table loops call Format, Scan and Filter through pointers to the Convert base, so the class
 * of the pointed-to object decides which conversion runs. The converters at namespace scope are
 * const and shared by several tests; a test that has to change a converter, by unit or by range,
 * builds its own object. Expected results are exact except for two decibel scans, which are
 * compared within a tolerance.
 */
#include "guiobj/ConvertDouble.h"
#include "guiobj/EditConverters.h"
#include "guiobj/NumberBaseConverters.h"
#include "guiobj/ValueConverters.h"

#include <gtest/gtest.h>

#include <climits>

namespace guiobj {
namespace {

struct FormatRow {
    const Convert* convert;
    QVariant value;
    QString text;
};

// The text is a QVariant because Scan tells a string from a number: for dbf the string "0" gives
// 1.0, while the number 3.0 gives 0.0.
struct ScanRow {
    const Convert* convert;
    QVariant text;
    QVariant value; // invalid: refused
};

const ConvertHex hex;
const ConvertIP ip;
const ConvertdBf dbf;
const ConvertdBs_48k dbs48;
const ConvertdBs_96k dbs96;
const ConvertBin bin;
const ConvertDez dez;

TEST(ValueConvertersTest, Format)
{
    // The dbf rows follow 20*log10(value): 0.5 gives -6.02, and 1e9 would be 180 but stops at 140.
    // The dbs rows fit 20*log10(1 + value*rate) with 1e-7 as the smallest value: 1 + 0.0048 gives
    // 0.04 dB/s. bin and dez use the low 32 bits, so 0x100000003 is written as binary 11.
    const FormatRow rows[] = {
        {&hex, 255, "FF"},
        {&hex, -1, "-1"},
        {&hex, 0, "0"},
        {&hex, INT_MIN, ""},
        {&hex, QVariant(), ""},
        {&hex, 26.9, "1A"},
        {&ip, static_cast<int>(0xC0A80001u), "192.168.0.1"},
        {&ip, -1, "255.255.255.255"},
        {&dbf, 1.0, "0 dB"},
        {&dbf, 0.5, "-6.02 dB"},
        {&dbf, 0.0, "-140 dB"},
        {&dbf, -3.0, "-140 dB"},
        {&dbf, 1e9, "140 dB"},
        {&dbs48, 0.0, "0.04 dB/s"},
        {&dbs48, 1.0, "93.62 dB/s"},
        {&dbs96, 1.0, "99.65 dB/s"},
        {&bin, 5, "101"},
        {&bin, 0, "0"},
        {&bin, -1, QString(32, QLatin1Char('1'))},
        {&bin, Q_INT64_C(0x100000003), "11"},
        {&dez, -1, "4294967295"},
        {&dez, Q_INT64_C(0x100000007), "7"},
    };
    for (const FormatRow& row : rows)
        EXPECT_EQ(row.convert->Format(row.value).toString(), row.text) << row.value.toString().toStdString();
}

TEST(ValueConvertersTest, Scan)
{
    // In hex and dez a foreign character counts as a zero digit: "1G" is 0x10 = 16 and "1A2" is
    // 102. bin skips blanks, and ip skips an empty part between dots. Hex text that is too long
    // keeps its low 32 bits. "200" dB is held at 140, which is 10^7.
    const ScanRow rows[] = {
        {&hex, "ff", 255},
        {&hex, "FF", 255},
        {&hex, "1G", 16},
        {&hex, "-1F", -31}, // as Format writes a negative value
        {&hex, "", 0},
        {&hex, "FFFFFFFF1", static_cast<int>(0xFFFFFFF1u)},
        {&ip, "10.0.0.1", 167772161},
        {&ip, "10..0.0.1", 167772161},
        {&ip, "10.0.1", QVariant()}, // not an address, not 0.0.0.0
        {&ip, "1.2.3.4.5", QVariant()},
        {&ip, "", QVariant()},
        {&ip, "300.1.1.1", QVariant()},
        {&ip, "10.0.0.256", QVariant()},
        {&ip, "255.255.255.255", -1},
        {&bin, "1 0 1", Q_INT64_C(5)},
        {&bin, "", Q_INT64_C(0)},
        {&dez, "1A2", Q_INT64_C(102)},
        {&dez, "", Q_INT64_C(0)},
        {&dbf, "200", 1e7},
        {&dbf, "0", 1.0},
        {&dbf, QVariant(3.0), 0.0},
        {&dbf, "", QVariant()},
        {&dbs48, "0", static_cast<double>(1e-7f)},
        {&dbs48, "140", 1.0},
        {&dbs48, "-140", 1.0},
        {&dbs48, QVariant(5), 0.0},
    };
    for (const ScanRow& row : rows) {
        const QVariant scanned = row.convert->Scan(row.text);
        // Validity is compared first because an invalid QVariant converts to 0.0 and would look
        // like a scanned zero.
        EXPECT_EQ(scanned.isValid(), row.value.isValid()) << row.text.toString().toStdString();
        if (row.value.isValid()) {
            // Comparing as double lets int, 64-bit and double results share one table; the type
            // inside the QVariant is not checked.
            EXPECT_EQ(scanned.toDouble(), row.value.toDouble()) << row.text.toString().toStdString();
        }
    }
    EXPECT_NEAR(dbf.Scan(QStringLiteral("-6")).toDouble(), 0.501, 0.001);
    // The expected value is (10^(20/20) - 1) / 96000, thus 9 / 96000.
    EXPECT_NEAR(dbs96.Scan(QStringLiteral("20")).toDouble(), 9.0 / 96000, 1e-9);
}

TEST(ValueConvertersTest, Filter)
{
    struct Row {
        const Convert* convert;
        char typed;
        char passed;
    };
    // A result of 0 means that the character is refused. dbf lets even 'x' through, while hex
    // turns lower case into upper case.
    const Row rows[] = {
        {&hex, 'a', 'A'}, {&hex, 'F', 'F'}, {&hex, '9', '9'}, {&hex, 'g', 0},  {&hex, '-', 0},
        {&ip, '7', '7'},  {&ip, '.', '.'},  {&ip, 'x', 0},    {&dbf, 'x', 'x'}, {&bin, '2', 0},
        {&bin, '1', '1'}, {&dez, 'a', 0},   {&dez, '5', '5'},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.convert->Filter(row.typed), row.passed) << row.typed;
}

TEST(ValueConvertersTest, EditUnitsChooseConverterOrPattern)
{
    struct Row {
        QString unit;
        const char* converter; // class of the chosen converter
        QString pattern;
    };
    // The named units match without regard to case. Other text becomes a pattern of "%.2f " and
    // the unit as typed, except that DB gets one decimal.
    const Row rows[] = {
        {"DB", "ConvertDouble", "%.1f DB"},    {"Hex", "ConvertHex", ""},
        {"ms", "ConvertDouble", "%.2f ms"},     {"Delay", "ConvertDouble", ""},
        {"dBf", "ConvertdBf", ""},              {"DBS_48K", "ConvertdBs_48k", ""},
        {"dbs_96k", "ConvertdBs_96k", ""},      {"IP", "ConvertIP", ""},
        {"%d%s%n", "ConvertDouble", "%.2f %d%s%n"},
    };
    for (const Row& row : rows) {
        EditConverters converters;
        const Convert& chosen = converters.SetUnit(row.unit);
        // typeid on a reference gives the class of the object itself. Its name may be decorated by
        // the compiler, hence the search for a part of it.
        EXPECT_NE(QString(typeid(chosen).name()).indexOf(row.converter), -1) << row.unit.toStdString();
        EXPECT_EQ(converters.Double().Pattern(), row.pattern) << row.unit.toStdString();
    }
    EditConverters converters;
    converters.SetUnit(QStringLiteral("%d%s%n"));
    // The percent signs of the unit come out as plain text and must not be read as further format
    // arguments.
    EXPECT_EQ(converters.Current().Format(1.5).toString(), QStringLiteral("1.50 %d%s%n"));
    converters.SetUnit(QStringLiteral("hex"));
    converters.SetUnit(QStringLiteral("db"));
    EXPECT_EQ(&converters.Current(), &converters.SetUnit(QStringLiteral("delay")));
    // The name search in the table also accepts a longer class name that contains ConvertDouble;
    // this line shows that the chosen object is not exactly of that class.
    EXPECT_NE(typeid(converters.Current()), typeid(ConvertDouble));
}

TEST(ValueConvertersTest, DoubleConverterRange)
{
    ConvertDouble convert;
    convert.MinMax(-10, 10);
    // A decimal comma is read like a point and a unit after the number is ignored, but 11 lies
    // outside -10 to 10 and is refused, not pulled back to 10.
    EXPECT_EQ(convert.Scan(QStringLiteral("2,5")).toDouble(), 2.5);
    EXPECT_EQ(convert.Scan(QStringLiteral("3.0 dB")).toDouble(), 3.0);
    EXPECT_FALSE(convert.Scan(QStringLiteral("11")).isValid());
    EXPECT_FALSE(convert.Scan(QStringLiteral("abc")).isValid());
    EXPECT_FALSE(convert.Scan(QStringLiteral("")).isValid());
    EXPECT_EQ(convert.Format(0.25).toString(), QStringLiteral("0.25"));
}

} // namespace
} // namespace guiobj
