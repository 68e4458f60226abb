/*
 * Pins small text helpers with tables of inputs and exact results: strings from byte and word
 * payloads and back, number lists, names with numbers, and the parsing of addresses, hex text and
 * files. The rows lean towards the edges, such as embedded NULs, empty input and values past a
 * limit. The tests share no state, and the one for CheckFileName works on real files in a
 * directory of its own.
 */
#include "model/CheckFileName.h"
#include "model/StringHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <climits>
#include <unistd.h>

using namespace model;

namespace {

// Copies by iterator range, so NULs inside the text are kept.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(StringHelpersTest, TextFromBytesAndWords)
{
    const std::vector<uint8_t> abc0b = {65, 0, 66};
    EXPECT_EQ(BufferToString(abc0b, true), "A");
    EXPECT_EQ(BufferToString(abc0b, false), std::string("A\0B", 3));

    struct Case {
        std::string input;
        int n;
        std::string output;
    };
    // With n at 0 or below the text ends at its first NUL. A positive n gives exactly n bytes, cut
    // or filled up with NULs, and what follows the first NUL is still dropped: the C of the third
    // row is gone.
    const Case cases[] = {
        {std::string("AB\0C", 4), 0, "AB"},
        {"ABC", -1, "ABC"},
        {std::string("AB\0C", 4), 6, std::string("AB\0\0\0\0", 6)},
        {"ABCDEF", 4, "ABCD"},
        {"AB", 4, std::string("AB\0\0", 4)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BytesToStringN(bytes(c.input), c.n), c.output) << c.input << " n " << c.n;

    // Words hold their characters low byte first: 0x00434241 is 41 42 43 00, which is ABC and its
    // end.
    EXPECT_EQ(WordsToString({0x00434241}, 0), "ABC");
    EXPECT_EQ(WordsToString({0x00434241}, 6), std::string("ABC\0\0\0", 6));
    EXPECT_EQ(WordsToString({0x44434241, 0x45}, 0), "ABCDE");
}

TEST(StringHelpersTest, SplitTrailingNumber)
{
    struct Case {
        std::string text;
        std::string rest;
        int number;
    };
    // Digits that follow some text become the number, and whatever comes after them is ignored, as
    // in A1x. Text without digits sets the number to 0, but a lone digit or empty text leaves it
    // at -9.
    const Case cases[] = {
        {"Out12", "Out", 12}, {"Out7", "Out", 7}, {"A1x", "A", 1},
        {"Out", "Out", 0},    {"7", "7", -9},     {"", "", -9},
        {std::string("In3\0junk9", 9), "In", 3},
    };
    for (const Case& c : cases) {
        int number = -9;
        EXPECT_EQ(SplitTrailingNumber(bytes(c.text), number), c.rest) << c.text;
        EXPECT_EQ(number, c.number) << c.text;
    }
    int number = -9;
    // The number runs across the word boundary: the first word is Out2, the second 3, together 23.
    EXPECT_EQ(SplitTrailingNumber(std::vector<int>{0x3274754F, 0x33}, number), "Out");
    EXPECT_EQ(number, 23);
}

TEST(StringHelpersTest, PayloadsFromText)
{
    // Five old values, so the test also sees the result set to exactly four words.
    std::vector<int> words{9, 9, 9, 9, 9};
    StringToWords4(std::string("ABCDE"), words);
    EXPECT_EQ(words, (std::vector<int>{0x44434241, 0x45, 0, 0}));
    // Twenty bytes are more than four words can hold; the last four are dropped.
    StringToWords4(std::string(20, '\xFF'), words);
    EXPECT_EQ(words, (std::vector<int>{-1, -1, -1, -1}));
    StringToWords4(std::string(), words);
    EXPECT_EQ(words, (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(Int32ToBytes(0x01020384), (std::vector<uint8_t>{0x84, 0x03, 0x02, 0x01}));
}

TEST(StringHelpersTest, Formatters)
{
    // Bytes are listed as signed numbers, 200 - 256 = -56, each followed by a comma.
    EXPECT_EQ(BytesToDecimalList({1, 200, 0}), "1,-56,0,");
    EXPECT_EQ(BytesToDecimalList({}), "");
    // INT_MIN is written as an empty item, but its comma stays, so the items after it keep their
    // places.
    EXPECT_EQ(IntsToText({5, INT_MIN, -3}), "5,,-3,");
    EXPECT_EQ(FloatsToText({0.5f, 0.1f}), "0.5,0.100000001490116,");

    struct Case {
        std::string name;
        int number;
        std::string result;
    };
    // The number has at least two digits, and the result is held to 16 characters by cutting the
    // name: 14 characters of it and 03.
    const Case names[] = {
        {"Speaker-Left-Front", 3, "Speaker-Left-F03"},
        {"A", 123, "A123"},
        {"", 0, "00"},
        {"B", -1, "B-1"},
    };
    for (const Case& c : names)
        EXPECT_EQ(NameWithNumber(c.name, c.number), c.result);
}

TEST(StringHelpersTest, FilterName)
{
    struct Case {
        std::string name;
        int length;
        std::string result;
    };
    // The name is cut to the length before its characters are checked, so Amp.1 passes at length 3
    // and is refused at 20. A length of 100 is accepted, while 101 and -1 give an empty result.
    const Case cases[] = {
        {"My Amp ", 20, "My Amp"},
        {"Amp.1", 20, ""},
        {"Amp", 101, ""},
        {"Amp", -1, ""},
        {"Amp.1", 3, "Amp"},
        {"A_b-9#!\"", 100, "A_b-9#!\""},
        {"Ampère", 20, "Ampère"},
        {"Tab\tName", 20, "Tab\tName"},
        {"a$b", 20, ""},
        {"   ", 20, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FilterName(c.name, c.length), c.result) << c.name;
}

TEST(StringHelpersTest, ParseIPv4)
{
    struct Case {
        std::string text;
        bool result;
        std::vector<int> out;
    };
    // Empty parts are skipped, so two dots in a row do no harm. A wrong number of parts leaves the
    // output at 7. With four parts the output is written even on failure, with 0 in place of the
    // bad one.
    const Case cases[] = {
        {"192.168.1.10", true, {192, 168, 1, 10}},
        {"192.168..1.10", true, {192, 168, 1, 10}},
        {" 1.2.3.4x", true, {1, 2, 3, 4}},
        {"192.168.1", false, {7}},
        {"1.2.3.4.5", false, {7}},
        {"1.2.3.256", false, {1, 2, 3, 0}},
        {"1.2.3.-4", false, {1, 2, 3, 0}},
        {"1.2.3.x", false, {1, 2, 3, 0}},
        {"", false, {7}},
    };
    for (const Case& c : cases) {
        std::vector<int> out{7};
        EXPECT_EQ(ParseIPv4(c.text, out), c.result) << c.text;
        EXPECT_EQ(out, c.out) << c.text;
    }
}

TEST(StringHelpersTest, HexToInt64)
{
    EXPECT_EQ(HexToInt64("0A1B2C3D4E5F"), 0x0A1B2C3D4E5FULL);
    // Reading stops at the first character that is no hex digit, so x12 below gives 0.
    EXPECT_EQ(HexToInt64("12:34"), 0x12u);
    EXPECT_EQ(HexToInt64("ffFF"), 0xFFFFu);
    EXPECT_EQ(HexToInt64("x12"), 0u);
    EXPECT_EQ(HexToInt64(nullptr), 0u);
    // Eighteen digits are two too many for 64 bits; the first two are shifted out and the last
    // sixteen remain.
    EXPECT_EQ(HexToInt64("1234567890ABCDEF12"), 0x567890ABCDEF12ULL | (0x34ULL << 56));
}

TEST(StringHelpersTest, CheckFileName)
{
    // The process id keeps test runs at the same time out of each other's files.
    const auto dir = std::filesystem::path(testing::TempDir()) /
                     ("check_file_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string full = (dir / "full.xml").string();
    const std::string empty = (dir / "empty.xml").string();
    // The explicit length of 8 keeps the NUL in the middle, so content cut at a NUL would be
    // noticed.
    std::ofstream(full, std::ios::binary) << std::string("<a>\0</a>", 8);
    std::ofstream(empty, std::ios::binary);

    struct Case {
        std::string path;
        bool result;
        std::string message;
    };
    // An empty file and a directory are reported with the same message as a missing file.
    const Case cases[] = {
        {full, true, ""},
        {"", false, "Invalid Filename"},
        {empty, false, "File '" + empty + "' not found"},
        {(dir / "missing").string(), false, "File '" + (dir / "missing").string() + "' not found"},
        {dir.string(), false, "File '" + dir.string() + "' not found"},
    };
    for (const Case& c : cases) {
        std::string content;
        std::string shown;
        EXPECT_EQ(CheckFileName(c.path, content, [&](std::string_view m) { shown = m; }), c.result);
        EXPECT_EQ(shown, c.message);
        if (c.result) {
            EXPECT_EQ(content, std::string("<a>\0</a>", 8));
        }
    }
    std::string content;
    // An empty callback has to be accepted: the call still returns false, with nobody to tell.
    EXPECT_FALSE(CheckFileName("", content, {}));
    std::filesystem::remove_all(dir);
}

} // namespace
